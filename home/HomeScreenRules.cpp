/*
 * Turns counts, durations, sizes and failure reasons into the texts, button states and measures of
 * the home screen. These are plain functions of their arguments with no changing state, so they
 * can be tested without a screen. Import failures pass through two of them: importFailureKind()
 * sorts each reason into a kind, and importIncompleteMessage() makes one message from the kinds
 * and the counts.
 */
#include "home/HomeScreenRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mirvok {

std::string groupedDecimal(int64_t value) {
  const bool negative = value < 0;
  // Subtracting as unsigned also gives the right magnitude for the smallest int64_t, whose
  // negation would overflow as a signed value.
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one with 6 left and
    // one with 3 left, giving "1,234,567". The i > 0 test keeps 123 from becoming ",123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string counterText(int64_t items, int64_t exports) {
  // Zero counts add no part, so the slash appears only between two: 1200 items and 1 export give
  // "1,200 ITEMS / 1 EXPORT", and nothing at all gives an empty text.
  std::vector<std::string> parts;
  if (items >= 1) parts.push_back(groupedDecimal(items) + (items == 1 ? " ITEM" : " ITEMS"));
  if (exports > 0)
    parts.push_back(groupedDecimal(exports) + (exports == 1 ? " EXPORT" : " EXPORTS"));
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? " / " : "") + parts[i];
  return text;
}

std::string formatDuration(double seconds) {
  // Rounded before the split into minutes, so 59.6 reads "1:00" and not "0:60". NaN, infinities
  // and negative lengths count as 0.
  const double rounded = std::isfinite(seconds) ? std::round(std::max(seconds, 0.0)) : 0;
  // The cap lies just below the largest int64_t; converting a greater double would be undefined.
  // Minutes are not carried into hours, so 3600 seconds read "60:00".
  const auto total = int64_t(std::min(rounded, 9.2e18));
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(total / 60),
                static_cast<long long>(total % 60));
  return text;
}

std::array<bool, 7> menuEnabled(const HomeSelectionSummary& s) {
  std::array<bool, 7> on{};
  // Nothing is enabled while busy or without a selection. Below, the enum values serve as indexes,
  // so they must stay within 0 to 6.
  if (s.busy || s.count <= 0) return on;
  on[size_t(HomeMenuAction::quickEdits)] = !s.mixesPhotosAndVideos;
  on[size_t(HomeMenuAction::copyEdit)] = s.count == 1;
  on[size_t(HomeMenuAction::pasteEdit)] = s.holdsCopiedEdit;
  on[size_t(HomeMenuAction::exportItems)] = true;
  on[size_t(HomeMenuAction::duplicate)] = s.count == 1;
  on[size_t(HomeMenuAction::remove)] = true;
  on[size_t(HomeMenuAction::shareEdit)] = s.count == 1;
  return on;
}

CallToAction callToAction(int64_t selected, bool firstSelectedIsVideo) {
  if (selected == 1) return {firstSelectedIsVideo ? "EDIT VIDEO" : "EDIT PHOTO", true, true};
  if (selected > 1) return {"DESELECT ALL (" + std::to_string(selected) + ")", false, false};
  return {"ADD PHOTOS/VIDEOS", false, false};
}

std::string importCountText(int64_t completed, int64_t total) {
  if (total < 2) return "Importing... Don't close the app.";
  // Counts the item under way, not those finished: 0 of 3 done reads "1/3". The minimum keeps it
  // at "3/3" when all are done.
  return "Importing " + std::to_string(std::min(completed + 1, total)) + "/" +
         std::to_string(total) + "... Don't close the app.";
}

std::string iCloudText(int64_t percent) {
  return "Fetching from the photo library folder " + std::to_string(percent) + "%...";
}

int64_t meanPercent(const std::vector<double>& fractions) {
  if (fractions.empty()) return 0;
  double sum = 0;
  // A fraction that isn't finite adds nothing but still counts in the divisor, so it lowers the
  // mean.
  for (double f : fractions) sum += std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
  const double percent = sum / double(fractions.size()) * 100;
  // Truncates so that 99.9 stays 99. The small addition makes up for binary rounding: 0.29 * 100
  // falls just short of 29 and would otherwise show as 28.
  return std::min<int64_t>(100, int64_t(std::trunc(percent + 1e-9)));
}

std::string applyEditText(int64_t done, int64_t total) {
  if (total == 1) return "Applying edit... Don't close the app.";
  return "Applying edit " + std::to_string(std::min(done + 1, total)) + "/" +
         std::to_string(total) + "... Don't close the app.";
}

ImportFailureKind importFailureKind(const std::string& reason) {
  using K = ImportFailureKind;
  static const std::pair<K, const char*> kinds[] = {
      {K::tooLarge, importReason::tooLarge}, {K::notMedia, importReason::notMedia},
      {K::damaged, importReason::damaged},   {K::empty, importReason::empty},
      {K::noSpace, importReason::noSpace},   {K::noNetwork, importReason::noNetwork},
  };
  // Only the beginning has to match, so a reason may go on with details such as the picture's
  // size. The first match wins, so a text that begins with another entry's words must stand before
  // it.
  for (const auto& [kind, words] : kinds)
    if (reason.starts_with(words)) return kind;
  return K::other;
}

std::string importIncompleteMessage(int64_t failed, int64_t total,
                                    const std::vector<ImportFailureKind>& kinds) {
  using K = ImportFailureKind;
  // The kinds are trusted only if there is one for every failure. This also ensures the list isn't
  // empty when front() is read.
  const bool known = failed > 0 && int64_t(kinds.size()) == failed;
  const bool agree =
      known && std::all_of(kinds.begin(), kinds.end(), [&](K k) { return k == kinds.front(); });
  const bool one = failed == 1;
  // What went wrong: the whole sentence when every item failed, the clause after "N of M items
  // couldn't be imported" when some did.
  struct Words {
    const char* whole[2];  // one item, several
    const char* part[2];
  };
  const auto words = [&](K kind) -> std::optional<Words> {
    switch (kind) {
      case K::tooLarge:
        return Words{{"The picture is too large to be imported.",
                      "The pictures are too large to be imported."},
                     {": it is too large.", ": they are too large."}};
      case K::notMedia:
        return Words{{"The file isn't a photo or a video and couldn't be imported.",
                      "The files aren't photos or videos and couldn't be imported."},
                     {": it isn't a photo or a video.", ": they aren't photos or videos."}};
      case K::damaged:
        return Words{{"The file is damaged and couldn't be imported.",
                      "The files are damaged and couldn't be imported."},
                     {": its file is damaged.", ": their files are damaged."}};
      case K::empty:
        return Words{{"The file is empty and couldn't be imported.",
                      "The files are empty and couldn't be imported."},
                     {": its file is empty.", ": their files are empty."}};
      case K::noSpace:
        return Words{{"The item couldn't be imported: there is no space left on the disk. Free "
                      "some space, then try again.",
                      "The items couldn't be imported: there is no space left on the disk. Free "
                      "some space, then try again."},
                     {": there is no space left on the disk. Free some space, then try again.",
                      ": there is no space left on the disk. Free some space, then try again."}};
      case K::noNetwork:
        return Words{{"The item couldn't be imported: it needs a network connection. Connect to "
                      "the internet, then try again.",
                      "The items couldn't be imported: they need a network connection. Connect "
                      "to the internet, then try again."},
                     {": it needs a network connection. Connect to the internet, then try again.",
                      ": they need a network connection. Connect to the internet, then try "
                      "again."}};
      case K::other:
        break;
    }
    return std::nullopt;
  };
  const std::string some =
      std::to_string(failed) + " of " + std::to_string(total) +
      (total == 1 ? " item couldn't be imported" : " items couldn't be imported");
  // Kinds that agree on "other" have no words of their own and fall through to the general advice.
  // Otherwise, 2 damaged files out of 5 give "2 of 5 items couldn't be imported: their files are
  // damaged."
  const auto said = agree ? words(kinds.front()) : std::nullopt;
  if (said) return failed == total ? said->whole[one ? 0 : 1] : some + said->part[one ? 0 : 1];
  // Kinds can differ only among several failures, so the plural is right here.
  if (known && !agree)
    return (failed == total ? std::string("The items couldn't be imported") : some) +
           " for the reasons below.";
  const std::string advice = "Check your storage space and internet connection, then try again.";
  if (failed == total)
    return (one ? "The item couldn't be imported. " : "The items couldn't be imported. ") + advice;
  return some + ". " + advice;
}

cg::Size previewCopySize(cg::Size source) {
  // Written as negated comparisons so that NaN is caught along with zero and negative sides.
  if (!(source.width > 0) || !(source.height > 0)) return {0, 0};
  // The larger ratio brings the shorter side to kPreviewShortSide and leaves the other at least as
  // long: for 4000 × 3000 the height decides and the width becomes four thirds of it. Smaller
  // sources are scaled up.
  const double f = std::max(kPreviewShortSide / source.width, kPreviewShortSide / source.height);
  return {std::round(source.width * f), std::round(source.height * f)};
}

HeaderLayout headerLayout(double viewWidth) {
  // A width of exactly 600 already takes the first layout.
  return viewWidth >= 600 ? HeaderLayout{80, 40} : HeaderLayout{60, 20};
}

}  // namespace mirvok
