/*
 * Checks the classification by name in a table of cases, and the listing against real files in a
 * temporary container.
 */
#include "home/ShareInbox.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Container.h"

namespace mirvok {
namespace {

TEST(ShareInbox, Classification) {
  using K = ShareInbox::Kind;
  // The cases cover upper-case extensions, the video prefix with and without an extension, and
  // names that get no kind.
  struct Case {
    const char* file;
    std::optional<K> kind;
  } cases[] = {
      {"a.jpg", K::image},          {"a.HEIC", K::image},          {"b.dng", K::image},
      {"c.gpr", K::image},          {"clip.MOV", K::video},        {"clip.avi", K::video},
      {"shared_video_1", K::video}, {"shared_video_2.jpg", K::video}, {"notes.txt", std::nullopt},
      {"noextension", std::nullopt}, {"x.webp", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ShareInbox::classify(c.file), c.kind);
  }
}

TEST(ShareInbox, ListsTheRootFilesItTakes) {
  fnd::TemporaryContainer container;
  const auto root = fnd::Container::appGroup();
  for (const char* name : {"b.png", "a.mov", "notes.txt"}) std::ofstream(root / name) << "x";
  // A folder with an image's name shows that the extension alone is not enough to be listed.
  std::filesystem::create_directories(root / "sub.jpg");
  const auto items = ShareInbox::list(root);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  // "a.mov" was created after "b.png" but comes first, so the order is by name and not by
  // creation.
  EXPECT_EQ((*items)[0].file.filename(), "a.mov");
  EXPECT_EQ((*items)[0].kind, ShareInbox::Kind::video);
  EXPECT_EQ((*items)[1].file.filename(), "b.png");
  EXPECT_FALSE(ShareInbox::list(root / "missing"));
}

}  // namespace
}  // namespace mirvok
