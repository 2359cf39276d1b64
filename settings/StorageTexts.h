#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/foundation/Date.h"
#include "settings/StorageItem.h"

namespace mirvok {

// A size in the file style, decimal units (1 KB = 1000 bytes), kilobytes to gigabytes only:
// 0 is "Zero KB"; under 1 MB whole kilobytes, at least "1 KB"; under 1 GB megabytes with one
// decimal; from 1 GB gigabytes with two; trailing zeros of the decimals are dropped
// ("1 MB", "2.5 MB", "1.25 GB").
std::string byteCountText(int64_t bytes);
// Minutes and zero-padded seconds ("0:42", "60:00"), rounded half away from zero; empty for a
// duration that is not a finite number above zero.
std::string storageDurationText(double seconds);
// "3 JAN 2025": "d MMM yyyy" in US English, upper-cased, in the device's zone.
std::string storageDateText(fnd::Date date);
// "3 PHOTOS / 1 VIDEO".
std::string storageCountsLine(int64_t photos, int64_t videos);
// A row's meta line: a video's duration, then the date, joined with " / ".
std::string storageMetaLine(const StorageItem& item);
std::string storageDeleteTitle(const StorageItem& item);
std::string storageDeleteMessage(const StorageItem& item);
// The thumbnail cache's key: the path, "#" and the modification time in seconds since 1970,
// shortest round-trip form, always with a fraction ("/a/b.jpg#1700000000.5", "…#0.0").
std::string thumbnailCacheKey(const std::filesystem::path& path, double modified);

}  // namespace mirvok
