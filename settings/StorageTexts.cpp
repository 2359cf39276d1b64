/*
 * Builds the storage screen's texts and the thumbnail cache key from plain values, without keeping
 * state beyond one date formatter. The line builders rest on the small formatters: the meta line
 * joins duration and date, and the delete message uses the byte count. Units are chosen by the
 * rounded result, not the raw number.
 */
#include "settings/StorageTexts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/foundation/DateFormatter.h"

namespace mirvok {
namespace {

// `value` with at most `decimals` decimals, trailing zeros dropped.
std::string decimal(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // Only a text with a point is trimmed; otherwise "10" would shrink to "1". "2.50" becomes "2.5",
  // and "1.00" loses its point as well.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// Changes ASCII letters only and leaves other bytes, such as those of UTF-8 characters, as they
// are.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

std::string byteCountText(int64_t bytes) {
  if (bytes <= 0) return "Zero KB";
  const double b = static_cast<double>(bytes);
  // The limit is where rounding would reach "1000 KB": 999499 gives "999 KB", while 999500 goes on
  // and becomes "1 MB".
  if (b < 999.5e3) return std::to_string(std::max<int64_t>(1, std::llround(b / 1e3))) + " KB";
  // Likewise 999950000 would round to "1000 MB", so it passes to the next line and gives "1 GB".
  if (b < 999.95e6) return decimal(b / 1e6, 1) + " MB";
  return decimal(b / 1e9, 2) + " GB";
}

std::string storageDurationText(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return {};
  // Rounded before the split, so the seconds never read 60: 59.5 becomes 60 and then "1:00".
  const auto s = static_cast<int64_t>(std::round(seconds));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(s / 60),
                static_cast<long long>(s % 60));
  return buffer;
}

std::string storageDateText(fnd::Date date) {
  static const fnd::DateFormatter formatter("d MMM yyyy");
  return upper(formatter.string(date));
}

std::string storageCountsLine(int64_t photos, int64_t videos) {
  return upper(std::to_string(photos) + (photos == 1 ? " photo" : " photos") + " / " +
               std::to_string(videos) + (videos == 1 ? " video" : " videos"));
}

std::string storageMetaLine(const StorageItem& item) {
  std::string line;
  if (item.isVideo()) line = storageDurationText(item.duration);
  // The separator depends on the text, not the kind, so a video without a usable duration starts
  // with its date.
  if (item.date) line += (line.empty() ? "" : " / ") + storageDateText(*item.date);
  return line;
}

std::string storageDeleteTitle(const StorageItem& item) {
  return item.isVideo() ? "Delete video?" : "Delete photo?";
}

std::string storageDeleteMessage(const StorageItem& item) {
  std::string message = item.isVideo() ? "This deletes the video and its edits from Mirvok"
                                       : "This deletes the photo and its edits from Mirvok";
  if (item.bytes) message += " and frees " + byteCountText(*item.bytes);
  message += ". This can't be undone.";
  if (item.isVideo() && item.isLinkedFromPhotos)
    message += " The original stays in your Photos library.";
  return message;
}

std::string thumbnailCacheKey(const std::filesystem::path& path, double modified) {
  char buffer[64];
  // Shortest form, so distinct times give distinct texts. to_chars writes no terminating zero,
  // hence the end pointer below.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, modified, std::chars_format::fixed);
  std::string time(buffer, result.ptr);
  if (time.find('.') == std::string::npos) time += ".0";
  return path.string() + "#" + time;
}

}  // namespace mirvok
