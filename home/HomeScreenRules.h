#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace mirvok {

// The rules of the home screen that depend on no view: texts, the menu's enable matrix, the
// call-to-action states and a few sizes.

// "1,234" (en_US grouping).
std::string groupedDecimal(int64_t value);
// "1,234 ITEMS / 56 EXPORTS"; empty when both are 0.
std::string counterText(int64_t items, int64_t exports);
// "m:ss" of the duration rounded to the nearest second.
std::string formatDuration(double seconds);

// The action menu under the grid, in its fixed order; a row is its action.
enum class HomeMenuAction { quickEdits, copyEdit, pasteEdit, exportItems, duplicate, remove, shareEdit };
inline constexpr std::array<const char*, 7> kHomeMenuTitles = {
    "Quick edits", "Copy edit", "Paste edit", "Export", "Duplicate", "Delete", "Share Edit"};

struct HomeSelectionSummary {
  int64_t count = 0;
  bool mixesPhotosAndVideos = false;
  bool holdsCopiedEdit = false;
  bool busy = false;  // an import or an export runs
};
// Row 0…6 enabled for this selection; all false while busy or with nothing selected.
std::array<bool, 7> menuEnabled(const HomeSelectionSummary& s);

// The call-to-action button for a selection.
struct CallToAction {
  std::string title;
  bool highlighted = false;  // neon background, black title
  bool editModeReady = false;
};
CallToAction callToAction(int64_t selected, bool firstSelectedIsVideo);

// The banner line of an import: counts, or the mean iCloud download percentage.
std::string importCountText(int64_t completed, int64_t total);
std::string iCloudText(int64_t percent);
// The mean of the fractions as a whole percentage, at most 100; a small epsilon keeps binary
// fractions such as 0.3 and 0.6 from reading one lower.
int64_t meanPercent(const std::vector<double>& fractions);
std::string applyEditText(int64_t done, int64_t total);
// Why an item was not imported, as the import alert words it.
enum class ImportFailureKind { other, tooLarge, notMedia, damaged, empty, noSpace, noNetwork };
// The reasons of the alert's "Not imported" list that name a kind (the too-large one goes on to
// give the picture's size).
namespace importReason {
inline constexpr const char* tooLarge = "the picture is too large";
inline constexpr const char* notMedia = "not a photo or a video";
inline constexpr const char* damaged = "the file is damaged";
inline constexpr const char* empty = "the file is empty";
inline constexpr const char* noSpace = "there is no space left on the disk";
inline constexpr const char* noNetwork = "it needs a network connection";
}  // namespace importReason
// The kind of a reason: the one whose words it begins with; other for the rest.
ImportFailureKind importFailureKind(const std::string& reason);
// `kinds`: the failed items' kinds, as far as they are known; when every failed item's is and
// they agree, the message says what went wrong (in the singular for one item), when they differ
// it points at the list of reasons, otherwise at storage and the network.
std::string importIncompleteMessage(int64_t failed, int64_t total,
                                    const std::vector<ImportFailureKind>& kinds = {});

// The editor's preview copy: the shorter side becomes 660 at the source's aspect ratio.
cg::Size previewCopySize(cg::Size source);
inline constexpr double kPreviewShortSide = 660;

// Header height and side insets for the view's width.
struct HeaderLayout {
  double height = 60, sideInset = 20;
};
HeaderLayout headerLayout(double viewWidth);

}  // namespace mirvok
