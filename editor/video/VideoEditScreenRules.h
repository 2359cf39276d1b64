#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor/video/VideoEditorScreenState.h"
#include "render/video/VideoEditState.h"

namespace mirvok {

// The video editor screen's arithmetic and state steps, kept apart from its views.
namespace VideoEditScreenRules {

constexpr double kIntensityPanelHeight = 180;
constexpr double kWideHeaderWidth = 600;

double headerHeight(double navBarWidth);
double headerPadding(double navBarWidth);

// The first tab: EDITS for an unedited video, else as "newEditsTab" says.
VideoEditTab initialTab(size_t stackEditCount, bool newEditsTab);
// A tab tap: the shown tab counts a reselect; another becomes the active tab.
void tabTapped(VideoEditState& s, VideoEditorScreenState& screen, VideoEditTab tab);
const char* tabTitle(VideoEditTab tab);

// The look strip: a cell's scroll identifier and key, and the section nearest the centre.
std::string lookScrollId(int64_t section, int64_t item);
int64_t lookCellKey(int64_t section, int64_t item);
std::optional<int64_t> sectionNearest(const std::map<int64_t, double>& centres, double centre);
// Writes `activeSectionIndex` only when it changes.
void updateActiveSection(VideoEditState& s, const std::map<int64_t, double>& centres,
                         double visibleWidth);
// The section a "videoEditScrollToSection" asks for: an Int under "section", else none.
std::optional<int64_t> requestedSection(const std::map<std::string, std::any>& userInfo);

// A tap on a look: applies another look at full strength, or asks to open the intensity panel
// on the applied one outside the first section (`true`).
bool selectLook(VideoEditState& s, const std::string& filterId, int64_t section);
// The look panel's name: the long name of the applied look, "" when not found.
std::string selectedFilterLongName(const VideoEditState& s);
// "25%": the intensity as a whole percentage, halves away from zero.
std::string intensityText(float intensity);

// The favourites store as the screen uses it.
struct Favorites {
  std::function<bool(const std::string&)> isFavorite;
  std::function<void(const std::string&)> save, remove;
  std::function<std::vector<LFilterCollection>()> sections;
  static Favorites shared();
};
// The heart of the open intensity panel: stores or removes the applied look (never "NO
// FILTER"), rebuilds the sections and keeps the active section on the applied look. Does
// nothing while the panel is not shown.
void favoriteChanged(VideoEditState& s, bool isFavorite, const Favorites& store);

// The player controls' scrub range over the trim, the progress width and a touch's time.
struct TrimRange {
  double lo = 0, hi = 0;
  double length() const { return hi - lo; }
};
TrimRange trimRange(double trimStart, double trimEnd);
double progressWidth(double playbackTime, TrimRange range, double width);
std::optional<double> scrubTime(double x, double width, TrimRange range);

// The trim bar: its time labels, one-frame steps, clamped edges, strip geometry and the handle a
// touch takes.
constexpr double kTrimMinDuration = 0.5;
// "m:ss.hh"; minutes are not wrapped into hours; negative times read 0:00.00.
std::string trimTimeText(double seconds);
// One frame later or earlier (`frames` ±1) on the video's frame grid, from the nearest grid point.
double nudgedTrimTime(double value, int frames, double frameRate);
double clampedTrimStart(double value, double trimEnd, double minDuration = kTrimMinDuration);
double clampedTrimEnd(double value, double trimStart, double duration,
                      double minDuration = kTrimMinDuration);
struct TrimGeometry {
  double trackWidth = 1, duration = 0.001, startX = 0, endX = 0, playheadX = 0;
};
TrimGeometry trimGeometry(double width, double inset, double duration, double trimStart,
                          double trimEnd, double playbackTime);
enum class TrimHandle { start, end };
// The nearer handle; the start one at the midpoint.
TrimHandle trimHandleAt(double x, double startX, double endX);

}  // namespace VideoEditScreenRules
}  // namespace mirvok
