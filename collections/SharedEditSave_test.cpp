// The incoming shared edit saved through the save-to-collection sheet, with the real sheet and
// store.

#include <gtest/gtest.h>

#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/MirvokVideoPresetCore.h"
#include "collections/testdata/ScreenFixture.h"
#include "export/SharedEditVC.h"
#include "platform/uikit/Label.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// Drives the shared-edit sheet and the collection sheet on top of it through the headless window.
// A test must call start() before saveFromLink, because root_ and driver_ are created there.
class SharedEditSaveTest : public test::ScreenFixture {
 protected:
  // The base fixture goes first, since it makes and installs the store the sheets save to. The
  // scene is registered before any test asks the storyboard for it.
  void SetUp() override {
    test::ScreenFixture::SetUp();
    test::loadBundleOnce();
    SharedEditVC::registerScene();
  }

  // The shared-edit sheet over the app's screen, then its save button tapped and the
  // collection sheet waited for.
  std::shared_ptr<SharedEditVC> saveFromLink(const SharedEditParameters& parameters) {
    auto& d = *driver_;
    auto sheet = std::static_pointer_cast<SharedEditVC>(
        ui::Storyboard::instantiate("Main", SharedEditVC::kIdentifier));
    // Set before presenting, so the sheet has the link's values by the time it comes on screen.
    sheet->parameters = parameters;
    root_->present(sheet, false);
    d.runUntilIdle();
    d.tap("sharedEditSave");
    // The collection sheet comes up only after this delay, so the clock has to be moved past it
    // before a test can look for its button.
    d.advance(EditsHost::kSaveSheetPrewarm);
    d.runUntilIdle();
    return sheet;
  }
  // The toast over the window (its model alpha is already that of its fade's end).
  std::string toastText() {
    for (const auto& v : driver_->window().subviews())
      if (v->accessibilityIdentifier() == "toast" && !v->subviews().empty())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v->subviews().front()))
          return label->text();
    // No toast gives an empty string, which fails a comparison with the expected message instead
    // of crashing.
    return {};
  }
  // Asks the model classes directly, so the count does not depend on the lists SavedEditsStore
  // caches.
  size_t linkEdits(bool video) {
    return video ? MirvokVideoPresetCore::fetchLinkPresets().size()
                 : KivPresetCore::fetchLinkPresets().size();
  }
};

// One link per media, both named "Linked"; `video` picks the model class and media to check.
const struct {
  SharedEditParameters parameters;
  bool video;
} kLinks[] = {{{{"prn", "Linked"}, {"br", "0.4"}}, false},
              {{{"mt", "v"}, {"prn", "Linked"}, {"frs", "3"}}, true}};

TEST_F(SharedEditSaveTest, SavingInTheCollectionSheetStoresTheLinkEditAndEndsTheSheet) {
  start();
  // Both links share one store. The counts are per media, so the video pass still starts at 0
  // after the photo was saved.
  for (const auto& link : kLinks) {
    SCOPED_TRACE(link.video ? "video" : "photo");
    auto sheet = saveFromLink(link.parameters);
    ASSERT_TRUE(driver_->find("saveSheet.button"));
    EXPECT_EQ(linkEdits(link.video), 0u);
    driver_->tap("saveSheet.button");
    // Steps in hundredths, up to 2 in total, and stops once the root presents nothing, which means
    // that the shared-edit sheet has gone as well.
    for (int i = 0; i < 200 && root_->presentedViewController(); ++i) driver_->advance(0.01);
    EXPECT_FALSE(root_->presentedViewController());
    EXPECT_EQ(linkEdits(link.video), 1u);
    EXPECT_EQ(store_->allSavedCount(link.video ? EditMedia::video : EditMedia::photo), 1);
    if (link.video)
      EXPECT_EQ(MirvokVideoPresetCore::fetchLinkPresets().front()->presetName(), "Linked");
    else
      EXPECT_EQ(KivPresetCore::fetchLinkPresets().front()->presetName(), "Linked");
  }
}

TEST_F(SharedEditSaveTest, AnEditTheStoreRefusesSaysCouldntSaveAndKeepsTheSharedEdit) {
  start();
  for (const auto& link : kLinks) {
    SCOPED_TRACE(link.video ? "video" : "photo");
    auto sheet = saveFromLink(link.parameters);
    ASSERT_TRUE(driver_->find("saveSheet.button"));
    // Armed after the sheets are up and right before the tap, so that the failure falls on this
    // save.
    poisonNextSave();
    driver_->tap("saveSheet.button");
    // Waits on the shared-edit sheet and not on the root: here only the collection sheet may
    // close.
    for (int i = 0; i < 200 && sheet->presentedViewController(); ++i) driver_->advance(0.01);
    EXPECT_FALSE(sheet->presentedViewController());
    EXPECT_EQ(root_->presentedViewController(), sheet);
    EXPECT_EQ(toastText(), "Couldn't save");
    EXPECT_EQ(linkEdits(link.video), 0u);
    EXPECT_EQ(store_->allSavedCount(link.video ? EditMedia::video : EditMedia::photo), 0);
    driver_->advance(2);  // the toast
    // The root must be free again before the next pass presents its own sheet.
    sheet->dismiss(false);
    driver_->runUntilIdle();
  }
}

TEST_F(SharedEditSaveTest, ClosingTheCollectionSheetLeavesTheSharedEditOpen) {
  start();
  for (const auto& link : kLinks) {
    SCOPED_TRACE(link.video ? "video" : "photo");
    auto sheet = saveFromLink(link.parameters);
    auto collectionSheet = sheet->presentedViewController();
    ASSERT_TRUE(collectionSheet);
    // Closes the sheet without touching its save button, so neither a stored edit nor the end of
    // the shared-edit sheet may follow.
    collectionSheet->dismiss(false);  // swiped away
    driver_->advance(1);
    EXPECT_EQ(root_->presentedViewController(), sheet);
    EXPECT_FALSE(sheet->presentedViewController());
    EXPECT_EQ(linkEdits(link.video), 0u);
    sheet->dismiss(false);
    driver_->runUntilIdle();
  }
}

}  // namespace
}  // namespace mirvok
