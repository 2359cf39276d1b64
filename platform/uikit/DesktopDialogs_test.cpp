/*
 * Drives the share sheet and the document picker through a Driver, as a user would: present, tap
 * by accessibility identifier or press Escape, advance time, then compare what the completion
 * handler or delegate recorded. The records are kept as whole lists, so a report made twice fails
 * as surely as a missing one. Outside parties are replaced by fakes: a spawner callback stands for
 * the desktop's opener, and a FakePortal on a PrivateBus for its file chooser. Application,
 * Pasteboard and FileChooserPortal hold state that outlasts a test, so the fixtures set or reset
 * it, and the portal's address has to be in place before a picker is presented.
 */
#include "platform/uikit/DesktopDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/TestImages.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/FileChooser.h"
#include "platform/uikit/FileChooserPortal.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/testdata/FakePortal.h"
#include "platform/foundation/testdata/PrivateBus.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

::testing::AssertionResult waitFor(const std::function<bool()>& done, std::string_view what) {
  // A portal on a private bus answers within milliseconds.
  return fnd::test::loopUntil(done, what, 20);
}

std::string labelText(Driver& d, const std::string& id) {
  auto label = std::dynamic_pointer_cast<Label>(d.find(id));
  return label ? label->text() : "<none>";
}

// --- The share sheet ---

class ShareSheetTest : public ::testing::Test {
 protected:
  // The pasteboard is shared by the tests. Text left by an earlier one could make the sheet say
  // that its items are already copied.
  void SetUp() override {
    Application::shared().reset();
    Pasteboard::general().setString("");
  }
  // The fake spawner captures the fixture, so it has to be taken out of the shared application
  // before the fixture is destroyed.
  void TearDown() override {
    Application::shared().usesDesktopOpener = false;
    Application::shared().desktopSpawner = {};
  }
  // The handler is set before the sheet is presented, so that no report can be missed. The half
  // second lets the animated presentation finish before a test taps anything.
  std::shared_ptr<ActivityViewController> present(std::vector<std::string> items) {
    auto sheet = ActivityViewController::make(std::move(items));
    sheet->completionWithItemsHandler = [this](std::optional<std::string> type, bool completed) {
      reports.push_back({type, completed});
    };
    root->present(sheet, true);
    driver.advance(0.5);
    return sheet;
  }
  // The desktop's opener, faked: what it was asked to start.
  void fakeOpener(bool starts) {
    // The value of starts is what the application hears back about the launch: true stands for a
    // program that started, false for one that did not.
    Application::shared().usesDesktopOpener = true;
    Application::shared().desktopSpawner = [this, starts](const std::vector<std::string>& argv) {
      spawned.push_back(argv);
      return starts;
    };
  }

  // The defaulted comparison lets a test compare the whole list of reports at once, and so their
  // number and order too.
  struct Report {
    std::optional<std::string> type;
    bool completed;
    bool operator==(const Report&) const = default;
  };
  // Before the window: a sheet still shown when the test ends reports as the window goes.
  std::vector<Report> reports;
  std::vector<std::vector<std::string>> spawned;
  // The driver is built from root, so root has to be declared before it. Members are destroyed in
  // reverse, so the driver goes first, while the lists above still exist to take a late report.
  std::shared_ptr<ViewController> root = ViewController::make();
  Driver driver{root};
};

// The space in the second item is deliberate: it has to be escaped in the mail body, and it keeps
// the item from counting as a web link.
const std::vector<std::string> kAppItems = {"I think you will like this app.",
                                            "https://example.com/app/id 42"};
// A lone link: there is no plain text to serve as a mail subject.
const std::vector<std::string> kLinkItems = {"https://mirvok.app/l/Ab3"};

TEST_F(ShareSheetTest, ShowsItsItemsAndCopyPutsThemOnTheClipboardConfirmedThenReports) {
  auto sheet = present({"I think you will like this app.", "https://example.com/app"});
  EXPECT_EQ(labelText(driver, "activity.item.0"), "I think you will like this app.");
  EXPECT_EQ(labelText(driver, "activity.item.1"), "https://example.com/app");
  ASSERT_TRUE(driver.find("activity.open"));
  EXPECT_EQ(labelText(driver, "activity.status"), "");

  driver.tap("activity.copy");
  EXPECT_EQ(Pasteboard::general().string(),
            "I think you will like this app.\nhttps://example.com/app");
  EXPECT_EQ(labelText(driver, "activity.status"), "Copied");
  EXPECT_TRUE(reports.empty());  // the confirmation shows first
  // Long enough for the confirmation to be shown and the sheet to leave. The report comes after
  // that.
  driver.advance(1.5);
  EXPECT_EQ(reports, (std::vector<Report>{{activityType::copyToPasteboard, true}}));
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ShareSheetTest, ALinkAlreadyOnTheClipboardIsSaidSo) {
  // For a single item the shared text is the item itself, without a line break, so the bare link
  // on the pasteboard matches it.
  Pasteboard::general().setString(kLinkItems[0]);
  present(kLinkItems);
  EXPECT_EQ(labelText(driver, "activity.status"), "The link is on the clipboard.");
}

TEST_F(ShareSheetTest, MailAndBrowserGoThroughTheDesktopsOpener) {
  struct Case {
    std::vector<std::string> items;
    std::string button, url, activity;
  };
  const std::vector<Case> cases = {
      {kAppItems, "activity.mail",
       "mailto:?subject=I%20think%20you%20will%20like%20this%20app.&body=I%20think%20you%20will%"
       "20like%20this%20app.%0D%0Ahttps%3A%2F%2Fexample.com%2Fapp%2Fid%2042",
       activityType::mail},
      {kLinkItems, "activity.mail", "mailto:?body=https%3A%2F%2Fmirvok.app%2Fl%2FAb3",
       activityType::mail},
      {kLinkItems, "activity.open", kLinkItems[0], activityType::openInBrowser},
  };
  fakeOpener(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button + " " + c.url);
    // Both lists are emptied for each case, so that the one-element comparisons below count this
    // case's launch and report alone.
    spawned.clear();
    reports.clear();
    present(c.items);
    driver.tap(c.button);
    driver.advance(1);
    // The URL is one argument of its own, passed as it stands, and the program is started exactly
    // once.
    EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}}));
    EXPECT_EQ(reports, (std::vector<Report>{{c.activity, true}}));
    EXPECT_FALSE(root->presentedViewController());
  }
  // A text with a space is no web link: nothing to open in a browser.
  present(kAppItems);
  EXPECT_FALSE(driver.find("activity.open"));
}

TEST_F(ShareSheetTest, WhenNothingOpensTheMailTheSheetStaysAndSaysSo) {
  fakeOpener(false);
  auto sheet = present(kLinkItems);
  driver.tap("activity.mail");
  // Time for a dismissal to run its course, had one been started. Without it the sheet could still
  // be found while on its way out.
  driver.advance(1);
  EXPECT_EQ(labelText(driver, "activity.status"), "No mail program took the message.");
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(root->presentedViewController(), sheet);
}

TEST_F(ShareSheetTest, ClosingReportsNothingSharedOnce) {
  // The button and Escape are separate ways into the same ending, and both must give a single
  // report of no activity, not completed.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "close button");
    reports.clear();
    present(kLinkItems);
    if (escape)
      EXPECT_TRUE(driver.escape());
    else
      driver.tap("activity.close");
    driver.advance(1);
    EXPECT_EQ(reports, (std::vector<Report>{{std::nullopt, false}}));
    EXPECT_FALSE(root->presentedViewController());
  }
}

TEST_F(ShareSheetTest, ExcludedActivitiesAreNotOffered) {
  // Built by hand because present() shows the sheet at once, and the exclusions have to be set
  // before that.
  auto sheet = ActivityViewController::make(kLinkItems);
  sheet->excludedActivityTypes = {activityType::mail, activityType::openInBrowser};
  root->present(sheet, true);
  driver.advance(0.5);
  EXPECT_TRUE(driver.find("activity.copy"));
  EXPECT_FALSE(driver.find("activity.mail"));
  EXPECT_FALSE(driver.find("activity.open"));
}

// --- The document picker ---

struct PickerDelegate : DocumentPickerDelegate {
  // One entry per call, so two calls with one file each differ from one call with two files.
  std::vector<std::vector<std::string>> picked;
  int cancelled = 0;
  void didPickDocuments(DocumentPickerViewController&, const std::vector<std::string>& p) override {
    picked.push_back(p);
  }
  void wasCancelled(DocumentPickerViewController&) override { ++cancelled; }
};

// Gives each test a fresh temporary folder with pictures, a movie, a text file and a hidden
// folder, and a picker that starts in it.
class DocumentPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/mirvok-picker-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    folder = pattern;
    fs::create_directories(folder / "Trip");
    fs::create_directories(folder / ".hidden");
    // The pictures are real encoded images, since the chooser has to decode them for thumbnails.
    // The .mp4 holds plain text: it is listed on account of its extension, and it gives no
    // thumbnail.
    writePicture(folder / "Trip" / "beach.jpg", "public.jpeg");
    writePicture(folder / "Trip" / "Dune.png", "public.png");
    std::ofstream(folder / "Trip" / "notes.txt") << "not a picture";
    std::ofstream(folder / "Trip" / "clip.mp4") << "a movie";
    writePicture(folder / "top.png", "public.png");
  }
  void TearDown() override {
    // Address and parent window are static, so a value left here would send the next test's picker
    // to a bus that is gone.
    FileChooserPortal::busAddress().reset();
    FileChooserPortal::parentWindow().clear();
    // With an error code remove_all reports a failure instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  static void writePicture(const fs::path& path, const std::string& type) {
    auto destination = cg::ImageDestination::createWithURL(path.string(), type, 1);
    ASSERT_TRUE(destination);
    destination->addImage(cg::test::gradient(24, 16));
    ASSERT_TRUE(destination->finalize());
  }
  std::shared_ptr<DocumentPickerViewController> present() {
    auto p = DocumentPickerViewController::make({"public.image", "public.movie"}, false);
    p->allowsMultipleSelection = true;
    p->directoryURL = folder.string();
    // The picker holds its delegate weakly. The fixture's shared pointer keeps it alive.
    p->delegate = delegate;
    root->present(p, true);
    driver.advance(0.5);
    return p;
  }

  // Waits for the desktop's answer, letting the dismissal it starts run its course.
  ::testing::AssertionResult waitForAnswer(const std::function<bool()>& done,
                                           std::string_view what) {
    return waitFor(
        [&] {
          // The bus answers through the run loop, which waitFor turns, while the dismissal needs
          // the driver's time. Each poll therefore moves both.
          driver.advance(0.05);
          return done();
        },
        what);
  }

  fs::path folder;
  std::shared_ptr<ViewController> root = ViewController::make();
  Driver driver{root};
  std::shared_ptr<PickerDelegate> delegate = std::make_shared<PickerDelegate>();
};

TEST_F(DocumentPickerTest, OwnChooserNavigatesSelectsTwoAndOpensThem) {
  auto picker = present();
  auto chooser = picker->ownChooser();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(labelText(driver, "fileChooser.path"), folder.string());
  // The double dot is the identifier's prefix "fileChooser.entry." followed by the name ".hidden".
  EXPECT_FALSE(driver.find("fileChooser.entry..hidden"));
  EXPECT_FALSE(std::static_pointer_cast<Control>(driver.require("fileChooser.open"))->isEnabled());

  driver.tap("fileChooser.entry.Trip");
  EXPECT_EQ(chooser->folder(), folder / "Trip");
  EXPECT_TRUE(driver.find("fileChooser.entry.clip.mp4"));
  EXPECT_FALSE(driver.find("fileChooser.entry.notes.txt"));  // neither photo nor movie
  // Both pictures get thumbnails; the movie, which is no picture, keeps its glyph.
  ASSERT_TRUE(waitFor([&] {
    driver.runUntilIdle();
    return chooser->thumbnailsShown() == 2;
  }, "two thumbnails shown"));

  // Dune.png is tapped before beach.jpg, against alphabetical order, so that the result below
  // shows that files come back in the order they were chosen.
  driver.tap("fileChooser.entry.Dune.png");
  driver.tap("fileChooser.entry.clip.mp4");
  driver.tap("fileChooser.entry.clip.mp4");  // taken back
  driver.tap("fileChooser.entry.beach.jpg");
  driver.tap("fileChooser.up");
  EXPECT_EQ(chooser->folder(), folder);
  driver.tap("fileChooser.entry.top.png");
  // Three are chosen: Dune.png and beach.jpg, kept although their folder was left, and top.png.
  // The movie was tapped twice and doesn't count.
  EXPECT_EQ(std::static_pointer_cast<Button>(driver.require("fileChooser.open"))
                ->title(controlState::normal),
            "Open (3)");
  driver.tap("fileChooser.entry.top.png");
  driver.tap("fileChooser.open");
  driver.advance(1);
  EXPECT_EQ(delegate->picked,
            (std::vector<std::vector<std::string>>{{(folder / "Trip" / "Dune.png").string(),
                                                    (folder / "Trip" / "beach.jpg").string()}}));
  EXPECT_EQ(delegate->cancelled, 0);
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(DocumentPickerTest, OwnChooserCancelledByItsButtonOrEscape) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    delegate->cancelled = 0;
    present();
    if (escape)
      EXPECT_TRUE(driver.escape());
    else
      driver.tap("fileChooser.cancel");
    driver.advance(1);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_TRUE(delegate->picked.empty());
    EXPECT_FALSE(root->presentedViewController());
  }
}

TEST_F(DocumentPickerTest, TheDesktopsChooserIsAskedAndItsFilesReported) {
  // The bus is declared before the portal that connects to it, and so outlives it.
  fnd::test::PrivateBus bus;
  testing::FakePortal portal(bus.address(),
                             {0u,
                              {"file:///home/u/My%20Photo.jpg", "https://example.com/x.jpg",
                               "file://localhost/home/u/clip.mov"}});
  // Set before present(), since the picker decides between the desktop's chooser and its own as it
  // comes up.
  FileChooserPortal::busAddress() = bus.address();
  auto picker = present();
  EXPECT_FALSE(picker->ownChooser());
  ASSERT_TRUE(waitForAnswer([&] { return !delegate->picked.empty(); }, "the files picked"));
  // Of the three URIs the https one is dropped. The other two become paths, with %20 decoded and
  // the localhost host accepted.
  EXPECT_EQ(delegate->picked, (std::vector<std::vector<std::string>>{
                                  {"/home/u/My Photo.jpg", "/home/u/clip.mov"}}));
  ASSERT_EQ(portal.asked().size(), 1u);
  const auto asked = portal.asked()[0];
  EXPECT_EQ(asked.title, "Open");
  EXPECT_TRUE(asked.multiple);
  EXPECT_EQ(asked.folder, folder.string());
  EXPECT_EQ(asked.filterNames, (std::vector<std::string>{"Photos and videos", "Photos", "Videos"}));
  // The types of the three filters in a row: two for the combined one, then one each for photos
  // and videos.
  EXPECT_EQ(asked.mimeTypes,
            (std::vector<std::string>{"image/*", "video/*", "image/*", "video/*"}));
  EXPECT_FALSE(root->presentedViewController());
}

// Its Cancel (1) and Escape or the frame's close (2) are the person's cancel, not a missing
// portal; the dialog is the app window's.
TEST_F(DocumentPickerTest, TheDesktopsChooserCancelledIsACancel) {
  FileChooserPortal::parentWindow() = "x11:3a0000b";
  for (const std::uint32_t code : {1u, 2u}) {
    SCOPED_TRACE(code);
    fnd::test::PrivateBus bus;
    testing::FakePortal portal(bus.address(), {code, {}});
    FileChooserPortal::busAddress() = bus.address();
    delegate->cancelled = 0;
    auto picker = present();
    ASSERT_TRUE(waitForAnswer([&] { return delegate->cancelled == 1; }, "the pick cancelled"));
    EXPECT_TRUE(delegate->picked.empty());
    // A cancel must not lead to the fallback, or the person would be asked a second time.
    EXPECT_FALSE(picker->ownChooser());
    ASSERT_EQ(portal.asked().size(), 1u);
    EXPECT_EQ(portal.asked()[0].parentWindow, "x11:3a0000b");
  }
}

TEST_F(DocumentPickerTest, GivingUpOnTheDesktopsChooserClosesItsDialog) {
  fnd::test::PrivateBus bus;
  // No response code, so the request is still open when the picker's own cancel is tapped.
  testing::FakePortal portal(bus.address(), {std::nullopt, {}});
  FileChooserPortal::busAddress() = bus.address();
  auto picker = present();
  // Until the request has reached the portal there is no dialog to close.
  ASSERT_TRUE(waitFor([&] { return portal.asked().size() == 1; }, "the portal asked"));
  driver.tap("documentPicker.cancel");
  driver.advance(1);
  EXPECT_EQ(delegate->cancelled, 1);
  ASSERT_TRUE(waitFor([&] { return portal.closed().size() == 1; }, "the portal's dialog closed"));
  // The closed request's handle contains the token sent with the question, which shows that it was
  // this dialog that was closed.
  EXPECT_NE(portal.closed()[0].find(portal.asked()[0].token), std::string::npos);
}

// No portal on the bus, a failed dialog, or no bus at all: the app's own chooser.
TEST_F(DocumentPickerTest, WhereNoPortalAnswersTheOwnChooserShows) {
  fnd::test::PrivateBus bus;
  // First a live bus on which nobody offers a portal, then an address where no bus can be reached.
  for (const std::string& address : {bus.address(), std::string("unix:path=/nonexistent/bus")}) {
    SCOPED_TRACE(address);
    FileChooserPortal::busAddress() = address;
    auto picker = present();
    ASSERT_TRUE(waitFor([&] { return picker->ownChooser() != nullptr; }, "the own chooser"));
    driver.runUntilIdle();
    EXPECT_TRUE(driver.find("fileChooser.entry.Trip"));
    EXPECT_FALSE(driver.find("documentPicker.waiting"));
    driver.tap("fileChooser.cancel");
    driver.advance(1);
  }
  // Code 3 is neither success (0) nor one of the cancels (1 and 2), so the picker falls back to
  // its own chooser.
  testing::FakePortal failing(bus.address(), {3u, {}});
  FileChooserPortal::busAddress() = bus.address();
  auto picker = present();
  ASSERT_TRUE(waitFor([&] { return picker->ownChooser() != nullptr; }, "the own chooser"));
  EXPECT_EQ(failing.asked().size(), 1u);
  // Both cancels come from the loop above, one per address. The failed dialog adds none.
  EXPECT_EQ(delegate->cancelled, 2);
}

TEST(FileChooserPortal, LocalFileURIsBecomePaths) {
  // Escapes are decoded to UTF-8 bytes, so %C3%A9 gives one accented letter. No path comes from
  // another host, another scheme, an escaped NUL, which would cut a C string short, or an escape
  // that isn't hexadecimal.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"file:///home/u/a.jpg", "/home/u/a.jpg"},
      {"file://localhost/tmp/%C3%A9t%C3%A9%20x.png", "/tmp/\u00e9t\u00e9 x.png"},
      {"file://otherhost/tmp/a.jpg", std::nullopt},
      {"https://example.com/a.jpg", std::nullopt},
      {"file:///tmp/a%00b.jpg", std::nullopt},
      {"file:///tmp/bad%zz", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(FileChooserPortal::pathOfURI(uri), path) << uri;
}

}  // namespace
}  // namespace ui
