/*
 * Tests marking, listing and unmarking of favourite looks against the fixture's store. A manual
 * clock gives each mark a date the test controls, and a recording analytics object shows which
 * marks were reported.
 */
#include "Model/KivFavoriteCore.h"

#include <gtest/gtest.h>

#include "Model/KivFavorite.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Clock.h"

namespace mirvok {
namespace {

class Recorder : public StoreAnalytics {
 public:
  void logEvent(const std::string&) override {}
  void logPresetSaved(const PresetParams&) override {}
  void logFilterFavorite(const std::string& id) override { favorites.push_back(id); }
  std::vector<std::string> favorites;
};

class KivFavoriteCoreTest : public test::StoreFixture {
 protected:
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  // Must stay below clock_: members are initialised in declaration order and this one takes the
  // clock.
  fnd::ScopedClock scopedClock_{clock_};
};

TEST_F(KivFavoriteCoreTest, NoFavouritesAtFirst) {
  EXPECT_TRUE(KivFavoriteCore::favoriteFilterIds().empty());
  EXPECT_FALSE(KivFavoriteCore::isFavorite("FLM01"));
  // Unmarking an unknown look returns early and must leave nothing pending in the context.
  KivFavoriteCore::deleteFavorite("FLM01");
  EXPECT_FALSE(context()->hasChanges());
}

// The second FLM01, at step 2, is ignored, so that look keeps its date from step 0 and is listed
// last, after CFLM05 (step 3) and BW03 (step 1).
TEST_F(KivFavoriteCoreTest, MarkedLooksAreListedNewestFirstOnceEach) {
  auto recorder = std::make_shared<Recorder>();
  StoreEnvironment::install(container_, recorder);
  for (const char* look : {"FLM01", "BW03", "FLM01", "CFLM05"}) {
    KivFavoriteCore::saveFavorite(look);
    clock_->advance(1);
  }
  openStore();
  EXPECT_EQ(KivFavoriteCore::favoriteFilterIds(),
            (std::vector<std::string>{"CFLM05", "BW03", "FLM01"}));
  EXPECT_EQ(context()->count(KivFavorite::fetchRequest()), 3u);
  EXPECT_EQ(recorder->favorites, (std::vector<std::string>{"FLM01", "BW03", "CFLM05"}));
  EXPECT_TRUE(KivFavoriteCore::isFavorite("BW03"));
  // "BW0" is only the start of a stored code; the match must be on the whole code.
  EXPECT_FALSE(KivFavoriteCore::isFavorite("BW0"));
}

TEST_F(KivFavoriteCoreTest, UnmarkingRemovesTheLookEvenWhenStoredTwice) {
  // Two records of one look, as an older version could store them.
  for (int i = 0; i < 2; ++i) {
    // Rows are made directly because saveFavorite would refuse the second one.
    auto f = KivFavorite::make(context());
    f->setFilterId("VI02");
    f->setCreated_at(fnd::Date::now());
  }
  context()->save();
  KivFavoriteCore::deleteFavorite("VI02");
  EXPECT_FALSE(KivFavoriteCore::isFavorite("VI02"));
  EXPECT_TRUE(KivFavoriteCore::favoriteFilterIds().empty());
}

TEST_F(KivFavoriteCoreTest, AFailedSaveLeavesNoFavourite) {
  poisonNextSave();
  KivFavoriteCore::saveFavorite("NOE01");
  EXPECT_FALSE(context()->hasChanges());
  EXPECT_FALSE(KivFavoriteCore::isFavorite("NOE01"));
}

}  // namespace
}  // namespace mirvok
