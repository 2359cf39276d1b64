#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Model/LightweightPreset.h"
#include "catalog/CatalogImageStore.h"
#include "catalog/CatalogRecords.h"
#include "explore/ExploreEditCell.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// What the EDITS tab lists: one catalog curation of type "tab", the saved edits, or the
// recently used ones.
struct EditsTabCategory {
  enum class Kind { tab, saved, recentlyUsed };
  Kind kind = Kind::saved;
  std::string curationID;  // for `tab`

  static EditsTabCategory tab(std::string id) { return {Kind::tab, std::move(id)}; }
  static EditsTabCategory saved() { return {Kind::saved, {}}; }
  static EditsTabCategory recentlyUsed() { return {Kind::recentlyUsed, {}}; }
  bool isTab() const { return kind == Kind::tab; }
  // The chip's identity in the chip row.
  std::string identity() const;
  bool operator==(const EditsTabCategory&) const = default;
};

// ALL SAVED (no folder) or one collection.
struct EditsTabCollection {
  std::optional<cd::ManagedObjectID> folder;
  static EditsTabCollection all() { return {}; }
  static EditsTabCollection of(cd::ManagedObjectID id) { return {std::move(id)}; }
  bool isAll() const { return !folder; }
  // The collection cell's identity in the saved strip.
  std::string identity() const;
  bool operator==(const EditsTabCollection&) const = default;
};

// The chosen category while it still exists, else the first tab curation; none without one.
std::optional<EditsTabCategory> effectiveCategory(const std::optional<EditsTabCategory>& chosen,
                                                  const std::vector<CatalogCuration>& tabs);

// The open collection while the saved category shows and it still has edits; `count` gives
// a collection's edits for the media (none for a folder that is gone).
std::optional<EditsTabCollection> openCollection(
    const std::optional<EditsTabCategory>& effective, const std::optional<EditsTabCollection>& open,
    const std::function<std::optional<int64_t>(const EditsTabCollection&)>& count);

struct EditsTabChip {
  std::string title;
  EditsTabCategory category;
  bool operator==(const EditsTabChip&) const = default;
};
// One chip per tab curation (its title in capitals), then SAVED and RECENTLY USED.
std::vector<EditsTabChip> editsTabChips(const std::vector<CatalogCuration>& tabs);

// The user tapped the EDITS tab again: the category to show (the first tab curation when there
// is one and another category shows), or none to keep the current one.
std::optional<EditsTabCategory> categoryAfterTabReselect(
    const std::optional<EditsTabCategory>& effective, const std::vector<CatalogCuration>& tabs);

// What the content band shows.
enum class EditsTabContent {
  catalogRows,
  recentRow,
  recentEmpty,     // "YOUR LAST USED EDITS SHOW UP HERE"
  collectionRow,   // an open collection
  collectionsStrip,
  savedEmpty,      // "EDITS YOU SAVE SHOW UP HERE"
  loadFailed,      // "COULDN'T LOAD EDITS. CHECK YOUR CONNECTION."
  noEdits,         // "NO EDITS YET"
  nothing,
};
struct EditsTabContentInputs {
  std::optional<EditsTabCategory> effective;
  bool hasOpenCollection = false;
  size_t recentCount = 0;
  int64_t savedCount = 0;
  bool lastSyncFailed = false;
  bool isSyncing = false;
  size_t catalogEditCount = 0;
};
EditsTabContent editsTabContent(const EditsTabContentInputs& in);
// The caption of a caption content, empty for the others.
std::string editsTabCaption(EditsTabContent content);

// One item of a catalog strip: a section header or a card, with the room left before it.
struct EditsTabRowItem {
  enum class Kind { header, card };
  std::string id;
  Kind kind = Kind::card;
  std::optional<std::string> title;  // header
  int64_t count = 0;                  // header: edits of the section
  CatalogEdit edit;                   // card
  double leadingGap = 0;
};
// Headers are "header|" and the section id; cards the section id, "|" and the preset key.
std::vector<EditsTabRowItem> catalogRowItems(
    const std::vector<CatalogTabSection>& sections, bool showsHeaders,
    const std::function<std::string(const CatalogEdit&)>& presetKey);

// The edits whose thumbnails the explore entry waits for: at most 4 of each of the first two
// row curations.
std::vector<CatalogEdit> explorePreviewEdits(const std::vector<std::vector<CatalogEdit>>& rows);

// Covers worth fetching ahead: addresses the catalog may fetch (https, the loopback test
// server, files of the bundle's catalog folder), keyed by their text.
std::vector<CatalogImageStore::Request> coverPrefetchRequests(
    const std::vector<CatalogCuration>& curations);
std::vector<CatalogImageStore::Request> coverPrefetchRequests(
    const std::vector<CatalogCuration>& curations, const std::filesystem::path& catalogFolder);

// Which cell is flashed and which key counts as applied before the host reports it.
struct EditsTabApplyState {
  static constexpr double kFlashSeconds = 1.0;
  static constexpr double kPendingSeconds = 3.0;

  std::optional<std::string> flashedKey;
  std::optional<std::string> pendingKey;

  bool isApplied(const std::string& key, const std::optional<std::string>& hostKey) const;
  // A tap on the cell of `key`: true when it applies, false when it resets the applied edit.
  bool tap(const std::string& key, const std::optional<std::string>& hostKey);
  // The delayed clears only clear a key that is still theirs.
  void flashEnded(const std::string& key);
  void pendingEnded(const std::string& key);
  // The host reported another applied edit.
  void hostKeyChanged() { pendingKey.reset(); }
};

// One scheduled step of the explore count-up: at `delay` seconds from now, show `value`.
struct ExploreCountStep {
  double delay = 0;
  int64_t value = 0;
  bool operator==(const ExploreCountStep&) const = default;
};
inline constexpr double kExploreCountDelay = 0.6;
inline constexpr double kExploreCountDuration = 1.2;
inline constexpr int kExploreCountSteps = 24;
// 24 steps of a quadratic ease-out from `start` to `target` over 1.2 s after `delay`.
std::vector<ExploreCountStep> exploreCountSteps(int64_t target, int64_t start, double delay);
// 0.6 s after the entry appeared (at once when that is past); 0.6 s with no appearance.
double exploreCountDelay(std::optional<double> appearedAt, double now);
// "EXPLORE ALL " and the noun, or the three parts around the number when there is a total.
struct ExploreCountTitleText {
  std::string prefix;
  std::optional<std::string> number;  // none without a total
  std::string suffix;
};
ExploreCountTitleText exploreCountTitleText(int64_t value, int64_t total, EditMedia media);

// The items of a saved edit's menu.
enum class SavedEditMenuItem { save, share, removeFromCollection, removeFromSaved, rename, update };
std::vector<SavedEditMenuItem> savedEditMenuItems(bool collectionIsFolder, bool hasCatalogID,
                                                  bool hasCurrentPreset);
std::string savedEditMenuTitle(SavedEditMenuItem item);

// The presets whose saved thumbnails are queued: the open collection's, then 4 of ALL SAVED and
// 4 of each collection.
std::vector<LightweightPreset> savedThumbnailQueue(
    const std::vector<LightweightPreset>& openCollection, const std::vector<LightweightPreset>& all,
    const std::vector<std::vector<LightweightPreset>>& collections);

// Card sizes and title layout of the edit strips' preset cards.
struct EditCellMetrics {
  cg::Size size;
  double titleFontSize = 14;
  bool titleCentred = true;
  double titleLeadingPadding = 2;
};
EditCellMetrics editCellMetrics(EditCellStyle style);
// "ADDED!" while flashing, else the name in capitals.
std::string editCellTitle(const std::string& name, bool isFlashing);

// The older video edits panel: card ids and when a long press opens the menu.
inline constexpr const char* kVideoPanelExploreID = "ogp";
std::string videoPanelCardID(size_t section, size_t index);
bool videoPanelOffersMenu(const std::string& sectionTitle, bool hasObjectID, bool hasPresenter);
enum class VideoPanelAction { remove, rename, update, share, moveToLink, moveToOwn };
// The menu's actions in order (before "Cancel") for a saved section.
std::vector<VideoPanelAction> videoPanelActions(const std::string& sectionTitle);
std::string videoPanelActionTitle(VideoPanelAction action);
// A tap on a card: apply it, or reset when it is the applied edit.
enum class VideoPanelTap { ignored, reset, apply };
VideoPanelTap videoPanelTap(bool longPressConsumedTap, const std::string& stableKey,
                            const std::optional<std::string>& lastAppliedKey);

}  // namespace mirvok
