#include "export/ShareEditVC.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Model/ShareLinkCodec.h"
#include "export/ShareCard.h"
#include "export/ShortLinkService.h"
#include "export/testdata/ExportScreens.h"
#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Pasteboard.h"
#include "render/photo/LAdjustments.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// The container is declared first and so destroyed last, after the database and the sign-in that
// keep their files in it.
class ShareEditVCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::loadBundleOnce();
    ShareEditVC::registerScene();
    // The loop runs until idle so that the anonymous sign-in can finish before the database that
    // takes this sign-in is opened.
    auth_ = svc::Auth::make(container_.root() / "user.json");
    auth_->signInAnonymously([](const auto&, const auto&) {});
    fnd::RunLoop::main().runUntilIdle();
    // The access rules are read from the resources in the source tree, so a change to that file
    // can change what these tests see.
    db_ = svc::DocumentDatabase::open(
        {(container_.root() / "links.sqlite").string(), auth_,
         std::make_shared<const svc::AccessRules>(svc::AccessRules::load(
             std::string(MIRVOK_SOURCE_DIR) + "/resources/services/access-rules.json")),
         false});
    editorScreen_ = test::EditorDouble::make();
    // The tests look for these values again. 0.25 has an exact binary form, so it can be compared
    // with == and found in a link as "br=0.25". The scale is there to show that the sheet leaves
    // the live editor as it was.
    editorScreen_->editor->selectedFilter = "BW02";
    editorScreen_->editor->adjustments->brightness = 0.25f;
    editorScreen_->editor->adjustments->scale = 0.25;
    driver_ = std::make_unique<ui::Driver>(editorScreen_);
  }
  void TearDown() override { driver_.reset(); }

  // Runs `configure` after the defaults and before presenting, because the sheet needs its source
  // when it loads. The editor screen stays set as the parent even when a test adds another source.
  std::shared_ptr<ShareEditVC> open(std::function<void(ShareEditVC&)> configure = {}) {
    auto sheet = std::static_pointer_cast<ShareEditVC>(
        ui::Storyboard::instantiate("Main", ShareEditVC::kIdentifier));
    sheet->parentVC = editorScreen_;
    sheet->shortLinks = ShortLinkService::make(db_);
    sheet->presetName = "Shared";
    if (configure) configure(*sheet);
    editorScreen_->present(sheet, false);
    driver_->runUntilIdle();
    return sheet;
  }

  // Reads the title from the button on screen, so it also fails when the button cannot be found.
  std::string buttonTitle() {
    return std::static_pointer_cast<ui::Button>(driver_->require("shareEditCreateLink"))
        ->title(ui::controlState::normal)
        .value_or("");
  }

  // Taps the button and answers the share sheet: the text it was given.
  std::string createLink(ShareEditVC& sheet, bool complete) {
    driver_->tap("shareEditCreateLink");
    driver_->runUntilIdle();
    auto activity = std::dynamic_pointer_cast<ui::ActivityViewController>(
        sheet.presentedViewController());
    EXPECT_TRUE(activity);
    if (!activity) return "";
    // The text is read before the answer, since finishing takes the share sheet away. A true
    // `complete` answers as the "copy" activity; false answers with no activity, like a closed
    // sheet.
    const std::string shared = activity->activityItems().at(0);
    activity->finish(complete ? std::optional<std::string>("copy") : std::nullopt, complete);
    driver_->advance(1);  // the dismissals
    return shared;
  }

  fnd::TemporaryContainer container_;
  std::shared_ptr<svc::Auth> auth_;
  std::shared_ptr<svc::DocumentDatabase> db_;
  std::shared_ptr<test::EditorDouble> editorScreen_;
  std::unique_ptr<ui::Driver> driver_;
};

// The last inequality compares the two adjustments objects, not their values: brightness is equal
// in both, yet the sheet must hold its own object.
TEST_F(ShareEditVCTest, CardRendersFromACopyAtTheFallbackSize) {
  auto sheet = open();
  ASSERT_TRUE(sheet->editor);
  ASSERT_TRUE(sheet->editor->previewImage);
  EXPECT_EQ(sheet->editor->previewImage->size().width, 320);
  EXPECT_EQ(sheet->editor->selectedFilter, "BW02");
  EXPECT_EQ(sheet->editor->adjustments->brightness, 0.25f);
  EXPECT_NE(sheet->editor->adjustments, editorScreen_->editor->adjustments);
  EXPECT_EQ(editorScreen_->editor->adjustments->scale, 0.25);  // the live editor is untouched
  EXPECT_FALSE(sheet->edits.empty());
}

// The first share is left incomplete so that the sheet stays open for a second tap, which must
// give the same link.
TEST_F(ShareEditVCTest, ShortLinkCopiedSharedAndTheSameTwice) {
  auto sheet = open();
  const std::string first = createLink(*sheet, false);
  EXPECT_EQ(first.rfind("https://mirvok.app/l/", 0), 0u) << first;
  EXPECT_EQ(ui::Pasteboard::general().string(), first);
  EXPECT_EQ(buttonTitle(), "CREATE MIRVOK LINK");
  EXPECT_EQ(createLink(*sheet, true), first);
  EXPECT_FALSE(editorScreen_->presentedViewController());  // a completed share closes the sheet

  // The code resolves to the edit under its name.
  SharedEditParameters resolved;
  // The code is the last six characters of the link. A new service on the same database resolves
  // it, so the answer comes from what was stored and not from the sheet's own service.
  ShortLinkService::make(db_)->resolve(first.substr(first.size() - 6),
                                       [&](auto parameters, auto) { resolved = *parameters; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(resolved.at("fid"), "BW02");
  EXPECT_EQ(resolved.at("br"), "0.25");
  EXPECT_EQ(resolved.at("prn"), "Shared");
}

// The share sheet itself: it says the link is already copied; a copy from it records the share
// and closes the screen, a close leaves the screen open and records nothing.
TEST_F(ShareEditVCTest, TheShareSheetSaysTheLinkIsCopiedAndItsAnswerRunsTheAfterShareSteps) {
  // Counts the share events by adding each line's comparison as 0 or 1. A log that does not exist
  // yet gives no lines and so 0.
  const auto shares = [] {
    std::ifstream in(fnd::Container::logs() / "analytics.jsonl");
    int n = 0;
    for (std::string line; std::getline(in, line);)
      n += fnd::parseJSON(line)["event"] == "mirvokLinkShared";
    return n;
  };
  svc::Analytics::setAnalyticsCollectionEnabled(true);
  // The close pass must come first: the log keeps growing, so the count is 0 after the close and 1
  // after the copy. In the other order the close pass would still find the copy's event.
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "close");
    auto sheet = open();
    driver_->tap("shareEditCreateLink");
    driver_->advance(1);
    auto status = std::dynamic_pointer_cast<ui::Label>(driver_->require("activity.status"));
    EXPECT_EQ(status->text(), "The link is on the clipboard.");
    driver_->tap(copy ? "activity.copy" : "activity.close");
    driver_->advance(2);
    EXPECT_EQ(shares(), copy ? 1 : 0);
    EXPECT_EQ(editorScreen_->presentedViewController() == sheet, !copy);
    // A closed share leaves the sheet up, so it is dismissed here to free the editor screen for
    // the next pass.
    if (!copy) sheet->dismiss(false);
    driver_->advance(1);
  }
  svc::Analytics::setAnalyticsCollectionEnabled(false);
}

// With the collection failing, the long link takes the short link's place both in the share sheet
// and on the clipboard, and the button gets its title back and works again.
TEST_F(ShareEditVCTest, NetworkDownSharesTheLongLink) {
  db_->injectFailure("shortLinks", svc::DocumentErrorCode::unavailable);
  auto sheet = open();
  const std::string shared = createLink(*sheet, false);
  EXPECT_EQ(shared.rfind("https://mirvok.app/e/?fid=BW02&fi=1.0&br=0.25", 0), 0u) << shared;
  EXPECT_EQ(ui::Pasteboard::general().string(), shared);
  EXPECT_EQ(buttonTitle(), "CREATE MIRVOK LINK");
  EXPECT_TRUE(std::static_pointer_cast<ui::Button>(driver_->require("shareEditCreateLink"))->isEnabled());
}

// The empty name is checked in the stored document: it must exist but have no "n" field, which the
// ASSERT before it tells apart from a document that was not found.
TEST_F(ShareEditVCTest, RenameUpperCasesAndAnEmptyNameIsSentEmpty) {
  auto sheet = open();
  sheet->rename("my look");
  EXPECT_EQ(sheet->presetName, "MY LOOK");
  EXPECT_EQ(std::static_pointer_cast<ui::Label>(driver_->require("shareEditName"))->text(),
            "MY LOOK");
  EXPECT_NE(linkQueryOf(sheet->buildShareLink()).find("prn=MY%20LOOK"), std::string::npos);
  sheet->rename("");
  const std::string shared = createLink(*sheet, false);
  std::optional<svc::DocumentData> stored;
  db_->document("shortLinks/" + shared.substr(shared.size() - 6))
      .getDocument([&](const auto& snapshot, const auto&) { stored = snapshot->data(); });
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->count("n"));
}

// The capitals are checked in the field before Save is chosen, so they come from typing and not
// from rename(). The name put in at the start keeps its case, "Shared".
TEST_F(ShareEditVCTest, TheNameFieldClearsAndTypesCapitals) {
  auto sheet = open();
  driver_->tap("shareEditName");
  driver_->advance(1);
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  auto field = alert->textFields().at(0);
  EXPECT_EQ(field->text(), "Shared");
  auto clear = driver_->findByLabel(ui::TextField::kClearButtonLabel);
  ASSERT_TRUE(clear);
  driver_->tap(driver_->centerOf(*clear));
  EXPECT_EQ(field->text(), "");
  driver_->type("my look");
  EXPECT_EQ(field->text(), "MY LOOK");
  EXPECT_TRUE(driver_->chooseAlertAction("Save"));
  EXPECT_EQ(sheet->presetName, "MY LOOK");
  EXPECT_EQ(std::static_pointer_cast<ui::Label>(driver_->require("shareEditName"))->text(),
            "MY LOOK");
}

// The sheet, its name's alert and the share sheet over it in light and in dark; the card's
// picture is the person's photo.
TEST_F(ShareEditVCTest, TheSheetItsNameAndTheShareSheetReadInLightAndDark) {
  // The alert has to be cancelled before the link button is tapped, as the share sheet is
  // presented from the same screen.
  auto sheet = open();
  test::expectReadableInBoth(*driver_, "share-edit", {}, {"shareEditImage"});
  driver_->tap("shareEditName");
  driver_->advance(1);
  ASSERT_TRUE(driver_->alert());
  test::expectReadableInBoth(*driver_, "share-edit-name", [&] { return driver_->alert()->view(); });
  ASSERT_TRUE(driver_->chooseAlertAction("Cancel"));
  driver_->tap("shareEditCreateLink");
  driver_->advance(1);
  ASSERT_TRUE(driver_->find("activity.status"));
  test::expectReadableInBoth(*driver_, "share-edit-share-sheet");
  driver_->tap("activity.close");
  driver_->advance(1);
}

// The parent editor is set here too, so this also shows that `videoParams` wins over it. "mt=v" is
// the mark by which the receiving screen knows a video edit.
TEST_F(ShareEditVCTest, AVideoEditSharesTheVideoQuery) {
  PresetParams video;
  video.frameRateStep = 2;
  auto sheet = open([&](ShareEditVC& s) { s.videoParams = video; });
  const std::string link = sheet->buildShareLink();
  EXPECT_EQ(link, "https://mirvok.app/e/?" + video.linkQuery("Shared"));
  EXPECT_NE(link.find("mt=v"), std::string::npos);
}

// Compares the card with the photo chain's render from the same editor: if the display look were
// dropped, the two would have the same pixels.
TEST_F(ShareEditVCTest, AVideoEditsCardShowsWhatTheVideoChainDraws) {
  // An old camcorder look, drawn only by the video chain.
  PresetParams video;
  video.videoDisplayID = 7;
  video.videoDisplayIntensity = 1;
  auto sheet = open([&](ShareEditVC& s) { s.videoParams = video; });
  const auto card = sheet->cardImageView.lock();
  ASSERT_TRUE(card && card->image());
  const auto shown = card->image()->cgImage();
  const auto photo = sheet->editor->renderFullResolutionImage(true)->cgImage();
  const auto picture = shareCardPicture();
  EXPECT_EQ(shown->width(), size_t(picture->pixelWidth()));
  EXPECT_EQ(shown->height(), size_t(picture->pixelHeight()));
  // Both images are brought to one pixel format and color space first, so a difference lies in the
  // picture. Copying width * 4 bytes of each row leaves out any padding at the row's end.
  const auto bytes = [](const cg::Image& image) {
    const auto rgba = image.converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
    std::vector<uint8_t> out;
    for (size_t y = 0; y < rgba->height(); ++y)
      out.insert(out.end(), rgba->row(y), rgba->row(y) + rgba->width() * 4);
    return out;
  };
  EXPECT_NE(bytes(*shown), bytes(*photo));
}

}  // namespace
}  // namespace mirvok
