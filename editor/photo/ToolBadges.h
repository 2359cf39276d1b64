#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/CatalogRecords.h"

namespace fnd {
class UserDefaults;
}

namespace mirvok {

// The three groups of photo tools: the lists of the tool strip (what's-new announcements in
// app/WhatsNewContent.h name them).
enum class PhotoToolCategory { basics, effects, textures };

enum class ToolBadge { newTool, updated };

// "icon-new-badge" or "icon-updated-badge".
std::string toolBadgeImageName(ToolBadge badge);

// The "new" and "updated" badges of the tool lists: a table per media of tool id → {version,
// kind}, and the badge keys the user has seen, kept in user defaults under
// "seenNewToolBadges".
class ToolBadgeRegistry {
 public:
  struct Entry {
    std::string version;
    ToolBadge kind = ToolBadge::newTool;
  };
  using Table = std::map<std::string, Entry>;
  static constexpr const char* kSeenKey = "seenNewToolBadges";

  ToolBadgeRegistry(Table photo, Table video, std::shared_ptr<fnd::UserDefaults> defaults);
  // The shipped tables (both empty) on the standard user defaults.
  static ToolBadgeRegistry& shared();
  // Replaces the shared registry's tables and defaults (a build that ships badges; tests).
  static void install(ToolBadgeRegistry registry);

  // The badge a tool cell shows, or none once its key was seen.
  std::optional<ToolBadge> badge(EditMedia media, const std::string& toolId) const;
  // Records that a badged tool was opened; true when this added a record.
  bool markSeen(EditMedia media, const std::string& toolId);

 private:
  const Entry* entry(EditMedia media, const std::string& toolId) const;
  std::vector<std::string> seen() const;

  Table photo_, video_;
  std::shared_ptr<fnd::UserDefaults> defaults_;
};

// The shared registry's answers.
std::optional<ToolBadge> newToolBadge(EditMedia media, const std::string& toolId);
bool markToolBadgeSeen(EditMedia media, const std::string& toolId);

}  // namespace mirvok
