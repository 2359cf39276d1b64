/*
 * Runs the analytics recorder against an embedded document database and checks what it leaves
 * behind. Most tests sign in, call the recorder, drain the main run loop and read the result back
 * through the owner connection, which the access rules do not bind. Time comes from the fixture's
 * manual clock, so stored times are compared for equality, not within a tolerance. The milestone
 * tests also capture the printed log, because a skipped write shows only there. Logged events take
 * another way out and are read from a file in the container.
 */
#include "analytics/LAnalytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Model/KivImage.h"
#include "Model/PresetParams.h"
#include "Model/TextLayer.h"
#include "analytics/AnalyticsConsole.h"
#include "analytics/testdata/BackOfficeFixture.h"
#include "platform/av/TestClips.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/URL.h"
#include "platform/services/Analytics.h"
#include "render/photo/KivEditor.h"

namespace mirvok {
namespace {

using Data = svc::DocumentData;

class LAnalyticsTest : public test::BackOfficeFixture {
 protected:
  // The recorder is shared by the whole process and not built per test; what changes between tests
  // is the database that the fixture's SetUp installs as the shared one.
  LAnalytics& analytics() { return *LAnalytics::shared(); }
  // all() and stored() drain the loop too, but only after issuing their own read, so this runs
  // first to let the recorder's writes land.
  void run() { fnd::RunLoop::main().runUntilIdle(); }
  // An empty style stands for a layer whose font was never chosen, which the font usage has to
  // skip.
  std::shared_ptr<TextLayer> layer(const std::optional<std::string>& style) {
    auto l = TextLayer::make(context());
    l->setStyleId(style);
    return l;
  }
  void addGalleryPhoto() {
    KivImage::make(context());
    context()->save();
  }
  // The clock stands still until a test advances it, so this equals the time the recorder stamped
  // a moment earlier.
  double nowSeconds() const { return fnd::Date::now().timeIntervalSince1970(); }
};

TEST_F(LAnalyticsTest, PhotoExportWritesOneFontUsageChildPerStyle) {
  const std::string uid = signIn();
  auto photo = KivImage::make(context());
  photo->setFilter("SUNNY");
  // Four layers with two distinct styles: textLayers counts all four, while the fonts found under
  // the export are just retro and serif. The layer without a style adds to the count but names no
  // font.
  for (const auto& style : {std::optional<std::string>("retro"), std::optional<std::string>("retro"),
                            std::optional<std::string>("serif"), std::optional<std::string>()})
    photo->addToTextLayers(layer(style));
  analytics().logPhotoExport(*photo, "home", *test::picture(30, 20));
  run();
  const auto logs = all("exports");
  ASSERT_EQ(logs.size(), 1u);
  const Data& log = *logs[0].data();
  EXPECT_EQ(log.at("fire_userid"), svc::FieldValue(uid));
  EXPECT_EQ(log.at("export_state"), svc::FieldValue("home"));
  EXPECT_EQ(log.at("filter"), svc::FieldValue("SUNNY"));
  // An export without a preset stores the word "None" instead of leaving the field out.
  EXPECT_EQ(log.at("kivs_added"), svc::FieldValue("None"));
  EXPECT_EQ(log.at("textLayers"), svc::FieldValue(4));
  EXPECT_EQ(log.at("imageWidth"), svc::FieldValue(30.0));
  EXPECT_EQ(log.at("created_at"), svc::FieldValue(nowSeconds()));
  std::set<std::string> fonts;
  // Font usage lies in a subcollection of the export, so its path needs the id the database gave
  // that document.
  for (const auto& child : all("exports/" + logs[0].documentID() + "/fontUsage"))
    fonts.insert(*child.data()->at("font").as<std::string>());
  EXPECT_EQ(fonts, (std::set<std::string>{"retro", "serif"}));
}

TEST_F(LAnalyticsTest, EditorExportWithoutTextLayersWritesNoFontUsageAndFallsBackToThePictureSize) {
  signIn();
  auto editor = KivEditor::make(test::picture(40, 10), {40, 10});
  // With no original size to report, the recorder has to take the picture's own 40 by 10, as the
  // width and height below confirm.
  editor->originalImageSize = {0, 0};
  analytics().logEditorExport(*editor, "edit_mode");
  run();
  const auto logs = all("exports");
  ASSERT_EQ(logs.size(), 1u);
  const Data& log = *logs[0].data();
  EXPECT_EQ(log.at("export_state"), svc::FieldValue("edit_mode"));
  EXPECT_EQ(log.at("textLayers"), svc::FieldValue(0));
  EXPECT_EQ(log.at("imageWidth"), svc::FieldValue(40.0));
  EXPECT_EQ(log.at("imageHeight"), svc::FieldValue(10.0));
  EXPECT_TRUE(all("exports/" + logs[0].documentID() + "/fontUsage").empty());
}

TEST_F(LAnalyticsTest, VideoExportReadsTheMovie) {
  signIn();
  av::test::TempDir dir;
  const std::string clip = dir.file("clip.mov");
  // 30 frames at 30 frames per second make one second, the videoDuration expected below.
  ASSERT_EQ(av::test::writeClip(clip, {.width = 64, .height = 48, .frames = 30, .fps = 30}),
            av::AssetWriter::Status::completed);
  PresetParams edit;
  // More digits than are kept: the stored value is rounded to four decimals, so 0.123456 becomes
  // 0.1235.
  edit.grainAmount = 0.123456f;
  analytics().logVideoExport(edit, "edit_mode", fnd::URL::fileURL(clip), std::string("Moody"), 0.25,
                             0.75);
  // A movie that cannot be read still gets its document, with zero for duration and width.
  analytics().logVideoExport(edit, "home", fnd::URL::fileURL(dir.file("missing.mov")),
                             std::nullopt, 0, 1);
  run();
  auto logs = all("videoExports");
  ASSERT_EQ(logs.size(), 2u);
  // The order in which the two documents come back is not relied on; the export state tells them
  // apart.
  if (*logs[0].data()->at("export_state").as<std::string>() != "edit_mode")
    std::swap(logs[0], logs[1]);
  const Data& read = *logs[0].data();
  EXPECT_EQ(read.at("videoWidth"), svc::FieldValue(64.0));
  EXPECT_EQ(read.at("videoHeight"), svc::FieldValue(48.0));
  EXPECT_EQ(read.at("videoDuration"), svc::FieldValue(1.0));
  EXPECT_EQ(read.at("grainAmount"), svc::FieldValue(0.1235));
  EXPECT_EQ(read.at("kivs_added"), svc::FieldValue("Moody"));
  // End minus start: 0.75 - 0.25 = 0.5.
  EXPECT_EQ(read.at("trimDuration"), svc::FieldValue(0.5));
  const Data& unreadable = *logs[1].data();
  EXPECT_EQ(unreadable.at("videoDuration"), svc::FieldValue(0));
  EXPECT_EQ(unreadable.at("videoWidth"), svc::FieldValue(0.0));
  EXPECT_EQ(unreadable.at("kivs_added"), svc::FieldValue("None"));
}

TEST_F(LAnalyticsTest, WritesBeforeSignInWaitForTheSignedInUser) {
  analytics().logFeatureRequest("Dark mode", std::string());
  analytics().logFeatureRequest("Curves", std::string("me@example.com"));
  run();
  EXPECT_TRUE(all("feature_request").empty());  // no document under an id of its own

  const std::string uid = signIn();
  // The id is stored first and the recorder told second, the same order the app delegate follows
  // after its sign-in.
  analytics().userDidSignIn();
  run();
  const auto requests = all("feature_request");
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.data()->at("fire_userid"), svc::FieldValue(uid));
    // Requests are recognised by their text, not their position. The empty address given with
    // "Dark mode" must leave no email field at all, hence the count of 0.
    const bool curves = r.data()->at("request") == svc::FieldValue("Curves");
    EXPECT_EQ(r.data()->count("email"), curves ? 1u : 0u);
  }
}

// The milestones, one installation state per row.
TEST_F(LAnalyticsTest, FirstOpenOnAFreshInstallationCreatesTheUserDocument) {
  const std::string uid = signIn();
  fnd::LogCapture log;
  analytics().logFirstOpen();
  run();
  EXPECT_TRUE(log.contains(console::kUserDocumentMissing));
  EXPECT_TRUE(log.contains(console::kFirstOpenCreated));
  const auto doc = stored("users/" + uid);
  ASSERT_TRUE(doc);
  EXPECT_EQ(*doc, (Data{{"first_open", nowSeconds()},
                        {"fire_userid", uid},
                        {"app_version", *fnd::Bundle::main().shortVersion()}}));
  // Asks for the object, not the boolean, because a missing flag and a stored false would both
  // read as false.
  EXPECT_FALSE(fnd::UserDefaults::standard()->object("dontTrack"));

  // A second start finds it and writes nothing.
  clock_->advance(60);
  // Cleared so that the exact comparison below sees only what the second start prints.
  log.clear();
  analytics().logFirstOpen();
  run();
  // The line ends with the stored time, not the current one, which is 60 seconds later by now.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{std::string(console::kFirstOpenExists) +
                                                   fnd::description(*doc->at("first_open")
                                                                         .as<double>())}));
  EXPECT_EQ(stored("users/" + uid), doc);
}

TEST_F(LAnalyticsTest, APhotoInTheGalleryBeforeTheFirstOpenStopsItForGood) {
  const std::string uid = signIn();
  put("users/" + uid, {{"app_version", "0.9"}});  // a document without "first_open"
  addGalleryPhoto();
  analytics().logFirstOpen();
  run();
  // The photo set this flag and the flag outlives it, so deleting the photo below does not bring
  // the milestone back.
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("dontTrack"));
  EXPECT_EQ(stored("users/" + uid), (Data{{"app_version", "0.9"}}));

  // Even with the gallery emptied, this installation never writes it.
  for (const auto& photo : context()->fetch(KivImage::fetchRequest())) context()->deleteObject(photo);
  context()->save();
  analytics().logFirstOpen();
  run();
  EXPECT_EQ(stored("users/" + uid), (Data{{"app_version", "0.9"}}));
}

TEST_F(LAnalyticsTest, LaterMilestonesNeverCreateTheDocumentAndKeepTheirFirstTime) {
  const std::string uid = signIn();
  // There is no user document yet, and this milestone may only add to an existing one.
  analytics().logFirstPicAdded();
  run();
  EXPECT_FALSE(stored("users/" + uid));

  // "export" is already there and must stay at 20.0, while the two missing milestones are filled
  // in with the current time.
  put("users/" + uid, {{"first_open", 10.0}, {"export", 20.0}});
  fnd::LogCapture log;
  analytics().logFirstPicAdded();
  analytics().logFirstSave();
  analytics().logFirstExport();
  run();
  EXPECT_TRUE(log.contains(console::kFirstPicSaved));
  EXPECT_TRUE(log.contains(console::kFirstSaveSaved));
  EXPECT_TRUE(log.contains(std::string(console::kFirstExportExists) + "20.0"));
  EXPECT_EQ(stored("users/" + uid), (Data{{"first_open", 10.0},
                                          {"export", 20.0},
                                          {"pic_added", nowSeconds()},
                                          {"save_mirvok", nowSeconds()}}));
}

TEST_F(LAnalyticsTest, AFailedReadIsPrintedAndNothingIsWritten) {
  const std::string uid = signIn();
  put("users/" + uid, {{"first_open", 10.0}});
  // The failure is injected into the app's connection after the document was seeded through the
  // owner's, so only the recorder's read meets it.
  db_->injectFailure("users", svc::DocumentErrorCode::unavailable);
  fnd::LogCapture log;
  analytics().logFirstExport();
  run();
  db_->clearInjectedFailures();
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind with position 0 is a prefix test: the mark is fixed, the error text after it is not.
  EXPECT_EQ(log.lines()[0].rfind(console::kErrorFetchingDocumentMark, 0), 0u);
  EXPECT_EQ(stored("users/" + uid), (Data{{"first_open", 10.0}}));
}

TEST_F(LAnalyticsTest, EventsReachTheLoggerWithTheirParameters) {
  // Collection is a process-wide switch, so it is on only around these three events and off again
  // before any check can end the test.
  svc::Analytics::setAnalyticsCollectionEnabled(true);
  analytics().logRatingApplied(4);
  analytics().logPresetApplied("Faded", "Catalog");
  analytics().logEvent("picAddedToMirvok");
  svc::Analytics::setAnalyticsCollectionEnabled(false);
  std::ifstream in(fnd::Container::logs() / "analytics.jsonl");
  std::vector<fnd::Json> lines;
  // The file holds one JSON object per line, in the order of the calls.
  for (std::string line; std::getline(in, line);) lines.push_back(fnd::parseJSON(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "kivApplied");
  EXPECT_EQ(lines[0]["parameters"]["starRating"], 4);
  // The preset's name is logged in capitals: "Faded" arrives as "FADED".
  EXPECT_EQ(lines[1]["parameters"]["preset"], "FADED");
  EXPECT_EQ(lines[2]["event"], "picAddedToMirvok");
  EXPECT_TRUE(lines[2]["parameters"].empty());
}

}  // namespace
}  // namespace mirvok
