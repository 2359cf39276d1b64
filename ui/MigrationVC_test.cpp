/*
 * Drives the migration screen from the gallery's segue to the return after the continue button,
 * once with a successful run and once with every batch failing. The fixture fills the store with
 * photos that still carry their bytes in the record. Time moves in two ways: driver.advance()
 * carries presentations and dismissals through, and the main run loop is pumped until the continue
 * button appears. The gallery records the calls it receives, which the tests read at the end.
 */
#include "ui/MigrationVC.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include "Model/KivImage.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// Stands for the gallery: performs "migrateSegue" and records what the screen asks of it.
class Gallery : public ui::ViewController, public MigrationHost {
 public:
  static std::shared_ptr<Gallery> make() {
    auto g = std::shared_ptr<Gallery>(new Gallery());
    g->registerSegue("migrateSegue", SegueKind::present, [] {
      return ui::Storyboard::instantiate(MigrationVC::kStoryboard, MigrationVC::kIdentifier);
    });
    return g;
  }
  // Runs before the presentation, which is when homeVC has to be set; without it the continue tap
  // would only dismiss.
  void prepareForSegue(const Segue& segue) override {
    if (auto migration = std::dynamic_pointer_cast<MigrationVC>(segue.destination))
      migration->homeVC = std::static_pointer_cast<Gallery>(shared_from_this());
  }
  void showFirstPage(std::vector<std::shared_ptr<KivImage>> images) override {
    shown = images.size();
    calls.push_back("showFirstPage");
  }
  void updateEmptyState() override { calls.push_back("updateEmptyState"); }
  size_t shown = 0;
  std::vector<std::string> calls;
};

class MigrationVCTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    test::StoreFixture::SetUp();
    test::loadBundleOnce();
    MigrationVC::registerScene();
    // The application object is shared by the process, so an idle timer left disabled by one test
    // would reach the next.
    ui::Application::shared().reset();
  }
  void addLegacyPhotos(int count) {
    const auto bytes = test::jpegBytes(16, 12);
    for (int i = 0; i < count; ++i) {
      auto image = KivImage::make(context());
      // Distinct dates give the photos a definite order.
      image->setCreated_at(fnd::Date(1000 + i));
      image->setOriginalImage(fnd::Data(bytes.begin(), bytes.end()));
    }
    context()->save();
  }
  std::string counterText(ui::Driver& driver) {
    return std::static_pointer_cast<ui::Label>(driver.require("migrationCounter"))->text();
  }
};

TEST_F(MigrationVCTest, CountsTwelvePhotosThenReturnsToTheGallery) {
  addLegacyPhotos(12);
  auto gallery = Gallery::make();
  ui::Driver driver(gallery);
  gallery->performSegue("migrateSegue");
  // Everything the screen shows before the migration has moved on.
  auto migration = std::dynamic_pointer_cast<MigrationVC>(gallery->presentedViewController());
  ASSERT_TRUE(migration);
  EXPECT_EQ(migration->totalCount, 12);
  EXPECT_EQ(counterText(driver), "0 / 12 photos");
  EXPECT_EQ(std::static_pointer_cast<ui::Label>(driver.require("migrationDescription"))->text(),
            "Optimizing gallery. Do not close.");
  test::expectAsset(migration->counterLabel.lock()->textColor(), "ColorMuted");
  // The button exists already but is hidden, and the driver does not find hidden views.
  EXPECT_FALSE(driver.find("migrationContinueButton"));

  driver.advance(1);  // the presentation ends: the migration starts
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled);
  // Seeded with the text on screen so the predicate can compare with back() from its first call;
  // it then adds a text only when it differs.
  std::vector<std::string> texts{counterText(driver)};
  const bool done = fnd::RunLoop::main().runUntil(
      [&] {
        // The test holds the controller, which holds the view tree, so the weak outlets can be
        // locked without a check.
        const std::string t = migration->counterLabel.lock()->text();
        if (t != texts.back()) texts.push_back(t);
        return !migration->continueBtn.lock()->isHidden();
      },
      fnd::test::kWaitBound);
  ASSERT_TRUE(done);
  // Progress arrives after every five photos, and the remainder of two brings the counter to 12.
  EXPECT_EQ(texts, (std::vector<std::string>{"0 / 12 photos", "5 / 12 photos", "10 / 12 photos",
                                             "12 / 12 photos"}));
  EXPECT_TRUE(driver.find("migrationContinueButton"));
  EXPECT_TRUE(driver.find("migrationDoneImage"));
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("migrateImagesToDisk"));
  // Completion does not touch the idle timer; it is released when the screen disappears.
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled);

  driver.tap("migrationContinueButton");
  driver.advance(1);
  EXPECT_EQ(gallery->calls, (std::vector<std::string>{"showFirstPage", "updateEmptyState"}));
  EXPECT_EQ(gallery->shown, 12u);
  EXPECT_FALSE(gallery->presentedViewController());
  EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled);
  // A migrated photo no longer carries its bytes in the record.
  for (const auto& image : KivImageCore::fetchAllImages()) EXPECT_FALSE(image->originalImage());
}

TEST_F(MigrationVCTest, AnUnfinishedMigrationStillLeadsBackAndRunsAgainLater) {
  addLegacyPhotos(3);
  // Documents cannot hold folders while it is a file: every batch fails.
  const auto documents = KivImageCore::documentsDirectory();
  std::filesystem::remove_all(documents);
  fnd::writeAtomically(documents, std::string_view("in the way"));
  auto gallery = Gallery::make();
  ui::Driver driver(gallery);
  gallery->performSegue("migrateSegue");
  auto migration = std::dynamic_pointer_cast<MigrationVC>(gallery->presentedViewController());
  ASSERT_TRUE(migration);
  driver.advance(1);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] { return !migration->continueBtn.lock()->isHidden(); }, fnd::test::kWaitBound));
  EXPECT_FALSE(driver.find("migrationDoneImage"));
  EXPECT_NE(migration->descLabel.lock()->text().find("tried again"), std::string::npos);
  // The flag stays unset after a failed run, unlike in the test above.
  EXPECT_FALSE(fnd::UserDefaults::standard()->boolean("migrateImagesToDisk"));
  driver.tap("migrationContinueButton");
  driver.advance(1);
  // The gallery is refreshed after a failed run too, by the same two calls.
  EXPECT_EQ(gallery->calls.size(), 2u);
}

}  // namespace
}  // namespace mirvok
