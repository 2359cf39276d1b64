/*
 * Runs the preview controller and the thumbnail loader against real files from the storage
 * fixture. Background decodes are made predictable by settle, which waits for them and then drains
 * the main loop, so a test can look at the state before and after a result lands. Stale results
 * are produced both by ending a hold early and by handing in an old generation number directly.
 * Pictures are told apart by their size or by comparison with the placeholder.
 */
#include "settings/StoragePreviewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/Image.h"
#include "settings/StorageThumbnail.h"
#include "settings/StorageTexts.h"
#include "settings/testdata/SamePicture.h"
#include "settings/testdata/StorageDocuments.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

class StoragePreviewTest : public test::StorageFixture {
 protected:
  // The order matters: once the wait returns the results are queued on main, and only running the
  // loop delivers them. Draining first could miss a decode still under way.
  void settle() {
    StoragePreviewController::waitForBackgroundWork();
    fnd::RunLoop::main().runUntilIdle();
  }
  std::shared_ptr<StoragePreviewController> preview_ = StoragePreviewController::make();
};

TEST(PreviewAspect, FromTheRenderSize) {
  EXPECT_EQ(previewAspectRatio(cg::Size(1920, 1080)), 1920.0 / 1080);
  EXPECT_EQ(previewAspectRatio(cg::Size(640, 0)), 640);
  EXPECT_EQ(previewAspectRatio(cg::Size(640, 1)), 640);
  EXPECT_FALSE(previewAspectRatio(std::nullopt));
}

TEST_F(StoragePreviewTest, APhotoShowsOnceDecoded) {
  const auto item = StorageItem::photo(addPhoto("p", 100));
  preview_->beginPreview(item);
  EXPECT_TRUE(preview_->isActive.get());
  // Still hidden, because the result can only arrive through the main loop, which has not run yet.
  EXPECT_FALSE(preview_->isVisible.get());
  settle();
  EXPECT_TRUE(preview_->isVisible.get());
  ASSERT_TRUE(preview_->image.get());
  // The picture is far smaller than the screen and keeps its own size.
  EXPECT_EQ(preview_->image.get()->size(), cg::Size(24, 30));
  preview_->endPreview();
  EXPECT_FALSE(preview_->isActive.get());
  EXPECT_FALSE(preview_->isVisible.get());
  EXPECT_FALSE(preview_->image.get());
}

TEST_F(StoragePreviewTest, ALateResultOfAnEarlierHoldIsDropped) {
  const auto first = StorageItem::photo(addPhoto("p", 100));
  preview_->beginPreview(first);
  // beginPreview leaves the generation at 2 and this call raises it to 3, so the decode that
  // returns with 2 is dropped.
  preview_->endPreview();  // released before the decode finished
  settle();
  EXPECT_FALSE(preview_->image.get());
  EXPECT_FALSE(preview_->isVisible.get());

  // A hold elsewhere: the first one's result, arriving late, is not shown either.
  preview_->beginPreview(first);
  // The generation is now 5, the number the first photo's decode carries. The next beginPreview
  // moves it to 7.
  const int64_t stale = preview_->generation;
  preview_->beginPreview(StorageItem::photo(addPhoto(std::nullopt, 50)));
  preview_->photoPreviewLoaded(ui::Image::named("INFO-BG2"), stale);
  EXPECT_TRUE(test::samePicture(preview_->image.get(), ui::Image::named("noimage")));
  // Delivers the first photo's real decode, also numbered 5, which must not replace the
  // placeholder either.
  settle();
  EXPECT_TRUE(test::samePicture(preview_->image.get(), ui::Image::named("noimage")));
}

TEST_F(StoragePreviewTest, APhotoWithoutFilesShowsNoImageAtOnce) {
  preview_->beginPreview(StorageItem::photo(addPhoto("", 100)));
  // No settle is needed: with an empty folder name the placeholder is set inside beginPreview
  // itself.
  EXPECT_TRUE(preview_->isVisible.get());
  EXPECT_TRUE(test::samePicture(preview_->image.get(), ui::Image::named("noimage")));
}

TEST_F(StoragePreviewTest, AVideoWithoutAPlayableFileShowsItsThumbnail) {
  preview_->beginPreview(StorageItem::video(addVideo("clip", 100, 5, 1)));
  // Running the main loop is enough here, since video loads do not enter the group that settle
  // waits for.
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(preview_->isVisible.get());
  EXPECT_FALSE(preview_->player.get());
  ASSERT_TRUE(preview_->image.get());
  // The size of the video's thumbnail; for a video only showVideoStill sets an image.
  EXPECT_EQ(preview_->image.get()->size(), cg::Size(32, 18));

  // Started without endPreview, so the earlier still has to be cleared by beginPreview.
  preview_->beginPreview(StorageItem::video(addVideo(std::nullopt, 100, 5, 1)));
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(test::samePicture(preview_->image.get(), ui::Image::named("noimage")));
}

TEST_F(StoragePreviewTest, ThumbnailsAreCachedByPathAndTime) {
  const auto photo = addPhoto("t", 100);
  const auto source = StorageItem::photo(photo).thumb;
  const auto first = StorageThumbnail::loadThumbnail(source, StorageThumbnail::kMaxPixelSize);
  ASSERT_TRUE(first);
  // Equal pointers mean the same object came back, which a second decode would not give.
  EXPECT_EQ(StorageThumbnail::loadThumbnail(source, StorageThumbnail::kMaxPixelSize), first);
  const fs::path file = KivImageCore::documentsDirectory() / "t" / "thumb.jpg";
  // Rewritten in place with a new time: the new picture is decoded.
  fnd::writeAtomically(file, test::jpegBytes(40, 20));
  // Moved by hand, as two writes in quick succession could otherwise carry the same time and so
  // the same cache key.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  const auto second = StorageThumbnail::loadThumbnail(source, StorageThumbnail::kMaxPixelSize);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->size(), cg::Size(40, 20));
  // Files that are missing or no picture give none and are not cached.
  EXPECT_FALSE(StorageThumbnail::loadThumbnail(StorageItem::ThumbSource{}, 210));
  const fs::path junk = KivImageCore::documentsDirectory() / "t" / "junk.jpg";
  fnd::writeAtomically(junk, std::string("not a picture"));
  EXPECT_FALSE(StorageThumbnail::loadThumbnail(junk, 210));
  EXPECT_FALSE(StorageThumbnail::loadThumbnail(StorageItem::PhotoThumb{"t", "missing.jpg"}, 210));
  // A folder name that steps up out of the documents directory gives none too.
  EXPECT_FALSE(StorageThumbnail::loadThumbnail(StorageItem::PhotoThumb{"..", "t"}, 210));
  EXPECT_EQ(storageThumbnailCache().countLimit(), 400u);
  // Downsampled to the longest side.
  fnd::writeAtomically(file, test::jpegBytes(420, 300));
  // Ten seconds rather than five keeps this key apart from the one of the previous rewrite, made
  // moments ago.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(10));
  const auto small = StorageThumbnail::loadThumbnail(source, 210);
  ASSERT_TRUE(small);
  // The longest side goes from 420 to 210, and the other is halved with it, from 300 to 150.
  EXPECT_EQ(small->size(), cg::Size(210, 150));
}

}  // namespace
}  // namespace mirvok
