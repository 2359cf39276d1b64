#pragma once

#include <string>
#include <variant>
#include <vector>

namespace mirvok {

// What the action button of a what's-new announcement asks its host to do. Tabs and categories
// are the editors' raw identifiers; the overlay passes the value through untouched.
struct OpenVideoTab {
  std::string tab;
  bool operator==(const OpenVideoTab&) const = default;
};
struct FocusVideoTool {
  std::string tab;
  std::string toolIdentifier;
  bool operator==(const FocusVideoTool&) const = default;
};
struct OpenPhotoCategory {
  std::string category;
  bool operator==(const OpenPhotoCategory&) const = default;
};
struct FocusPhotoTool {
  std::string category;
  std::string toolIdentifier;
  bool operator==(const FocusPhotoTool&) const = default;
};
struct DismissWhatsNew {
  bool operator==(const DismissWhatsNew&) const = default;
};
using WhatsNewButtonAction =
    std::variant<OpenVideoTab, FocusVideoTool, OpenPhotoCategory, FocusPhotoTool, DismissWhatsNew>;

// One announcement.
struct WhatsNewContent {
  std::string version;
  std::vector<std::string> imageNames;
  std::string title;
  std::string description;
  std::string buttonTitle;
  WhatsNewButtonAction buttonAction = DismissWhatsNew{};
};

}  // namespace mirvok
