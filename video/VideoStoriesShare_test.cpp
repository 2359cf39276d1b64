/*
 * Runs the share against the pasteboard and application objects, with a manual clock in place of
 * real waiting. The tests follow the movie file through its life on the pasteboard: expiry,
 * replacement, and the refusals that must leave the pasteboard and the opened URLs alone.
 */
#include "video/VideoStoriesShare.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Pasteboard.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;
constexpr const char* kType = "com.instagram.sharedSticker.backgroundVideo";

class StoriesShareTest : public ::testing::Test {
 protected:
  // The share looks only at the file's size, so a few plain bytes pass as a movie. An empty string
  // makes the zero-byte case.
  fs::path movie(const std::string& name, const std::string& bytes = "movie bytes") {
    const fs::path file = fnd::Container::tmp() / name;
    fnd::writeAtomically(file, bytes);
    return file;
  }
  fnd::TemporaryContainer container_;
  // Must stay declared before scoped_, which is initialised from it.
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scoped_{clock_};
};

TEST_F(StoriesShareTest, TheMovieGoesOnThePasteboardAsAFileThatExpires) {
  const fs::path file = movie("mirvok-app-1.mov");
  // The application object is shared, so the test compares against the count taken here and does
  // not assume zero.
  const size_t opened = ui::Application::shared().openedURLs().size();
  EXPECT_EQ(shareToInstagramStories(fnd::URL::fileURL(file)), StoriesShareResult::shared);
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), instagramStoriesURL());
  EXPECT_TRUE(instagramStoriesURL().starts_with("instagram-stories://share?source_application="));
  EXPECT_EQ(ui::Pasteboard::general().fileItem(kType), file);

  // 300 s later the item is gone and so is the movie.
  clock_->advance(299);
  // At 299 s the item is still there; one more second reaches exactly 300, which already counts as
  // expired.
  EXPECT_TRUE(ui::Pasteboard::general().fileItem(kType));
  clock_->advance(1);
  EXPECT_FALSE(ui::Pasteboard::general().fileItem(kType));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(StoriesShareTest, AReplacedItemDeletesItsMovie) {
  const fs::path first = movie("mirvok-app-a.mov");
  ASSERT_EQ(shareToInstagramStories(fnd::URL::fileURL(first)), StoriesShareResult::shared);
  const fs::path second = movie("mirvok-app-b.mov");
  ASSERT_EQ(shareToInstagramStories(fnd::URL::fileURL(second)), StoriesShareResult::shared);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
  // Plain text replaces the item just as a second movie does, and the file goes with it.
  ui::Pasteboard::general().setString("other");
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(StoriesShareTest, AMissingOrEmptyMovieIsReportedAndNothingIsShared) {
  // A marker: reading it back at the end shows that neither refused share wrote to the pasteboard.
  ui::Pasteboard::general().setString("kept");
  const size_t opened = ui::Application::shared().openedURLs().size();
  EXPECT_EQ(shareToInstagramStories(fnd::URL::fileURL(fnd::Container::tmp() / "gone.mov")),
            StoriesShareResult::movieMissing);
  EXPECT_EQ(shareToInstagramStories(fnd::URL::fileURL(movie("empty.mov", ""))),
            StoriesShareResult::movieMissing);
  EXPECT_EQ(ui::Pasteboard::general().string(), "kept");
  EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
}

}  // namespace
}  // namespace mirvok
