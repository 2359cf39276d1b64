/*
 * Computes the video editor's layout numbers, labels and trim times, and applies tab, look and
 * favourite taps to the state objects passed in. On the look strip, section and item are packed
 * into one key per cell, and the cell centres then lead back from the middle of the strip to a
 * section. The trim and scrub arithmetic clamps its results, so empty ranges and odd player times
 * still give usable positions. Nothing is kept here between calls.
 */
#include "editor/video/VideoEditScreenRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Model/KivFavoriteCore.h"

namespace mirvok::VideoEditScreenRules {

double headerHeight(double navBarWidth) { return navBarWidth >= kWideHeaderWidth ? 80 : 60; }
double headerPadding(double navBarWidth) { return navBarWidth >= kWideHeaderWidth ? 40 : 20; }

VideoEditTab initialTab(size_t stackEditCount, bool newEditsTab) {
  if (stackEditCount == 0 || newEditsTab) return VideoEditTab::edits;
  return VideoEditTab::filters;
}

void tabTapped(VideoEditState& s, VideoEditorScreenState& screen, VideoEditTab tab) {
  if (s.activeTab() == tab) {
    // Counting up makes each repeated tap a visible change, although the tab stays the same.
    screen.tabReselectToken = screen.tabReselectToken() + 1;
    return;
  }
  s.selectTab(tab);
}

const char* tabTitle(VideoEditTab tab) {
  switch (tab) {
    case VideoEditTab::edits: return "EDITS";
    case VideoEditTab::filters: return "FILTERS";
    case VideoEditTab::tools: return "TOOLS";
    case VideoEditTab::effects: return "EFFECTS";
    case VideoEditTab::textures: return "TEXTURES";
  }
  return "";
}

std::string lookScrollId(int64_t section, int64_t item) {
  return "f-" + std::to_string(section) + "-" + std::to_string(item);
}

// Section 2, item 5 gives 2005, and dividing by 1000 gives the section back. This holds while a
// section has fewer than 1000 items.
int64_t lookCellKey(int64_t section, int64_t item) { return section * 1000 + item; }

std::optional<int64_t> sectionNearest(const std::map<int64_t, double>& centres, double centre) {
  std::optional<int64_t> key;
  double best = std::numeric_limits<double>::infinity();
  for (const auto& [k, x] : centres) {
    const double d = std::abs(x - centre);
    // The strict comparison keeps the lower key when two cells are equally near.
    if (!key || d < best) key = k, best = d;
  }
  if (!key) return std::nullopt;
  return *key / 1000;
}

void updateActiveSection(VideoEditState& s, const std::map<int64_t, double>& centres,
                         double visibleWidth) {
  // The centres must be measured from the left edge of the visible strip.
  const auto section = sectionNearest(centres, visibleWidth / 2);
  if (section && s.activeSectionIndex() != *section) s.activeSectionIndex = *section;
}

std::optional<int64_t> requestedSection(const std::map<std::string, std::any>& userInfo) {
  const auto it = userInfo.find("section");
  if (it == userInfo.end()) return std::nullopt;
  // A cast from any needs the exact type, so a plain int has to be tried separately.
  if (const auto* n = std::any_cast<int64_t>(&it->second)) return *n;
  if (const auto* n = std::any_cast<int>(&it->second)) return int64_t(*n);
  return std::nullopt;
}

bool selectLook(VideoEditState& s, const std::string& filterId, int64_t section) {
  if (filterId != s.selectedFilterId()) {
    s.selectedFilterId = filterId;
    s.activeSectionIndex = section;
    s.filterIntensity = 1.0f;
    // Both the applied and the adjusted intensity are reset, or the panel could start from the
    // previous look's strength.
    s.currentFilterIntensity = 1.0f;
    return false;
  }
  return section != 0;
}

std::string selectedFilterLongName(const VideoEditState& s) {
  const auto at = s.position(s.selectedFilterId());
  if (!at) return "";
  const auto sections = s.collections();
  const auto& filter = sections[size_t(at->first)].filters[size_t(at->second)];
  return filter->longName.value_or("");
}

std::string intensityText(float intensity) {
  // 0.125 becomes 12.5 and reads 13%.
  return std::to_string(int64_t(std::round(intensity * 100.0f))) + "%";
}

Favorites Favorites::shared() {
  return {[](const std::string& id) { return KivFavoriteCore::isFavorite(id); },
          [](const std::string& id) { KivFavoriteCore::saveFavorite(id); },
          [](const std::string& id) { KivFavoriteCore::deleteFavorite(id); },
          [] { return AllMirvokFilters().filterSections(KivFavoriteCore::favoriteFilterIds()); }};
}

void favoriteChanged(VideoEditState& s, bool isFavorite, const Favorites& store) {
  if (!s.isIntensityViewVisible()) return;
  const std::string id = s.selectedFilterId();
  if (id == "NO FILTER") return;
  if (isFavorite) store.save(id);
  else store.remove(id);
  // Comes after the store has changed, because the sections are built from it.
  s.collections = store.sections();
  // The favourites section grew or shrank: the row follows the applied look.
  if (const auto at = s.position(id); at && s.activeSectionIndex() != at->first)
    s.activeSectionIndex = at->first;
}

TrimRange trimRange(double trimStart, double trimEnd) {
  const double lo = std::isnan(trimStart) ? 0 : std::max(trimStart, 0.0);
  // An end before the start, or one that is not a number, gives an empty range: 0.8 and 0.2 become
  // 0.8 to 0.8.
  return {lo, trimEnd > lo ? trimEnd : lo};
}

double progressWidth(double playbackTime, TrimRange range, double width) {
  if (!(range.length() > 0)) return 0;
  // Time 0.5 in the range 0.2 to 0.8 is half way, so a width of 300 gives 150.
  const double f = std::min(std::max((playbackTime - range.lo) / range.length(), 0.0), 1.0);
  const double w = width * (std::isnan(f) ? 0 : f);
  return std::min(std::max(w, 0.0), std::max(width, 0.0));
}

std::optional<double> scrubTime(double x, double width, TrimRange range) {
  if (!(range.length() > 0) || !(width > 0)) return std::nullopt;
  double f = std::min(std::max(x / width, 0.0), 1.0);
  if (std::isnan(f)) f = 0;
  // A touch at 75 of 300 in the range 0.2 to 0.8 gives 0.35.
  return range.lo + f * range.length();
}

std::string trimTimeText(double seconds) {
  // Rounding before splitting carries over properly: 59.999 reads 1:00.00, not 0:60.00.
  double c = std::round(seconds * 100);
  // Checked before the conversion, which is undefined for values an integer cannot hold.
  if (!std::isfinite(c) || c < 0 || c > 9e15) c = 0;
  const auto hundredths = int64_t(c);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", (long long)(hundredths / 6000),
                (long long)((hundredths / 100) % 60), (long long)(hundredths % 100));
  return text;
}

double nudgedTrimTime(double value, int frames, double frameRate) {
  const double step = frameRate > 1 ? 1 / frameRate : 1;
  // At 30 frames per second, 0.51 lies nearest to frame 15, so one step later is 16/30.
  return step * (std::round(value / step) + frames);
}

double clampedTrimStart(double value, double trimEnd, double minDuration) {
  // Zero wins over the minimum length: an end of 0.3 gives 0, not -0.2.
  return std::max(std::min(trimEnd - minDuration, value), 0.0);
}

double clampedTrimEnd(double value, double trimStart, double duration, double minDuration) {
  // The video's end wins over the minimum length: a start of 0.8 in a one-second clip gives 1, not
  // 1.3.
  return std::min(std::max(value, trimStart + minDuration), std::max(duration, 0.0));
}

TrimGeometry trimGeometry(double width, double inset, double duration, double trimStart,
                          double trimEnd, double playbackTime) {
  TrimGeometry g;
  // The floor keeps the divisions below away from zero.
  g.duration = std::max(duration, 0.001);
  g.trackWidth = std::max(width - 2 * inset, 1.0);
  // Width 340 with inset 20 leaves a track of 300, so 2 s of 10 lies at 60. The edges are not
  // clamped here, unlike the playhead.
  g.startX = g.trackWidth * trimStart / g.duration;
  g.endX = g.trackWidth * trimEnd / g.duration;
  double f = std::min(std::max(playbackTime / g.duration, 0.0), 1.0);
  if (std::isnan(f)) f = 0;
  g.playheadX = g.trackWidth * f;
  return g;
}

TrimHandle trimHandleAt(double x, double startX, double endX) {
  const double a = std::abs(x - startX), b = std::abs(x - endX);
  // When both handles stand at 100, the distances are always equal; a touch at 90 then takes the
  // start and one at 110 the end, so they can be pulled apart.
  if (a < b || (a == b && x <= (startX + endX) / 2)) return TrimHandle::start;
  return TrimHandle::end;
}

}  // namespace mirvok::VideoEditScreenRules
