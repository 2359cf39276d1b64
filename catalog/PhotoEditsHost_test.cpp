#include "catalog/PhotoEditsHost.h"

#include <gtest/gtest.h>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/testdata/StoreFixture.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/QuickEdits.h"
#include "catalog/testdata/CatalogFixture.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/RenderGate.h"

namespace mirvok {
namespace {

using testing::catalogEdit;
using testing::tabCuration;

// The photo editor as the host sees it: a real editor over a stored photo.
class FakePhotoEditor final : public PhotoEditing {
 public:
  std::shared_ptr<KivEditor> kivEditor() const override { return editor; }
  std::shared_ptr<KivImage> kivImage() const override { return row; }
  void applyLightweightPreset(const LightweightPreset& preset,
                              std::function<void(bool)> completion) override {
    editor->apply(preset.params);
    fnd::DispatchQueue::main()->async([completion] { completion(true); });
  }
  void showEditsPanel() override { ++panelShown; }
  void removeAllEdits() override { editor->apply(PresetParams{}); }

  std::shared_ptr<KivEditor> editor;
  std::shared_ptr<KivImage> row;
  int panelShown = 0;
};

class PhotoEditsHostTest : public test::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    auto files = KivImageCore::makeImageFiles(*test::picture(80, 60));
    ASSERT_TRUE(files);
    ASSERT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    editor_->row = KivImageCore::fetchImages(0, 1).at(0);
    editor_->editor = KivEditor::make(editor_->row, false, false, {80, 60});
    catalog_.load({catalogEdit("warm", EditMedia::photo, "fid=Kodak&gra=0.4&vg=0.3"),
                   catalogEdit("cool", EditMedia::photo, "st=0.5")},
                  {tabCuration("tab", {"warm", "cool"})});
  }

  bool waitFor(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
  }

  testing::CatalogFixture catalog_;
  std::shared_ptr<FakePhotoEditor> editor_ = std::make_shared<FakePhotoEditor>();
};

TEST_F(PhotoEditsHostTest, RendersRealThumbnailsAndComparisonsOfCatalogEdits) {
  auto host = PhotoEditsHost::make(editor_, {catalog_.catalog, &catalog_.recents});
  ASSERT_TRUE(host->basePreview());
  EXPECT_EQ(host->sourceVersion(), 1);
  const auto presets = host->firstRowPresets();
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].stableKey(), "catalog:warm");
  EXPECT_NEAR(presets[0].params.grainAmount, 0.4f, 1e-6);
  host->tabThumbnails().requestUrgentBatch(presets, host);
  ASSERT_TRUE(waitFor([&] { return host->tabThumbnails().isIdle(); }));
  host->tabThumbnails().flushPending();
  const auto thumbnails = host->tabThumbnails().thumbnails();
  ASSERT_EQ(thumbnails.size(), 2u);
  const auto& image = thumbnails.at("catalog:warm");
  EXPECT_EQ(image->size(), (cg::Size{110, 141}));
  EXPECT_NE(image->pixels(), thumbnails.at("catalog:cool")->pixels());

  bool compared = false;
  host->comparisons().request(presets[0], true, [&] { compared = true; });
  ASSERT_TRUE(waitFor([&] { return compared; }));
  ASSERT_TRUE(host->comparisons().original());
  EXPECT_TRUE(host->comparisons().edited().count("catalog:warm"));
}

// A row of catalog edits asks for more renders at once than the app lets thumbnails run: every
// one is made, through the render gate, never more than its thumbnail limit at a time.
TEST_F(PhotoEditsHostTest, ARowOfThumbnailsRendersThroughTheGate) {
  std::vector<CatalogEdit> edits;
  std::vector<std::string> ids;
  for (int i = 0; i < 8; ++i) {
    ids.push_back("e" + std::to_string(i));
    edits.push_back(catalogEdit(ids.back(), EditMedia::photo, "gra=0." + std::to_string(i + 1)));
  }
  catalog_.load(edits, {tabCuration("tab", ids)});
  auto host = PhotoEditsHost::make(editor_, {catalog_.catalog, &catalog_.recents});
  std::vector<LightweightPreset> presets;
  for (const auto& id : ids) presets.push_back(host->preset(catalog_.catalog->edits().at(id)));
  ASSERT_GT(host->renderConcurrency(), 1);
  host->tabThumbnails().requestUrgentBatch(presets, host);
  ASSERT_TRUE(waitFor([&] { return host->tabThumbnails().isIdle(); }));
  EXPECT_TRUE(host->tabThumbnails().allRendered(presets));
  const auto& gate = RenderGate::shared();
  EXPECT_GE(gate.mostRunningThumbnails(), 1);
  EXPECT_LE(gate.mostRunningThumbnails(), 2);
}

TEST_F(PhotoEditsHostTest, ApplyingAnEditReachesTheEditorAndCountsAsApplied) {
  auto host = PhotoEditsHost::make(editor_, {catalog_.catalog, &catalog_.recents});
  const auto warm = host->preset(catalog_.catalog->edits().at("warm"));
  bool done = false;
  host->apply(warm, [&] { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(host->lastAppliedPresetKey(), "catalog:warm");
  EXPECT_NEAR(editor_->editor->filterIntensity, warm.params.filterIntensity, 1e-6);
  ASSERT_TRUE(host->appliedCatalogEdit());
  EXPECT_TRUE(host->catalogSaveRequest("edit WARM"));
  host->resetAppliedEdit();
  EXPECT_FALSE(host->lastAppliedPresetKey());
  host->showEditsTab();
  EXPECT_EQ(editor_->panelShown, 1);

  // The editor gone: applying completes at once and changes nothing.
  auto gone =
      PhotoEditsHost::make(std::weak_ptr<PhotoEditing>(), {catalog_.catalog, &catalog_.recents});
  bool completed = false;
  gone->apply(warm, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_FALSE(gone->lastAppliedPresetKey());
  EXPECT_FALSE(gone->thumbnailRenderer());
}

TEST_F(PhotoEditsHostTest, LinkHostRendersOnItsPicture) {
  auto host = LinkEditsHost::make(EditMedia::photo, test::picture(50, 40),
                                  {catalog_.catalog, &catalog_.recents});
  const auto presets = host->firstRowPresets();
  ASSERT_EQ(presets.size(), 2u);
  host->tabThumbnails().requestUrgentBatch(presets, host);
  ASSERT_TRUE(waitFor([&] { return host->tabThumbnails().isIdle(); }));
  host->tabThumbnails().flushPending();
  EXPECT_EQ(host->tabThumbnails().thumbnails().size(), 2u);
  EXPECT_FALSE(LinkEditsHost::make(EditMedia::video, nullptr)->thumbnailRenderer());
}

// The home screen as the quick sheet sees it.
class FakeHome final : public QuickEditsHome {
 public:
  std::shared_ptr<ui::ViewController> presentingController() override { return controller; }
  void quickEditsRequestEnded() override { ++ended; }
  std::shared_ptr<ui::ViewController> controller = ui::ViewController::make();
  int ended = 0;
};

TEST_F(PhotoEditsHostTest, TheQuickSheetOpensOnceWithThumbnailsAndApplyingRecordsUse) {
  auto window = ui::Window::make({0, 0, 390, 844});
  auto home = std::make_shared<FakeHome>();
  window->setRootViewController(home->controller);
  window->makeKeyAndVisible();
  std::vector<std::string> applied;
  auto host = QuickPhotoEditsHost::make(
      editor_->row, home, [&](const LightweightPreset& p) { applied.push_back(p.name); },
      {catalog_.catalog, &catalog_.recents});
  int shown = 0;
  presentQuickEditsSheet(host, home, [&] { ++shown; });
  presentQuickEditsSheet(host, home, [&] { ++shown; });  // a double tap: dropped
  EXPECT_TRUE(isPreparingQuickEdits());
  ASSERT_TRUE(waitFor([&] { return shown == 1; }));
  EXPECT_FALSE(isPreparingQuickEdits());
  EXPECT_EQ(home->ended, 2);
  ASSERT_TRUE(home->controller->presentedViewController());
  EXPECT_TRUE(waitFor([&] {
    host->tabThumbnails().flushPending();
    return !host->tabThumbnails().thumbnails().empty();
  }));
  EXPECT_TRUE(host->isSourceLoaded);

  host->apply(host->preset(catalog_.catalog->edits().at("cool")));
  EXPECT_EQ(applied, std::vector<std::string>{"Edit cool"});
  EXPECT_EQ(catalog_.recents.ids(EditMedia::photo), std::vector<std::string>{"cool"});
  host->apply(LightweightPreset{"Kodak", nullptr, {}, std::nullopt, std::nullopt});
  EXPECT_EQ(catalog_.recents.ids(EditMedia::photo).size(), 1u);
  presentQuickEditsSheet(host, home);  // something is presented: dropped
  EXPECT_EQ(home->ended, 3);
  EXPECT_FALSE(isPreparingQuickEdits());
}

// The sheet shows while the photo's preview is still decoding; its thumbnails fill in after.
TEST_F(PhotoEditsHostTest, TheQuickSheetShowsBeforeThePhotosPreviewAndFillsAfter) {
  auto window = ui::Window::make({0, 0, 390, 844});
  auto home = std::make_shared<FakeHome>();
  window->setRootViewController(home->controller);
  window->makeKeyAndVisible();
  auto host = QuickPhotoEditsHost::make(editor_->row, home, [](const LightweightPreset&) {},
                                        {catalog_.catalog, &catalog_.recents});
  // The decode waits until the sheet is up.
  const auto decodeMayStart = fnd::DispatchSemaphore::make(0);
  std::shared_ptr<void> startDecode(nullptr, [decodeMayStart](void*) { decodeMayStart->signal(); });
  QuickPhotoEditsHost::sourceQueue()->async([decodeMayStart] { (void)decodeMayStart->wait(30); });
  int shown = 0;
  presentQuickEditsSheet(host, home, [&] { ++shown; });
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return shown == 1; }, 10));
  ASSERT_TRUE(home->controller->presentedViewController());
  EXPECT_FALSE(host->isSourceLoaded);
  EXPECT_FALSE(host->sourceSize());
  EXPECT_TRUE(host->tabThumbnails().thumbnails().empty());
  startDecode.reset();
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return host->isSourceLoaded; }, 10));
  EXPECT_TRUE(host->sourceSize());
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        host->tabThumbnails().flushPending();
        return host->tabThumbnails().allRendered(host->firstRowPresets());
      },
      10));
}

}  // namespace
}  // namespace mirvok
