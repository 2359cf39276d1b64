/*
 * Decides whether a tool shows a badge and records the badges already seen. Both questions first
 * look up the tool's entry in the table of its media, then build a key from media, tool id and
 * version and compare it with the keys in user defaults. As the version is part of the key, a new
 * version brings a seen badge back. The free functions ask the one shared registry.
 */
#include "editor/photo/ToolBadges.h"

#include <algorithm>
#include <set>

#include "platform/foundation/UserDefaults.h"

namespace mirvok {

std::string toolBadgeImageName(ToolBadge badge) {
  return badge == ToolBadge::newTool ? "icon-new-badge" : "icon-updated-badge";
}

ToolBadgeRegistry::ToolBadgeRegistry(Table photo, Table video,
                                     std::shared_ptr<fnd::UserDefaults> defaults)
    : photo_(std::move(photo)), video_(std::move(video)), defaults_(std::move(defaults)) {}

namespace {

// Created on the first call. Because install assigns into this object, references from shared()
// stay valid and see the new tables.
ToolBadgeRegistry& sharedRegistry() {
  // No tool carries a badge in this version.
  static ToolBadgeRegistry registry({}, {}, fnd::UserDefaults::standard());
  return registry;
}

}  // namespace

ToolBadgeRegistry& ToolBadgeRegistry::shared() { return sharedRegistry(); }

void ToolBadgeRegistry::install(ToolBadgeRegistry registry) {
  sharedRegistry() = std::move(registry);
}

// The pointer leads into the registry's own table, so it must not be kept across an install.
const ToolBadgeRegistry::Entry* ToolBadgeRegistry::entry(EditMedia media,
                                                         const std::string& toolId) const {
  const Table& table = media == EditMedia::photo ? photo_ : video_;
  auto it = table.find(toolId);
  return it == table.end() ? nullptr : &it->second;
}

namespace {

// Photo tool "Grain" at version "2" gives "photo:Grain@2". Stored keys depend on this format, so
// changing it would make seen badges appear again.
std::string badgeKey(EditMedia media, const std::string& toolId, const std::string& version) {
  return std::string(media == EditMedia::photo ? "photo" : "video") + ":" + toolId + "@" + version;
}

}  // namespace

std::vector<std::string> ToolBadgeRegistry::seen() const {
  return defaults_->stringArray(kSeenKey).value_or(std::vector<std::string>{});
}

std::optional<ToolBadge> ToolBadgeRegistry::badge(EditMedia media,
                                                  const std::string& toolId) const {
  const Entry* e = entry(media, toolId);
  if (!e) return std::nullopt;
  const auto keys = seen();
  if (std::ranges::find(keys, badgeKey(media, toolId, e->version)) != keys.end())
    return std::nullopt;
  return e->kind;
}

// Returns before writing when the tool has no entry or its key is already stored. Keys of other
// tools and older versions are kept, and the set writes them back sorted and without duplicates.
bool ToolBadgeRegistry::markSeen(EditMedia media, const std::string& toolId) {
  const Entry* e = entry(media, toolId);
  if (!e) return false;
  const std::string key = badgeKey(media, toolId, e->version);
  std::set<std::string> keys;
  for (auto& k : seen()) keys.insert(std::move(k));
  if (!keys.insert(key).second) return false;
  defaults_->set(kSeenKey, std::vector<std::string>(keys.begin(), keys.end()));
  return true;
}

std::optional<ToolBadge> newToolBadge(EditMedia media, const std::string& toolId) {
  return ToolBadgeRegistry::shared().badge(media, toolId);
}

bool markToolBadgeSeen(EditMedia media, const std::string& toolId) {
  return ToolBadgeRegistry::shared().markSeen(media, toolId);
}

}  // namespace mirvok
