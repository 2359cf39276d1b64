/*
 * Checks the storage texts by exact strings, mostly at the values where rounding changes the unit
 * or the wording. Table cases carry their input in a trace, so a failure names the value that
 * caused it. Items are built by hand with only the fields a text reads.
 */
#include "settings/StorageTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/DateFormatter.h"

namespace mirvok {
namespace {

// The pairs around each limit matter most: 999499 and 999500 for kilobytes, 999949999 and
// 999950000 for megabytes. 499 would round to 0 and is raised to 1, and 1500 rounds up to 2.
TEST(StorageTexts, ByteCounts) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "Zero KB"},          {1, "1 KB"},           {499, "1 KB"},
               {1500, "2 KB"},          {999499, "999 KB"},    {999500, "1 MB"},
               {1000000, "1 MB"},       {2500000, "2.5 MB"},   {12340000, "12.3 MB"},
               {999949999, "999.9 MB"}, {999950000, "1 GB"},   {1250000000, "1.25 GB"},
               {3000000000, "3 GB"},    {-5, "Zero KB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(byteCountText(c.bytes), c.text);
  }
}

// 59.5 must carry into the minute, and 3600 stays in minutes because there is no hour part. Zero,
// negative, NaN and infinite inputs give an empty text.
TEST(StorageTexts, Durations) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{42, "0:42"},   {59.5, "1:00"}, {61.4, "1:01"}, {3600, "60:00"}, {0.5, "0:01"},
               {0, ""},        {-3, ""},       {std::nan(""), ""},
               {std::numeric_limits<double>::infinity(), ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(storageDurationText(c.seconds), c.text);
  }
}

TEST(StorageTexts, CountsAndDates) {
  EXPECT_EQ(storageCountsLine(3, 1), "3 PHOTOS / 1 VIDEO");
  // Zero takes the plural; only exactly one is singular.
  EXPECT_EQ(storageCountsLine(1, 0), "1 PHOTO / 0 VIDEOS");
  EXPECT_EQ(storageCountsLine(0, 0), "0 PHOTOS / 0 VIDEOS");
  // Noon keeps the day the same in every zone a device may be in.
  const fnd::Date day = fnd::Date::fromTimeIntervalSince1970(1735905600);  // 2025-01-03 12:00 UTC
  EXPECT_EQ(storageDateText(day), "3 JAN 2025");
}

TEST(StorageTexts, MetaLinesAndDeleteAlerts) {
  const fnd::Date day = fnd::Date::fromTimeIntervalSince1970(1735905600);
  StorageItem photo;
  photo.date = day;
  StorageItem video;
  // A null video is enough, since the variant's alternative marks the item as a video and the
  // texts do not use the video itself.
  video.kind = std::shared_ptr<MirvokVideo>();
  video.duration = 42;
  video.date = day;
  StorageItem bare;
  EXPECT_EQ(storageMetaLine(video), "0:42 / 3 JAN 2025");
  EXPECT_EQ(storageMetaLine(photo), "3 JAN 2025");
  EXPECT_EQ(storageMetaLine(bare), "");
  // A zero duration gives no text, so the separator must go with it.
  video.duration = 0;
  EXPECT_EQ(storageMetaLine(video), "3 JAN 2025");

  EXPECT_EQ(storageDeleteTitle(photo), "Delete photo?");
  EXPECT_EQ(storageDeleteTitle(video), "Delete video?");
  EXPECT_EQ(storageDeleteMessage(photo),
            "This deletes the photo and its edits from Mirvok. This can't be undone.");
  photo.bytes = 2500000;
  EXPECT_EQ(storageDeleteMessage(photo),
            "This deletes the photo and its edits from Mirvok and frees 2.5 MB. This can't be "
            "undone.");
  video.isLinkedFromPhotos = true;
  EXPECT_EQ(storageDeleteMessage(video),
            "This deletes the video and its edits from Mirvok. This can't be undone. The original "
            "stays in your Photos library.");
  video.isLinkedFromPhotos = false;
  // The last 23 characters are exactly this sentence, which shows that the Photos sentence is not
  // appended.
  EXPECT_EQ(storageDeleteMessage(video).substr(storageDeleteMessage(video).size() - 23),
            ". This can't be undone.");
}

TEST(StorageTexts, ThumbnailCacheKeys) {
  // Zero is also the time used for a file that cannot be read.
  EXPECT_EQ(thumbnailCacheKey("/a/b.jpg", 0), "/a/b.jpg#0.0");
  EXPECT_EQ(thumbnailCacheKey("/a/b.jpg", 1700000000), "/a/b.jpg#1700000000.0");
  EXPECT_EQ(thumbnailCacheKey("/a/b.jpg", 1700000000.5), "/a/b.jpg#1700000000.5");
  // Shortest form: the digits stop at 0.1 instead of spelling out the double's exact value.
  EXPECT_EQ(thumbnailCacheKey("/a/b.jpg", 0.1), "/a/b.jpg#0.1");
  // Two changes within the same second must still give different keys.
  EXPECT_NE(thumbnailCacheKey("/a/b.jpg", 1700000000.25), thumbnailCacheKey("/a/b.jpg", 1700000000.5));
}

}  // namespace
}  // namespace mirvok
