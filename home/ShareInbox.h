#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mirvok {

// The files the share extension leaves in the root of the app-group container, with the flag
// "newImagesAvailable" in the group's defaults suite.
struct ShareInbox {
  static constexpr const char* kSuiteName = "group.com.mirvok.app";
  static constexpr const char* kFlag = "newImagesAvailable";

  enum class Kind { image, video };
  struct Item {
    std::filesystem::path file;
    Kind kind;
  };

  // A file's kind, the video rule first; none for files the gallery leaves alone.
  static std::optional<Kind> classify(const std::filesystem::path& file);
  // The waiting files in the listing's order; none (logged) when the folder cannot be listed.
  static std::optional<std::vector<Item>> list(const std::filesystem::path& container);
};

}  // namespace mirvok
