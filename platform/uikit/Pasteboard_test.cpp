/*
 * Checks that a file handed to the pasteboard lives only as long as its item. One board goes
 * through a replacement and then an expiry on a manual clock, with no system clipboard installed.
 */
#include "platform/uikit/Pasteboard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

TEST(PasteboardFileItems, TheFileGoesWithItsItem) {
  fnd::TemporaryContainer container;
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  Pasteboard board;
  const fs::path first = fnd::Container::tmp() / "a.bin";
  const fs::path second = fnd::Container::tmp() / "b.bin";
  fnd::writeAtomically(first, std::string("a"));
  fnd::writeAtomically(second, std::string("b"));

  PasteboardOptions expiring;
  // Ten seconds from now on the manual clock, and the replacement below gets the same date.
  expiring.expirationDate = fnd::Clock::wallSeconds() + 10;
  board.setFileItem("public.movie", first, expiring);
  EXPECT_EQ(board.fileItem("public.movie"), first);
  EXPECT_FALSE(board.fileItem("public.image"));
  ASSERT_EQ(board.items().size(), 1u);
  EXPECT_TRUE(board.items()[0].at("public.movie").starts_with("file://"));

  // Replaced: the first file is deleted.
  board.setFileItem("public.movie", second, expiring);
  EXPECT_FALSE(fs::exists(first));
  // Expired: the item and its file are gone.
  clock->advance(10);
  // Expiry is noticed on reading: this call deletes the second file, so the check for the file has
  // to come after it. Advancing exactly 10 is enough, because an item is gone as soon as its date
  // is reached.
  EXPECT_FALSE(board.fileItem("public.movie"));
  EXPECT_FALSE(fs::exists(second));
}

}  // namespace
}  // namespace ui
