// The saved sections of the photo and video preset lists, ahead of the built-in ones.

#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/PresetsLight.h"
#include "Model/VideoPresetsLight.h"

#include <algorithm>
#include <functional>

namespace mirvok {
namespace {

// The titles double as the keys by which a refresh finds its sections, so building and refreshing
// must share these constants.
constexpr const char* kLinkEdits = "Link Edits";
constexpr const char* kMyEdits = "My Edits";

std::vector<PresetCollectionLight> withSavedSections(std::vector<LightweightPreset> link,
                                                     std::vector<LightweightPreset> own,
                                                     std::vector<PresetCollectionLight> builtIn) {
  std::vector<PresetCollectionLight> list;
  // An empty group gets no section at all, so a list never opens with a bare saved title.
  if (!link.empty()) list.push_back({kLinkEdits, std::move(link)});
  if (!own.empty()) list.push_back({kMyEdits, std::move(own)});
  for (auto& section : builtIn) list.push_back(std::move(section));
  return list;
}

// Replaces, removes or inserts the first section titled `title`; a missing section goes at
// `insertAt` (clamped to the list).
void refreshSection(std::vector<PresetCollectionLight>& list, const char* title,
                    std::vector<LightweightPreset> fresh, size_t insertAt) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->section != title) continue;
    // Erasing invalidates the iterator; the return below leaves the loop before it is advanced.
    if (fresh.empty())
      list.erase(it);
    else
      it->items = std::move(fresh);
    return;
  }
  if (fresh.empty()) return;
  // The clamp keeps the iterator within the list: insertAt 1 on an empty list inserts at 0.
  list.insert(list.begin() + std::min(insertAt, list.size()), {title, std::move(fresh)});
}

// The index just behind "Link Edits", or 0 when that section is absent, which puts "My Edits" in
// front.
size_t afterLinkEdits(const std::vector<PresetCollectionLight>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].section == kLinkEdits) return i + 1;
  return 0;
}

std::vector<PresetCollectionLight> refreshed(
    std::vector<PresetCollectionLight> list, std::vector<LightweightPreset> link,
    const std::function<std::vector<LightweightPreset>()>& own) {
  // Link edits go first because the position for own edits is computed from the updated list. With
  // [Essentials] shown and both groups filled, this gives [Link Edits, Essentials]; the next call
  // then inserts at 1, giving [Link Edits, My Edits, Essentials].
  refreshSection(list, kLinkEdits, std::move(link), 0);
  refreshSection(list, kMyEdits, own(), afterLinkEdits(list));
  return list;
}

}  // namespace

std::vector<PresetCollectionLight> PresetsLight::collections() {
  return withSavedSections(savedPresets(&KivPresetCore::fetchLinkPresets),
                           savedPresets(&KivPresetCore::fetchOwnPresets), builtInSections());
}

// Works on the caller's list and does not rebuild it, so sections the caller added or reordered
// stay as they are.
std::vector<PresetCollectionLight> PresetsLight::refreshSavedSections(
    std::vector<PresetCollectionLight> shown) {
  return refreshed(std::move(shown), savedPresets(&KivPresetCore::fetchLinkPresets),
                   [] { return savedPresets(&KivPresetCore::fetchOwnPresets); });
}

std::vector<PresetCollectionLight> VideoPresetsLight::collections() {
  return withSavedSections(savedPresets(&MirvokVideoPresetCore::fetchLinkPresets),
                           savedPresets(&MirvokVideoPresetCore::fetchOwnPresets),
                           builtInSections());
}

// Same steps as for photos, but the presets come from the video store.
std::vector<PresetCollectionLight> VideoPresetsLight::refreshSavedSections(
    std::vector<PresetCollectionLight> shown) {
  return refreshed(std::move(shown), savedPresets(&MirvokVideoPresetCore::fetchLinkPresets),
                   [] { return savedPresets(&MirvokVideoPresetCore::fetchOwnPresets); });
}

}  // namespace mirvok
