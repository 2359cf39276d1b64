/*
 * Decides what the EDITS tab and the video panel show, from values the caller passes in. The
 * chosen category is first reduced to an effective one, and the open collection and the content
 * kind are derived from that, so the order of these calls matters. The list builders keep the
 * order of their input, because it becomes the order on screen or in a queue. EditsTabApplyState
 * carries state between calls: a tap sets a pending key that outranks the host's key until it is
 * ended.
 */
#include "explore/EditsTabRules.h"

#include <algorithm>
#include <cmath>

#include "catalog/CatalogURLPolicy.h"
#include "platform/foundation/Bundle.h"
#include "explore/ExploreSearch.h"

namespace mirvok {

// The prefix keeps a curation apart from the fixed names: one with the id "saved" becomes
// "tab|saved", not "saved".
std::string EditsTabCategory::identity() const {
  switch (kind) {
    case Kind::tab: return "tab|" + curationID;
    case Kind::saved: return "saved";
    case Kind::recentlyUsed: return "recentlyUsed";
  }
  return {};
}

// A collection without a folder stands for all saved edits. Folder identities start with
// "folder|", so they cannot equal "all".
std::string EditsTabCollection::identity() const {
  return folder ? "folder|" + folder->uriRepresentation().absoluteString() : "all";
}

// Saved and recently used stand without a check, even with no tabs. A chosen tab counts only while
// its curation is listed; with tabs a and c, a chosen b falls back to a. The choice itself is not
// changed, so passing the same choice once b is listed again gives b.
std::optional<EditsTabCategory> effectiveCategory(const std::optional<EditsTabCategory>& chosen,
                                                  const std::vector<CatalogCuration>& tabs) {
  if (chosen && !chosen->isTab()) return chosen;
  if (chosen && std::any_of(tabs.begin(), tabs.end(),
                            [&](const CatalogCuration& c) { return c.id == chosen->curationID; }))
    return chosen;
  if (tabs.empty()) return std::nullopt;
  return EditsTabCategory::tab(tabs.front().id);
}

// The count is asked for only when the saved category is in effect and a collection is open. No
// count and a count of 0 both mean closed, so a collection whose last edit is removed gives way to
// the strip.
std::optional<EditsTabCollection> openCollection(
    const std::optional<EditsTabCategory>& effective, const std::optional<EditsTabCollection>& open,
    const std::function<std::optional<int64_t>(const EditsTabCollection&)>& count) {
  if (!effective || effective->kind != EditsTabCategory::Kind::saved || !open) return std::nullopt;
  const auto n = count(*open);
  if (!n || *n <= 0) return std::nullopt;
  return open;
}

// The two fixed chips follow the tabs even when there are none, so 3 curations give 5 chips and 0
// give 2.
std::vector<EditsTabChip> editsTabChips(const std::vector<CatalogCuration>& tabs) {
  std::vector<EditsTabChip> chips;
  for (const auto& c : tabs) chips.push_back({upperCased(c.title), EditsTabCategory::tab(c.id)});
  chips.push_back({"SAVED", EditsTabCategory::saved()});
  chips.push_back({"RECENTLY USED", EditsTabCategory::recentlyUsed()});
  return chips;
}

// An empty result means the category should stay as it is, either because there are no tabs or
// because the first is already in effect. From saved with tabs a and b the result is a.
std::optional<EditsTabCategory> categoryAfterTabReselect(
    const std::optional<EditsTabCategory>& effective, const std::vector<CatalogCuration>& tabs) {
  if (tabs.empty()) return std::nullopt;
  const auto first = EditsTabCategory::tab(tabs.front().id);
  if (effective == first) return std::nullopt;
  return first;
}

EditsTabContent editsTabContent(const EditsTabContentInputs& in) {
  if (!in.effective) {
    // A failed sync is reported only when the catalog holds no edits; with edits at hand the
    // failure is not shown.
    if (in.lastSyncFailed && in.catalogEditCount == 0) return EditsTabContent::loadFailed;
    if (!in.isSyncing && in.catalogEditCount > 0) return EditsTabContent::noEdits;
    return EditsTabContent::nothing;
  }
  switch (in.effective->kind) {
    case EditsTabCategory::Kind::tab: return EditsTabContent::catalogRows;
    case EditsTabCategory::Kind::recentlyUsed:
      return in.recentCount > 0 ? EditsTabContent::recentRow : EditsTabContent::recentEmpty;
    case EditsTabCategory::Kind::saved:
      // Checked before the saved count, so an open collection takes precedence over both the strip
      // and the empty caption.
      if (in.hasOpenCollection) return EditsTabContent::collectionRow;
      return in.savedCount > 0 ? EditsTabContent::collectionsStrip : EditsTabContent::savedEmpty;
  }
  return EditsTabContent::nothing;
}

std::string editsTabCaption(EditsTabContent content) {
  switch (content) {
    case EditsTabContent::recentEmpty: return "YOUR LAST USED EDITS SHOW UP HERE";
    case EditsTabContent::savedEmpty: return "EDITS YOU SAVE SHOW UP HERE";
    case EditsTabContent::loadFailed: return "COULDN'T LOAD EDITS. CHECK YOUR CONNECTION.";
    case EditsTabContent::noEdits: return "NO EDITS YET";
    default: return {};
  }
}

// Flattens the sections into one list whose gaps are part of the items. With headers, sections of
// 2 and 1 edits get the gaps 0, 8, 6, 8, 8; without headers 0, 6, 8. A section without edits still
// gets its header, with a count of 0.
std::vector<EditsTabRowItem> catalogRowItems(
    const std::vector<CatalogTabSection>& sections, bool showsHeaders,
    const std::function<std::string(const CatalogEdit&)>& presetKey) {
  std::vector<EditsTabRowItem> items;
  for (const auto& section : sections) {
    if (showsHeaders) {
      EditsTabRowItem header;
      header.id = "header|" + section.id;
      header.kind = EditsTabRowItem::Kind::header;
      header.title = section.title;
      header.count = static_cast<int64_t>(section.edits.size());
      header.leadingGap = items.empty() ? 0 : 8;
      items.push_back(std::move(header));
    }
    for (size_t j = 0; j < section.edits.size(); ++j) {
      EditsTabRowItem card;
      // The section id is part of the card id, so an edit listed in two sections has two distinct
      // ids.
      card.id = section.id + "|" + presetKey(section.edits[j]);
      card.edit = section.edits[j];
      card.leadingGap = items.empty() ? 0 : j == 0 ? 8 : 6;
      items.push_back(std::move(card));
    }
  }
  return items;
}

// Takes up to four edits from each of the first two rows, row by row. Rows of 6, 3 and 5 edits
// give 4 + 3 = 7. The limit by row size keeps the end iterator within a short row.
std::vector<CatalogEdit> explorePreviewEdits(const std::vector<std::vector<CatalogEdit>>& rows) {
  constexpr size_t kPerRow = 4;
  std::vector<CatalogEdit> out;
  for (size_t r = 0; r < std::min<size_t>(rows.size(), 2); ++r)
    out.insert(out.end(), rows[r].begin(),
               rows[r].begin() + static_cast<std::ptrdiff_t>(std::min(kPerRow, rows[r].size())));
  return out;
}

// A curation whose cover is missing, empty, unparsable or refused by the URL policy is skipped
// silently. The request key is the parsed URL's absolute string, not the raw text. Equal covers
// are not merged here.
std::vector<CatalogImageStore::Request> coverPrefetchRequests(
    const std::vector<CatalogCuration>& curations, const std::filesystem::path& catalogFolder) {
  std::vector<CatalogImageStore::Request> out;
  for (const auto& c : curations) {
    if (!c.coverImage || c.coverImage->empty()) continue;
    const auto url = fnd::URL::fromString(*c.coverImage);
    if (!url || !isFetchableCatalogURL(*url, catalogFolder)) continue;
    out.push_back({url->absoluteString(), *url});
  }
  return out;
}

std::vector<CatalogImageStore::Request> coverPrefetchRequests(
    const std::vector<CatalogCuration>& curations) {
  return coverPrefetchRequests(curations, fnd::Bundle::main().bundlePath() / "catalog");
}

// A pending key hides the host's key completely: with b pending and a reported by the host, b
// counts as applied and a does not.
bool EditsTabApplyState::isApplied(const std::string& key,
                                   const std::optional<std::string>& hostKey) const {
  const auto& reference = pendingKey ? pendingKey : hostKey;
  return reference && *reference == key;
}

// On a reset pendingKey is replaced, not cleared, because clearing it would let the host's old key
// count again. If the host still reports a after a was reset, the next tap on a therefore applies
// it instead of resetting twice.
bool EditsTabApplyState::tap(const std::string& key, const std::optional<std::string>& hostKey) {
  if (isApplied(key, hostKey)) {
    flashedKey.reset();
    pendingKey = std::string();  // nothing counts as applied until the host reports again
    return false;
  }
  pendingKey = key;
  flashedKey = key;
  return true;
}

// The key is compared so that a late end for an earlier tap does nothing: after taps on a and then
// b, ending a leaves b flashing. pendingEnded follows the same rule.
void EditsTabApplyState::flashEnded(const std::string& key) {
  if (flashedKey == key) flashedKey.reset();
}

void EditsTabApplyState::pendingEnded(const std::string& key) {
  if (pendingKey == key) pendingKey.reset();
}

// Eases out with 1 - (1 - w)², so at half the time a count from 0 to 100 is at 75. At the last
// step w is 1, which lands exactly on the target. Times are counted from the start of the run, not
// from the step before. A target below start counts down, and one below 1 gives no steps.
std::vector<ExploreCountStep> exploreCountSteps(int64_t target, int64_t start, double delay) {
  std::vector<ExploreCountStep> steps;
  if (target < 1) return steps;
  const double diff = static_cast<double>(target - start);
  for (int k = 1; k <= kExploreCountSteps; ++k) {
    const double w = static_cast<double>(k) / kExploreCountSteps;
    const auto eased = static_cast<int64_t>(std::lround((1 - (1 - w) * (1 - w)) * diff));
    steps.push_back({delay + kExploreCountDuration * w, start + eased});
  }
  return steps;
}

// Time already spent on screen is taken off the delay, and the result stops at 0 for an entry
// shown longer than that. Without an appearance time the full delay applies.
double exploreCountDelay(std::optional<double> appearedAt, double now) {
  if (!appearedAt) return kExploreCountDelay;
  return std::max(0.0, kExploreCountDelay - (now - *appearedAt));
}

// The number is a separate part of the title: 12 of 40 for video gives "EXPLORE ALL ", "12" and "
// VIDEO EDITS". The total only decides whether a number is shown at all.
ExploreCountTitleText exploreCountTitleText(int64_t value, int64_t total, EditMedia media) {
  const std::string noun = media == EditMedia::video ? "VIDEO EDITS" : "PHOTO EDITS";
  if (total <= 0) return {"EXPLORE ALL " + noun, std::nullopt, {}};
  return {"EXPLORE ALL ", std::to_string(value), " " + noun};
}

// An edit with a catalog id can be neither renamed nor updated. One without, in a folder and with
// a current preset, gets save, share, remove from collection, rename and update, in that order.
std::vector<SavedEditMenuItem> savedEditMenuItems(bool collectionIsFolder, bool hasCatalogID,
                                                  bool hasCurrentPreset) {
  using I = SavedEditMenuItem;
  std::vector<I> items{I::save, I::share,
                       collectionIsFolder ? I::removeFromCollection : I::removeFromSaved};
  if (!hasCatalogID) {
    items.push_back(I::rename);
    if (hasCurrentPreset) items.push_back(I::update);
  }
  return items;
}

std::string savedEditMenuTitle(SavedEditMenuItem item) {
  switch (item) {
    case SavedEditMenuItem::save: return "Save this edit";
    case SavedEditMenuItem::share: return "Share with others";
    case SavedEditMenuItem::removeFromCollection: return "Remove this edit";
    case SavedEditMenuItem::removeFromSaved: return "Remove from saved";
    case SavedEditMenuItem::rename: return "Rename";
    case SavedEditMenuItem::update: return "Update to current settings";
  }
  return {};
}

// The open collection goes in whole and first, then up to four from all saved edits and from each
// collection. With 10 open, 12 in all and collections of 2 and 6, that is 10 + 4 + 2 + 4 = 20
// entries. Repeated presets are kept.
std::vector<LightweightPreset> savedThumbnailQueue(
    const std::vector<LightweightPreset>& openCollection, const std::vector<LightweightPreset>& all,
    const std::vector<std::vector<LightweightPreset>>& collections) {
  // Matches the four pictures a cell of the collections strip shows; a smaller number would leave
  // some of them out of this queue.
  constexpr size_t kPerCollection = 4;
  std::vector<LightweightPreset> out = openCollection;
  const auto firstOf = [&](const std::vector<LightweightPreset>& list) {
    out.insert(out.end(), list.begin(),
               list.begin() + static_cast<std::ptrdiff_t>(std::min(kPerCollection, list.size())));
  };
  firstOf(all);
  for (const auto& c : collections) firstOf(c);
  return out;
}

EditCellMetrics editCellMetrics(EditCellStyle style) {
  if (style == EditCellStyle::medium) return {{110, 141}, 20, false, 8};
  // Any style other than medium gets these numbers. The 110 equals the height of the vertical
  // headers' frame in the catalog row, so the two belong together.
  return {{86, 110}, 14, true, 2};
}

std::string editCellTitle(const std::string& name, bool isFlashing) {
  return isFlashing ? "ADDED!" : upperCased(name);
}

// Built from positions, so section 1, index 3 gives "p-1-3", and a card's id changes when cards
// before it come or go.
std::string videoPanelCardID(size_t section, size_t index) {
  return "p-" + std::to_string(section) + "-" + std::to_string(index);
}

// The titles are compared exactly, including case, so renaming a section also means changing them
// here and in videoPanelActions.
bool videoPanelOffersMenu(const std::string& sectionTitle, bool hasObjectID, bool hasPresenter) {
  return (sectionTitle == "My Edits" || sectionTitle == "Link Edits") && hasObjectID && hasPresenter;
}

// Any title but "My Edits" gets the move to own edits; of the sections videoPanelOffersMenu lets
// through, that is "Link Edits".
std::vector<VideoPanelAction> videoPanelActions(const std::string& sectionTitle) {
  using A = VideoPanelAction;
  return {A::remove, A::rename, A::update, A::share,
          sectionTitle == "My Edits" ? A::moveToLink : A::moveToOwn};
}

std::string videoPanelActionTitle(VideoPanelAction action) {
  switch (action) {
    case VideoPanelAction::remove: return "Delete";
    case VideoPanelAction::rename: return "Rename";
    case VideoPanelAction::update: return "Update to current";
    case VideoPanelAction::share: return "Share edit";
    case VideoPanelAction::moveToLink: return "Move to Link Edits";
    case VideoPanelAction::moveToOwn: return "Move to My Edits";
  }
  return {};
}

// The long press is checked first, so a tap it has already used up neither applies nor resets
// anything, whatever key was applied last.
VideoPanelTap videoPanelTap(bool longPressConsumedTap, const std::string& stableKey,
                            const std::optional<std::string>& lastAppliedKey) {
  if (longPressConsumedTap) return VideoPanelTap::ignored;
  if (lastAppliedKey && *lastAppliedKey == stableKey) return VideoPanelTap::reset;
  return VideoPanelTap::apply;
}

}  // namespace mirvok
