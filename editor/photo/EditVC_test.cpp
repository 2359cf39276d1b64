/*
 * Drives the photo editor through its real screen: most tests store a photo, open an editor on it,
 * tap by accessibility identifier, let the queued work settle and then read the editor's views and
 * its kivEditor model. Notifications are checked through a recorder that lives for part of a test,
 * so where it is constructed decides what it sees. Slow or stale renders are produced by swapping
 * in a renderer that blocks until released, and the look strip's thumbnails by installing a fake
 * shared cache. That cache is process-wide, so tests that install one put null back at the end.
 * The first two tests need no editor and check the date parsing and the pill button alone.
 */
#include "editor/photo/EditVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "editor/photo/EditorCells.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "editor/photo/ShortcutMenuVC.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "home/HomeVC.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "ui/KitCells.h"
#include "platform/foundation/testdata/Waiting.h"

namespace mirvok {
namespace {

using test::EditorFixture;

// Builds image metadata with up to two date blocks. A nullopt argument leaves its whole block out,
// rather than adding an empty one, so dated(nullopt, x) has no Exif dictionary to look in.
cg::PropertyDictionary dated(std::optional<std::string> exif, std::optional<std::string> tiff) {
  cg::PropertyDictionary metadata;
  if (exif) metadata[cg::kImagePropertyExifDictionary] =
      cg::PropertyDictionary{{cg::kImagePropertyExifDateTimeOriginal, *exif}};
  if (tiff) metadata[cg::kImagePropertyTIFFDictionary] =
      cg::PropertyDictionary{{cg::kImagePropertyTIFFDateTime, *tiff}};
  return metadata;
}

TEST(CaptureDate, ExifThenTiffInTheOneFormat) {
  const fnd::DateFormatter format("yyyy:MM:dd HH:mm:ss");
  const auto expected = format.date("2023:06:01 10:20:30");
  // Must stop the test here: if the sample failed to parse, expected would be nullopt, and a
  // captureDate that found nothing would match every row.
  ASSERT_TRUE(expected);
  struct Case {
    const char* name;
    std::optional<cg::PropertyDictionary> metadata;
    std::optional<fnd::Date> date;
  } cases[] = {
      {"exif", dated("2023:06:01 10:20:30", "2001:01:01 00:00:00"), expected},
      {"tiff when exif has no date", dated(std::nullopt, "2023:06:01 10:20:30"), expected},
      {"dashes do not parse", dated("2023-06-01 10:20:30", std::nullopt), std::nullopt},
      {"no metadata", std::nullopt, std::nullopt},
      {"no dates", cg::PropertyDictionary{}, std::nullopt},
      {"exif date not a string falls to tiff",
       cg::PropertyDictionary{
           {cg::kImagePropertyExifDictionary,
            cg::PropertyDictionary{{cg::kImagePropertyExifDateTimeOriginal, int64_t(5)}}},
           {cg::kImagePropertyTIFFDictionary,
            cg::PropertyDictionary{{cg::kImagePropertyTIFFDateTime, "2023:06:01 10:20:30"}}}},
       expected},
      {"exif block not a dictionary",
       cg::PropertyDictionary{{cg::kImagePropertyExifDictionary, "2023:06:01 10:20:30"}},
       std::nullopt},
  };
  // The trace puts the row's name into a failure message, since the compared dates alone don't
  // tell which row failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(captureDate(c.metadata), c.date);
  }
}

// The pill shows when two conditions hold together: it is enabled and editCount is above zero.
// Visibility is worked out in setEnabled, so a new count takes effect at the next such call.
TEST(StackPillButton, HiddenWithoutEditsOrWhileDisabled) {
  auto pill = StackPillButton::make();
  for (bool enabled : {true, false}) {
    pill->setEnabled(enabled);
    EXPECT_TRUE(pill->isHidden());
  }
  // The loop above ended on false, so the pill is disabled here as well as hidden.
  pill->editCount = 1;
  EXPECT_TRUE(pill->isHidden());  // the count alone changes nothing
  pill->setEnabled(true);
  EXPECT_FALSE(pill->isHidden());
  // The count is still 1, so this hiding comes from the disabled state alone.
  pill->setEnabled(false);
  EXPECT_TRUE(pill->isHidden());
  EXPECT_FALSE(pill->isEnabled());
}

// Records the names of the notifications posted while it lives.
class Posted {
 public:
  // The callback captures this, so the object has to stay where it was built. It pushes to both
  // vectors on each notification, which keeps them parallel: infos[i] is the userInfo of names[i].
  Posted()
      : token_(fnd::NotificationCenter::defaultCenter().addObserver(
            "", nullptr, nullptr, [this](const fnd::Notification& n) {
              names.push_back(n.name);
              infos.push_back(n.userInfo);
            })) {}
  std::vector<std::string> names;
  std::vector<std::map<std::string, std::any>> infos;
  // Filters the record down to the wanted names, keeping posting order and duplicates. Comparing
  // the result with a list therefore checks order and count at once, while unrelated notifications
  // are ignored.
  std::vector<std::string> only(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    for (const auto& n : names)
      if (std::find(wanted.begin(), wanted.end(), n) != wanted.end()) out.push_back(n);
    return out;
  }

 private:
  // Declared after the vectors on purpose of order: members are built top to bottom and destroyed
  // in reverse, so the vectors exist before the callback is registered and outlive the token.
  fnd::ObserverToken token_;
};

// Used as a set for Posted::only, so the order in this list means nothing; the order under test is
// the one in which the names were posted.
const std::vector<std::string> kStripNames{"fxSelectedFalse", "fxSelectedTrue", "textureSelected",
                                           "loadToolCV", "scrollToolCV"};

class EditVCTest : public EditorFixture {
 protected:
  // The weak pointer is locked just for this call, so the reference stays valid only while
  // something else keeps the collection view alive. An editor must be open first, or there is
  // nothing to dereference.
  ui::CollectionView& menuView() { return *editor_->menuCollectionView.lock(); }
  ui::CollectionView& strip() { return *editor_->filterCollectionView.lock(); }
  // Scrolls without animation and runs the loop first, so that the row has an on-screen cell for
  // the tap to find. The row number serves both as the index path and as the "menu.N" identifier,
  // which is why the EditVC menu constants can be passed straight in. Returns after settling, so
  // callers may assert on the results at once.
  void tapMenu(int64_t row) {
    menuView().scrollToItem({0, row}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                            false);
    driver().runUntilIdle();
    driver().tap("menu." + std::to_string(row));
    settle();
  }
  // Dereferences the locked pointer unchecked, so the view must still exist.
  bool shown(const std::weak_ptr<ui::View>& v) { return !v.lock()->isHidden(); }
};

TEST_F(EditVCTest, AnUneditedPhotoOpensOnTheEditsRowWithItsPreview) {
  auto photo = storePhoto();
  auto editor = open(photo);
  // The lines below reach into the editor's views and state, so a failed opening has to end the
  // test here.
  ASSERT_TRUE(editor->kivEditor);
  EXPECT_EQ(editor->selectedMenu(), EditVC::kivs);
  EXPECT_TRUE(shown(editor->presetCollectionView));
  EXPECT_FALSE(editor->editHintLabel->isHidden());
  EXPECT_TRUE(editor->previewImageView.lock()->image());
  EXPECT_EQ(editor->previewImageView.lock()->alpha(), 1);  // the fade-in's model value
  EXPECT_TRUE(editor->previewShowsBakedText);
  const cg::Rect frame = editor->previewImageView.lock()->frame();
  // The preview is sized at three times the view's width: a view 400 wide needs a
  // previewSize.width of 1200.
  EXPECT_EQ(editor->previewSize.width, frame.width() * 3);  // the height follows the safe area
  EXPECT_TRUE(editor->stackButton.lock()->isHidden());
  // The count text is kept up to date even while the pill itself is hidden.
  EXPECT_EQ(editor->stackCountLabel.lock()->text(), "0");
  // Initial values the other panels read.
  EXPECT_EQ(editor->selectedTool, "");
  EXPECT_EQ(editor->texturesMenu, std::vector<std::string>{"NONE"});
  EXPECT_EQ(editor->intensityBeforeEdit, 1.0f);
  EXPECT_EQ(editor->textPanelMode, editor::TextPanelMode::overview);
  EXPECT_EQ(editor->menu.size(), 6u);
  EXPECT_TRUE(editor->prefersStatusBarHidden);
  for (const auto& hidden : {editor->toolsView, editor->textView, editor->exportView,
                             editor->intensityView})
    EXPECT_TRUE(hidden.lock()->isHidden());
}

TEST_F(EditVCTest, AnEditedPhotoOpensOnTheLookStripWithTheCountOnThePill) {
  auto photo = storePhoto();
  // The edit is written to the stored record and saved before opening, so what the editor shows
  // below has to come from the record and not from any tap.
  photo->setFilter(std::string("BW01"));
  photo->setFilterIntensity(0.75f);
  context()->save();
  auto editor = open(photo);
  EXPECT_EQ(editor->selectedMenu(), EditVC::filtersMenu);
  EXPECT_TRUE(editor->presetCollectionView.lock()->isHidden());
  EXPECT_TRUE(editor->editHintLabel->isHidden());
  EXPECT_TRUE(shown(editor->filterCollectionView));
  const auto& ip = editor->selectedFilterIndex;
  // Guards the indexing on the next line. The cast also turns a negative section into a huge
  // number, so an unset index fails here too.
  ASSERT_LT(size_t(ip.section), editor->filters.size());
  EXPECT_EQ(editor->filters[size_t(ip.section)].filters[size_t(ip.item)]->id, "BW01");
  EXPECT_EQ(editor->intensityValueLabel.lock()->text(), "75%");
  // 0.75 is exact in binary floating point, so plain equality is fine; the label shows the same
  // value as a whole percentage.
  EXPECT_EQ(editor->intensitySlider.lock()->value(), 0.75f);
  // The look and its strength of 0.75 count as one edit, not two.
  EXPECT_EQ(editor->stackCountLabel.lock()->text(), "1");
  EXPECT_FALSE(editor->stackButton.lock()->isHidden());
}

TEST_F(EditVCTest, TheTopBarShowsItsTextsWholeAndThePillClearsTheTitle) {
  auto photo = storePhoto();
  // An edit is needed for the pill to be visible; without it the overlap checks would measure a
  // hidden button.
  photo->setFilter(std::string("BW01"));
  context()->save();
  auto editor = open(photo);
  auto pill = editor->stackButton.lock();
  ASSERT_FALSE(pill->isHidden());
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // texts that were cut off.
  EXPECT_EQ(driver().clippedTexts(), std::vector<std::string>{});
  const cg::Rect title = editor->titleLabel.lock()->frame();
  // The title has to stay centred on the whole view, not on the gap left between the buttons, so
  // it is the other items that must keep clear of it.
  EXPECT_NEAR(title.midX(), editor->view()->bounds().midX(), 1e-9);
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           pill, editor->closeButton.lock(), editor->doneButton.lock()}) {
    SCOPED_TRACE(v->accessibilityIdentifier());
    EXPECT_FALSE(v->frame().intersects(title));
  }
  // The loop compares each button with the title only, so the pill and the Done button could still
  // overlap each other without this check.
  EXPECT_FALSE(pill->frame().intersects(editor->doneButton.lock()->frame()));
  // The icon and the count badge fill the pill, and stay inside it.
  for (const auto& part : pill->subviews()) {
    // A subview's frame is in its parent's coordinates, so the limits are 0 and the pill's own
    // width.
    EXPECT_GE(part->frame().minX(), 0);
    EXPECT_LE(part->frame().maxX(), pill->bounds().width());
  }
}

TEST_F(EditVCTest, TheFirstMatchingLookIsSelectedAndAnUnknownOneKeepsTheSelection) {
  auto editor = open(storePhoto());
  // A look that is also a favourite sits in two sections: the first one wins.
  editor->filters = {{"", {std::make_shared<MirvokFilter>("NO FILTER", "NONE", "None", std::nullopt)}},
                     {"Favorites", {std::make_shared<MirvokFilter>("BW01", "B1", "Black 1", std::nullopt)}},
                     {"Black", {std::make_shared<MirvokFilter>("BW02", "B2", "Black 2", std::nullopt),
                                std::make_shared<MirvokFilter>("BW01", "B1", "Black 1", std::nullopt)}}};
  // The selection is changed directly on the model, so nothing has been synced until the explicit
  // call that follows.
  editor->kivEditor->selectedFilter = "BW01";
  editor->syncFilterSelection();
  // BW01 sits at {1, 0} and again at {2, 1}; searching the sections in order stops at the first.
  EXPECT_EQ(editor->selectedFilterIndex, (ui::IndexPath{1, 0}));
  EXPECT_EQ(editor->intensityLabel.lock()->text(), "Black 1");
  // No section holds this id. The sync leaves the index where it was instead of clearing it or
  // falling back to {0, 0}.
  editor->kivEditor->selectedFilter = "NOPE";
  editor->syncFilterSelection();
  EXPECT_EQ(editor->selectedFilterIndex, (ui::IndexPath{1, 0}));
  // Created after both syncs, so the two notifications counted below must have been posted later,
  // while the queue settled, and not inside the sync calls themselves.
  Posted posted;
  settle();
  EXPECT_EQ(posted.only({"updateFilters"}).size(), 2u);  // one per sync, after its scroll
}

TEST_F(EditVCTest, MenuRowsShowTheirPanelAndTellTheToolStripInOrder) {
  auto editor = open(storePhoto());
  auto title = std::dynamic_pointer_cast<MenuCVCell>(menuView().cellForItem({0, 0}));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->menuButton.lock()->title(ui::controlState::normal), "EDITS");
  auto filtersCell = std::dynamic_pointer_cast<MenuCVCell>(menuView().cellForItem({0, 1}));
  EXPECT_EQ(filtersCell->menuButton.lock()->title(ui::controlState::normal), "FILTERS");

  // Pairs each menu row that uses the tool strip with the notification that picks its list. That
  // one must come first, then the load, then the scroll, so the strip reloads with the right
  // contents before it moves.
  struct Row {
    int64_t row;
    const char* list;
  } rows[] = {{EditVC::tools, "fxSelectedFalse"},
              {EditVC::effects, "fxSelectedTrue"},
              {EditVC::textures, "textureSelected"}};
  // Each pass checks two taps: the first changes the row and posts three notifications, the second
  // hits the row already selected and posts a single scroll.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    Posted posted;
    tapMenu(r.row);
    EXPECT_EQ(editor->selectedMenu(), r.row);
    EXPECT_EQ(posted.only(kStripNames),
              (std::vector<std::string>{r.list, "loadToolCV", "scrollToolCV"}));
    EXPECT_TRUE(shown(editor->toolsView));
    EXPECT_TRUE(editor->textView.lock()->isHidden());
    EXPECT_TRUE(editor->presetCollectionView.lock()->isHidden());
    EXPECT_TRUE(editor->exportView.lock()->isHidden());

    // A fresh recorder, because the first one still holds the three notifications of the opening
    // tap.
    Posted again;
    tapMenu(r.row);  // the same row: only the animated scroll
    // An assert, because the next statement uses the position of this name as an index: if it were
    // missing, find would return end and the index would lie past the end of infos.
    ASSERT_EQ(again.only(kStripNames), std::vector<std::string>{"scrollToolCV"});
    // Works since names and infos grow together: the position found in one is the position in the
    // other.
    const auto& info = again.infos[size_t(std::find(again.names.begin(), again.names.end(),
                                                   "scrollToolCV") - again.names.begin())];
    // Checked first because at() throws on a missing key.
    ASSERT_TRUE(info.count("animated"));
    EXPECT_TRUE(std::any_cast<bool>(info.at("animated")));
  }

  tapMenu(EditVC::filtersMenu);
  EXPECT_TRUE(shown(editor->filterCollectionView));
  EXPECT_TRUE(editor->toolsView.lock()->isHidden());
  tapMenu(EditVC::kivs);
  EXPECT_TRUE(shown(editor->presetCollectionView));
  EXPECT_FALSE(editor->editHintLabel->isHidden());
  // The selected row is drawn neon, the others in the background colour.
  auto edits = std::dynamic_pointer_cast<MenuCVCell>(menuView().cellForItem({0, 0}));
  test::expectAsset(edits->menuButton.lock()->backgroundColor(), "ColorNEON");
  auto looks = std::dynamic_pointer_cast<MenuCVCell>(menuView().cellForItem({0, 1}));
  test::expectAsset(looks->menuButton.lock()->backgroundColor(), "ColorBackground");
}

// In dark appearance the icons of the tool strips and of the edit stack's pill stand out from
// what is drawn behind them, as the texts do.
TEST_F(EditVCTest, TheStripsIconsReadInTheDarkAppearance) {
  auto photo = storePhoto();
  // The look gives the photo an edit, so the pill row below has a visible button whose icon can be
  // measured.
  photo->setFilter(std::string("BW01"));
  context()->save();
  auto editor = open(photo);
  driver().window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  const struct {
    const char* name;
    int64_t menu;
    std::weak_ptr<ui::View> view;
    // The lowest number of images that must really be measured. Without it, a strip that drew no
    // icons would report no low-contrast ones and pass.
    size_t atLeast;  // images drawn
  } strips[] = {{"tools", EditVC::tools, editor->toolsView, 4},
                {"effects", EditVC::effects, editor->toolsView, 4},
                {"stack pill", EditVC::filtersMenu, editor->stackButton, 1}};
  for (const auto& s : strips) {
    SCOPED_TRACE(s.name);
    // Tools and effects share one view, so the row has to be selected right before measuring for
    // that view to hold the right icons.
    tapMenu(s.menu);
    size_t checked = 0;
    EXPECT_EQ(driver().lowContrastImages(*s.view.lock(), 3, &checked), std::vector<std::string>{});
    EXPECT_GE(checked, s.atLeast);
  }
}

TEST_F(EditVCTest, RetappingFiltersScrollsTheStripAndTheBarBackToTheirStart) {
  auto editor = open(storePhoto());
  tapMenu(EditVC::filtersMenu);
  // Moves both the strip and the shortcut bar away from their start, so that the second tap has
  // something to undo.
  strip().setContentOffset({600, 0});
  auto bar = editor->shortcutMenuVC.lock()->shortcutCollectionView.lock();
  bar->setContentOffset({50, 0});
  tapMenu(EditVC::filtersMenu);
  // Lets time pass so that an animated scroll can run before the offsets are read.
  driver().advance(1);
  // The strip only has to have moved back from 600, while the bar must be at exactly zero.
  EXPECT_LT(strip().contentOffset().x, 600);
  EXPECT_EQ(bar->contentOffset(), (cg::Point{0, 0}));
  EXPECT_TRUE(shown(editor->filterCollectionView));
}

TEST_F(EditVCTest, ANewLookAppliesAtFullStrengthAndTheAppliedOneOpensItsIntensity) {
  auto editor = open(storePhoto());
  tapMenu(EditVC::filtersMenu);
  // A strength other than 1, so the check further down proves that choosing a new look resets it
  // instead of carrying 0.4 over.
  editor->kivEditor->filterIntensity = 0.4f;
  const ui::IndexPath ip{1, 0};
  strip().scrollToItem(ip, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
  driver().runUntilIdle();
  driver().tap("look.1.0");
  settle();
  const auto& look = editor->filters[1].filters[0];
  EXPECT_EQ(editor->kivEditor->selectedFilter, look->id);
  // The model, the label and the slider are checked separately because each holds its own copy of
  // the strength.
  EXPECT_EQ(editor->kivEditor->filterIntensity, 1.0f);
  EXPECT_EQ(editor->intensityValueLabel.lock()->text(), "100%");
  EXPECT_EQ(editor->intensitySlider.lock()->value(), 1.0f);
  EXPECT_EQ(editor->intensityLabel.lock()->text(), look->longName.value_or(""));
  EXPECT_EQ(editor->selectedFilterIndex, ip);
  EXPECT_EQ(editor->stackCountLabel.lock()->text(), "1");
  // Choosing a different look must not open the strength panel; that takes a second tap on the
  // same look.
  EXPECT_TRUE(editor->intensityView.lock()->isHidden());

  driver().tap("look.1.0");  // the applied look again
  settle();
  EXPECT_TRUE(shown(editor->intensityView));
  EXPECT_TRUE(editor->closeButton.lock()->isHidden());
  EXPECT_TRUE(editor->doneButton.lock()->isHidden());
  EXPECT_FALSE(editor->stackButton.lock()->isEnabled());
  // The strength at the moment the panel opened. It is what Cancel goes back to, as the Escape
  // steps below show.
  EXPECT_EQ(editor->intensityBeforeEdit, 1.0f);
  driver().tap("intensityDoneButton");
  EXPECT_TRUE(editor->intensityView.lock()->isHidden());
  EXPECT_FALSE(editor->stackButton.lock()->isHidden());

  // Escape is the strength panel's Cancel while it shows.
  driver().tap("look.1.0");
  settle();
  ASSERT_TRUE(shown(editor->intensityView));
  // Moves the strength to 0.3 without confirming it, so the return to 1.0 after Escape is a real
  // restore.
  editor->intensityDrag(0.3f);
  EXPECT_TRUE(driver().escape());
  settle();
  EXPECT_TRUE(editor->intensityView.lock()->isHidden());
  EXPECT_EQ(editor->kivEditor->filterIntensity, 1.0f);
  EXPECT_FALSE(editor->closeButton.lock()->isHidden());
  // Escape was used up by the panel: the editor stays open and does not ask about unsaved changes.
  EXPECT_FALSE(driver().alert());

  // The no-look entry tapped while applied does nothing more.
  editor->kivEditor->selectedFilter = "NO FILTER";
  // The model already says NO FILTER, so this tap lands on the applied entry. For another look
  // that would open the strength panel.
  strip().scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
  driver().runUntilIdle();
  driver().tap("look.0.0");
  EXPECT_TRUE(editor->intensityView.lock()->isHidden());
}

// A renderer that holds its renders until released and remembers the intensity each one saw.
// Its state outlives it, so a render still running after a failed test finds it.
class HeldRenderer {
 public:
  // Opens the gate even when a test leaves early on a failed assert, so a render blocked in wait
  // can finish.
  ~HeldRenderer() { release(); }
  // The lambda holds its own shared pointer to the state and not this, so the renderer may be
  // called after the HeldRenderer is gone. Calls count themselves as running before they block,
  // which lets overlapping renders show up while the gate is still closed.
  EditVC::PreviewRenderer renderer() {
    return [state = state_](KivEditor& snapshot, bool) -> EditVC::ImageRef {
      const int now = ++state->running;
      int seen = state->maxRunning.load();
      // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
      // the stored maximum is at least now: with 2 running and a stored 1, it writes 2; if another
      // thread has already written 3, it stops.
      while (now > seen && !state->maxRunning.compare_exchange_weak(seen, now)) {
      }
      std::unique_lock lock(state->mutex);
      // The predicate covers spurious wake-ups, and also renders that start after the release:
      // they find released set and go straight through.
      state->open.wait(lock, [&] { return state->released; });
      // Recorded after the gate and under the mutex, so the list is in the order in which renders
      // got through.
      state->intensities.push_back(snapshot.filterIntensity);
      --state->running;
      // Sixteen bytes are 2 × 2 pixels of four bytes each. Every call makes a new image object, so
      // tests can tell one render from the next by comparing pointers.
      return ui::Image::make(2, 2, std::vector<uint8_t>(16, 200), 1);
    };
  }
  // Opens the gate for good; nothing closes it again, so calling this twice, as a test and then
  // the destructor do, is harmless.
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->open.notify_all();
  }
  int maxRunning() const { return state_->maxRunning; }
  // Returns a copy taken under the lock, since a render may still be appending.
  std::vector<float> intensities() {
    std::lock_guard lock(state_->mutex);
    return state_->intensities;
  }

 private:
  // Shared between the test thread and the renders. The mutex guards released and intensities; the
  // two counters are atomic because they are touched outside it.
  struct State {
    std::mutex mutex;
    std::condition_variable open;
    bool released = false;
    std::atomic<int> running{0}, maxRunning{0};
    std::vector<float> intensities;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(EditVCTest, ALongSliderDragAgainstASlowRendererEndsOnTheLastValue) {
  HeldRenderer held;
  auto editor = open(storePhoto(), [&](EditVC& e) { e.setPreviewRenderer(held.renderer()); }, false);
  // The first render is still held.
  ASSERT_TRUE(editor->renderQueue()->isRendering());
  // Three hundred requests, from about 0.003 up to exactly 1.0, arrive while the first render is
  // blocked.
  for (int step = 1; step <= 300; ++step) {
    editor->intensityDrag(float(step) / 300.0f);
    // Requests must replace each other instead of piling up: the queue holds no more than the one
    // running operation.
    EXPECT_LE(editor->renderQueue()->operationQueue()->operationCount(), 1);
    driver().runUntilIdle();
  }
  EXPECT_TRUE(editor->renderQueue()->hasWaiting());
  held.release();
  settle();
  // The renders also ran one after the other; two at once would have left 2 here.
  EXPECT_EQ(held.maxRunning(), 1);
  const auto seen = held.intensities();
  ASSERT_EQ(seen.size(), 2u);  // the first picture, then only the newest request
  EXPECT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(editor->intensityValueLabel.lock()->text(), "100%");
  // The size is that of the held renderer's picture, which proves that the last result reached the
  // view.
  EXPECT_EQ(editor->previewImageView.lock()->image()->size(), (cg::Size{2, 2}));
}

TEST_F(EditVCTest, TextIsLiveInTheTextMenuAndBakedElsewhere) {
  auto editor = open(storePhoto());
  TextLayerModel layer;
  layer.text = "Hi";
  // The layer goes straight into the model, so its view appears only with the explicit sync below.
  // The views are looked up by the layer's id, and at() throws if the sync made none.
  editor->kivEditor->textLayers = {layer};
  tapMenu(EditVC::filtersMenu);
  editor->syncTextLayerViews();
  auto marker = editor->textLayerViews.at(layer.id);
  EXPECT_TRUE(marker->isHidden());

  tapMenu(EditVC::text);
  // Baked text and live markers exclude each other: showing both would draw the text twice, so the
  // flag and the marker's visibility change together.
  EXPECT_FALSE(editor->previewShowsBakedText);
  EXPECT_FALSE(marker->isHidden());
  EXPECT_TRUE(shown(editor->textView));

  tapMenu(EditVC::filtersMenu);  // leaving the Text menu bakes the text back in
  EXPECT_TRUE(editor->previewShowsBakedText);
  EXPECT_TRUE(marker->isHidden());
}

TEST_F(EditVCTest, AStaleAutomaticRenderIsDroppedAnExplicitOneIsShown) {
  HeldRenderer held;
  auto editor = open(storePhoto(), [&](EditVC& e) { e.setPreviewRenderer(held.renderer()); }, false);
  // Released right away, since this test is about the order of request and menu change, not about
  // slow renders. The gate stays open for the later renders.
  held.release();
  settle();
  tapMenu(EditVC::filtersMenu);
  const auto before = editor->previewImageView.lock()->image();
  // nullopt leaves the choice between baked and live text to the current menu, which makes this
  // render depend on the menu staying the same until its result arrives.
  editor->renderPreview(std::nullopt, false);  // bakes: the menu is not Text
  editor->setSelectedMenu(EditVC::text);       // ... but Text is selected before it shows
  settle();
  // Each render returns a new image, so an unchanged pointer means the result was thrown away and
  // not merely that it looked alike.
  EXPECT_EQ(editor->previewImageView.lock()->image(), before);
  // The flag describes the picture on display, not the selected menu, so it stays true while the
  // old baked picture remains.
  EXPECT_TRUE(editor->previewShowsBakedText);

  editor->renderPreview(true, false);  // explicit: shown whatever the menu
  settle();
  EXPECT_NE(editor->previewImageView.lock()->image(), before);
  EXPECT_TRUE(editor->previewShowsBakedText);
}

TEST_F(EditVCTest, OverlaysCoverTheDisplayedPictureAndTheImageViewBeforeIt) {
  HeldRenderer held;
  auto editor = open(storePhoto(), [&](EditVC& e) { e.setPreviewRenderer(held.renderer()); }, false);
  auto image = editor->previewImageView.lock();
  // The first render is still blocked, so there is no picture whose size the overlays could
  // follow; they fall back to the image view's bounds.
  EXPECT_FALSE(image->image());
  editor->layoutOverlays();
  EXPECT_EQ(editor->textOverlayContainer->frame(), image->bounds());
  held.release();
  settle();
  // A 2 × 2 picture fits the view as a square centred in it.
  const cg::Rect b = image->bounds();
  // An aspect fit of a square takes the shorter side: in a view of 300 × 500 the picture is 300 ×
  // 300 and starts at y = 100. The tolerance of 1 leaves room for rounding.
  const double side = std::min(b.width(), b.height());
  const cg::Rect overlay = editor->textOverlayContainer->frame();
  EXPECT_NEAR(overlay.width(), side, 1);
  EXPECT_NEAR(overlay.height(), side, 1);
  EXPECT_NEAR(overlay.midX(), b.midX(), 1);
  EXPECT_NEAR(overlay.midY(), b.midY(), 1);
}

TEST_F(EditVCTest, ZoomKeepsThePictureCentredAndTheTopBarFollowsTheWidth) {
  auto editor = open(storePhoto());
  auto scroll = editor->previewScrollView.lock();
  EXPECT_EQ(editor->viewForZooming(*scroll), editor->previewImageView.lock());
  EXPECT_EQ(scroll->minimumZoomScale(), 1);
  EXPECT_EQ(scroll->maximumZoomScale(), 3);
  EXPECT_FALSE(scroll->bouncesZoom);
  auto image = editor->previewImageView.lock();
  // Half the scroll view's width and its full height stand in for a zoomed picture. The free half
  // is split evenly, so in a view 400 wide the picture of 200 starts at x = 100, and with no free
  // height y stays 0.
  image->setFrame(cg::Rect(0, 0, scroll->bounds().width() / 2, scroll->bounds().height()));
  editor->scrollViewDidZoom(*scroll);
  EXPECT_EQ(image->frame().minX(), scroll->bounds().width() / 4);
  EXPECT_EQ(image->frame().minY(), 0);
  EXPECT_EQ(editor->topBarMetrics(), editor::topBarMetrics(editor->view()->bounds().width()));
}

TEST_F(EditVCTest, ControlWheelZoomKeepsThePointUnderThePointerAndComesBackWhereItStarted) {
  auto editor = open(storePhoto());
  settle();
  auto scroll = editor->previewScrollView.lock();
  auto image = editor->previewImageView.lock();
  // Positions are taken in window coordinates, the same space as the pointer, so scrolling and
  // zooming both show up in them.
  const cg::Rect start = image->convert(image->bounds(), nullptr);
  const cg::Point offset = scroll->contentOffset();
  const auto near = [](cg::Point a, cg::Point b) {
    return std::hypot(a.x - b.x, a.y - b.y) < 0.01;
  };
  const cg::Rect shown = scroll->convert(scroll->bounds(), nullptr);
  // One off-centre point near each of two opposite corners and the centre itself. The passes share
  // one editor, so each relies on the previous one having returned to the start.
  for (const cg::Point at :
       {cg::Point{shown.minX() + 60, shown.minY() + 80}, cg::Point{shown.midX(), shown.midY()},
        cg::Point{shown.maxX() - 30, shown.maxY() - 50}}) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    // In: the picture's point under the pointer stays under it.
    for (int i = 0; i < 3; ++i) {
      // Taken again before every step, in the picture's own coordinates, so a small drift in one
      // step does not add up over the three.
      const cg::Point under = image->convertFrom(at, nullptr);
      EXPECT_TRUE(driver().wheel(at, {0, 1}, ui::keyModifier::control));
      EXPECT_TRUE(near(image->convertFrom(at, nullptr), under));
    }
    EXPECT_GT(scroll->zoomScale(), 1.3);
    // A pan, then out as far as it goes.
    EXPECT_TRUE(driver().wheel(at, {0, -2}));
    driver().advance(1);
    // Five steps out against three in, so the zoom runs into its minimum and has to stop at
    // exactly 1.
    for (int i = 0; i < 5; ++i) driver().wheel(at, {0, -1}, ui::keyModifier::control);
    driver().advance(1);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_TRUE(near(scroll->contentOffset(), offset));
    const cg::Rect end = image->convert(image->bounds(), nullptr);
    // Comparing two opposite corners covers the position and the size of the picture together.
    EXPECT_TRUE(near(end.origin, start.origin) &&
                near({end.maxX(), end.maxY()}, {start.maxX(), start.maxY()}))
        << end.minY() - start.minY();
  }
}

TEST_F(EditVCTest, ScrollingTheStripPostsTheSectionOnlyWhenItsCentreIsOnALook) {
  auto editor = open(storePhoto());
  tapMenu(EditVC::filtersMenu);
  auto& looks = strip();
  Posted posted;
  // The centre on the first look of section 1.
  auto first = looks.layoutAttributesForItem({1, 0});
  ASSERT_TRUE(first);
  // Puts the middle of the visible part on the look's middle: with midX at 500 and a width of 400
  // the offset is 300, and 300 + 200 is 500 again.
  looks.setContentOffset({first->frame.midX() - looks.bounds().width() / 2, 0});
  ASSERT_EQ(posted.only({"updateHighlightedSection"}).size(), 1u);
  EXPECT_EQ(std::any_cast<int64_t>(posted.infos.back().at("section")), 1);
  // The centre in the header gap before section 1: nothing.
  Posted gap;
  // The same sum, aimed 7 to the left of the look's edge, where no item lies under the centre.
  looks.setContentOffset({first->frame.minX() - 7 - looks.bounds().width() / 2, 0});
  EXPECT_TRUE(gap.only({"updateHighlightedSection"}).empty());
}

TEST_F(EditVCTest, TextLayersListEmptyTextsAndDragOnlyInRemoveMode) {
  auto editor = open(storePhoto());
  TextLayerModel empty, named;
  named.text = "Hello";
  named.styleId = "mono";
  editor->kivEditor->textLayers = {empty, named};
  tapMenu(EditVC::text);
  auto list = editor->textCollectionView.lock();
  auto cell = std::dynamic_pointer_cast<TextLayerOverviewCell>(list->cellForItem({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->titleLabel->text(), "(Empty)");
  auto second = std::dynamic_pointer_cast<TextLayerOverviewCell>(list->cellForItem({0, 1}));
  EXPECT_EQ(second->titleLabel->text(), "Hello");
  EXPECT_EQ(second->subtitleLabel->text(), "MONO");

  // With remove mode off, dragging is blocked at both ends: no items to pick up and a forbidden
  // drop.
  EXPECT_TRUE(editor->itemsForBeginning(*list, {0, 1}).empty());
  EXPECT_EQ(editor->dropSessionDidUpdate(*list, ui::IndexPath{0, 0}).operation,
            ui::DropProposal::Operation::forbidden);
  editor->isTextLayerRemoveModeEnabled = true;
  auto items = editor->itemsForBeginning(*list, {0, 1});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].localObject, "Hello");
  const auto proposal = editor->dropSessionDidUpdate(*list, ui::IndexPath{0, 0});
  EXPECT_EQ(proposal.operation, ui::DropProposal::Operation::move);
  EXPECT_EQ(proposal.intent, ui::DropProposal::Intent::insertAtDestinationIndexPath);
  ui::DropCoordinator drop;
  // Drives the drop by hand, with the items the drag handed out: moving row 1 to row 0 turns the
  // order empty, Hello into Hello, empty.
  drop.destinationIndexPath = ui::IndexPath{0, 0};
  drop.items = items;
  editor->performDrop(*list, drop);
  EXPECT_EQ(editor->kivEditor->textLayers[0].text, "Hello");
  // Not in the style picker, and not in another list.
  editor->textPanelMode = editor::TextPanelMode::edit;
  EXPECT_TRUE(editor->itemsForBeginning(*list, {0, 0}).empty());
  editor->textPanelMode = editor::TextPanelMode::overview;
  EXPECT_FALSE(editor->allowsTextLayerDrag(strip()));

  tapMenu(EditVC::filtersMenu);  // leaving the text row leaves remove mode
  EXPECT_FALSE(editor->isTextLayerRemoveModeEnabled);
}

// A thumbnail cache that has every look and records what the editor asks of it.
class FakeThumbnails : public LookThumbnailProviding {
 public:
  void setSections(const std::vector<LFilterCollection>&) override {}
  void setBaseImage(ImageRef image) override { base = image; }
  // Returns null whatever was set; tests read the base field to see what the editor handed over.
  ImageRef baseImage() const override { return nullptr; }
  // Has a picture for any position until clearCache, after which it has none for good, as no
  // render refills it.
  ImageRef thumbnail(int64_t, int64_t) const override {
    return cleared ? nullptr : ui::Image::make(1, 1, {1, 2, 3, 255}, 1);
  }
  void startWarmUp(const std::shared_ptr<KivImage>&, const std::string& look) override {
    warmedLook = look;
  }
  void setOnScreen(bool on) override { onScreen = on; }
  void stopWarming() override { ++stops; }
  void clearCache() override { cleared = true; }
  void cancelRenders() override {}
  ImageRef base;
  std::string warmedLook;
  bool onScreen = false, cleared = false;
  int stops = 0;
};

TEST_F(EditVCTest, AMemoryWarningEmptiesTheStripsThumbnails) {
  auto fake = std::make_shared<FakeThumbnails>();
  // Installed before the editor opens, because the opening already hands over the base image and
  // starts the warm-up checked below.
  LookThumbnailProviding::install(fake);
  auto editor = open(storePhoto());
  EXPECT_EQ(fake->warmedLook, "NO FILTER");
  EXPECT_TRUE(fake->base);
  tapMenu(EditVC::filtersMenu);
  EXPECT_TRUE(fake->onScreen);
  auto cell = std::dynamic_pointer_cast<FilterCVCell>(strip().cellForItem({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->filterImageView.lock()->alpha(), 1);
  // Wiped so that a base image found after the warning must have been set again by the editor.
  fake->base = nullptr;
  fnd::NotificationCenter::defaultCenter().post(ui::kApplicationDidReceiveMemoryWarningNotification);
  driver().runUntilIdle();
  EXPECT_TRUE(fake->cleared);
  EXPECT_EQ(fake->base, editor->kivEditor->previewImage);  // handed back for renders on demand
  // Fetched again, since the strip may show a different cell object at this position after the
  // warning. Its image view is transparent because the cache no longer has a picture.
  cell = std::dynamic_pointer_cast<FilterCVCell>(strip().cellForItem({0, 0}));
  EXPECT_EQ(cell->filterImageView.lock()->alpha(), 0);
  EXPECT_NE(editor->kivEditor->previewImage, nullptr);  // the edit is untouched
  tapMenu(EditVC::tools);
  EXPECT_FALSE(fake->onScreen);

  // Once closed, the editor leaves the shared cache's base to the next one.
  driver().tap("editorCloseButton");
  driver().runUntilIdle();
  driver().chooseAlertAction("Don't save");
  driver().advance(1);
  // The test still holds the closed editor, so it can still be reached by the warning posted next.
  // With its preview gone it has nothing of its own to hand over and must leave the cache alone.
  ASSERT_FALSE(editor->kivEditor->previewImage);
  const EditVC::ImageRef nextEditors = ui::Image::make(1, 1, {4, 5, 6, 255}, 1);
  fake->base = nextEditors;
  fnd::NotificationCenter::defaultCenter().post(ui::kApplicationDidReceiveMemoryWarningNotification);
  EXPECT_EQ(fake->base, nextEditors);
  // The installed cache is shared, so leaving it in place would carry this fake into the next
  // test.
  LookThumbnailProviding::install(nullptr);
}

// With the real cache: a memory warning empties it, and the look cells on screen render their
// pictures again from the edit's preview.
TEST_F(EditVCTest, AfterAMemoryWarningTheVisibleLookCellsFillAgain) {
  installFilterThumbnails();
  auto manager = FilterThumbnailManager::shared();
  auto editor = open(storePhoto());
  tapMenu(EditVC::filtersMenu);
  // the opening's warm-up
  ASSERT_TRUE(fnd::test::signalled(*HomeVC::backgroundWork(), "the gallery's background work"));
  settle();
  ASSERT_TRUE(test::lookCellsShowThumbnails(*editor));

  fnd::NotificationCenter::defaultCenter().post(ui::kApplicationDidReceiveMemoryWarningNotification);
  // Checked before the loop runs again: the pictures are gone at once, while the base image is
  // already back and the new renders wait for settle.
  for (const auto& ip : strip().indexPathsForVisibleItems())
    EXPECT_FALSE(manager->thumbnail(ip.section, ip.item));
  EXPECT_TRUE(manager->baseImage());
  settle();
  EXPECT_TRUE(test::lookCellsShowThumbnails(*editor));

  // Waits for the background work to finish before the shared cache is taken away from under it.
  ASSERT_TRUE(fnd::test::signalled(*HomeVC::backgroundWork(), "the gallery's background work"));
  LookThumbnailProviding::install(nullptr);
}

TEST_F(EditVCTest, ASheetOverTheEditorKeepsTheEditClosingItResetsIt) {
  auto editor = open(storePhoto());
  editor->kivEditor->selectedFilter = "BW01";
  auto sheet = ui::ViewController::make();
  // A full-screen sheet takes the editor's view off the screen, as closing does. Disappearing
  // alone must therefore not reset the edit; only the real close further down may.
  sheet->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  editor->present(sheet, false);
  driver().runUntilIdle();
  sheet->dismiss(false);
  driver().runUntilIdle();
  EXPECT_TRUE(editor->kivEditor->previewImage);
  EXPECT_EQ(editor->kivEditor->selectedFilter, "BW01");

  driver().tap("editorCloseButton");
  driver().runUntilIdle();
  ASSERT_TRUE(driver().chooseAlertAction("Don't save"));
  driver().advance(1);
  EXPECT_FALSE(home_->presentedViewController());
  EXPECT_FALSE(editor->kivEditor->previewImage);
  EXPECT_FALSE(editor->renderQueue()->isRendering());
}

TEST_F(EditVCTest, APhotoWhoseFileIsGoneOpensOnItsStandInPicture) {
  // The date has the right place but not the right format, so no capture date can come of it.
  auto photo = storePhoto(dated("not a date", std::nullopt));
  const auto folder = photo->folderName();
  const auto file = photo->originalImageURL();
  ASSERT_TRUE(folder && file);
  // Only the file goes; the record keeps its path, and the last checks make sure that opening and
  // closing do not rewrite it.
  std::filesystem::remove(KivImageCore::documentsDirectory() / *folder / *file);
  auto editor = open(photo);
  ASSERT_TRUE(editor->kivEditor);
  EXPECT_FALSE(editor->photoCaptureDate);
  // The same image object as the input, not a rendered copy.
  EXPECT_EQ(editor->previewImageView.lock()->image(), editor->inputImage);
  EXPECT_EQ(editor->selectedMenu(), EditVC::kivs);
  tapMenu(EditVC::filtersMenu);
  // Nothing was edited, so no question about saving has to be answered before the editor closes.
  driver().tap("editorCloseButton");
  driver().advance(1);
  // The stored record is as it was.
  EXPECT_EQ(photo->originalImageURL(), file);
  EXPECT_FALSE(context()->hasChanges());
}

// The header sits under the window's safe area from the first picture on, and applying a look
// leaves it there.
TEST_F(EditVCTest, TheHeaderSitsUnderTheSafeAreaFromTheFirstPictureOn) {
  auto editor = open(storePhoto());
  // Measured in window coordinates, so a shift of any parent view is caught as well.
  const auto headerY = [&] {
    auto close = editor->closeButton.lock();
    return close->convert(close->bounds(), nullptr).minY();
  };
  const double top = editor->view()->safeAreaInsets().top;
  // With an inset of zero the comparison below would hold for a header at the very top, so the
  // window must have a real safe area.
  ASSERT_GT(top, 0);
  const double opened = headerY();
  EXPECT_GE(opened, top);
  tapMenu(EditVC::filtersMenu);
  strip().scrollToItem({1, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
  driver().runUntilIdle();
  driver().tap("look.1.0");
  settle();
  // Forces one more layout pass after the look's picture is in, since a wrong offset may appear
  // only when the view is laid out again.
  editor->view()->setNeedsLayout();
  driver().advance(1);
  EXPECT_EQ(headerY(), opened);
}

}  // namespace
}  // namespace mirvok
