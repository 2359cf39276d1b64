// The whole app, headless, on one large photo: imported from the person's pictures, the
// gallery's QUICK EDITS left to render every thumbnail, the photo editor opened (time to its
// first preview), its look strip and EDITS tab left to render every thumbnail, a look with
// grain, texture and blur applied, and the picture exported. The photo is a JPEG of 12 and of
// 48 megapixels written by our encoder into a temporary folder at the start and removed after.
// peakMiB is the process's peak resident memory over the walk (the peak is reset before each
// photo), beside the seconds of each step and the peak at its end (<step>PeakMiB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "app/AppDelegate.h"
#include "app/SceneDelegate.h"
#include "app/startup/AppStartup.h"
#include "bench/BenchSupport.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "home/HomeVC.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/RenderGate.h"
#include "render/photo/TextureManager.h"
#include "tools/seed-catalog/CatalogSeed.h"

namespace {

using namespace mirvok;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double statusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(key) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size()));
  return 0;
}
double peakMiB() { return statusKiB("VmHWM") / 1024; }

// Starts the peak resident figure again from what is resident now.
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The sample photo enlarged to w × h, written as a baseline JPEG at quality 0.9.
bool writePhoto(const fs::path& file, size_t w, size_t h) {
  const auto src = cg::ImageSource::createWithURL(bench::realPhotoPaths().front());
  const auto original = src ? src->createImage(0) : nullptr;
  if (!original) return false;
  const auto scaled = cg::resampledImage(*original, w, h);
  auto destination = cg::ImageDestination::createWithURL(file.string(), "public.jpeg", 1);
  if (!destination || !scaled) return false;
  destination->addImage(scaled, {{cg::kImageDestinationLossyCompressionQuality, 0.9}});
  return destination->finalize();
}

class Walk {
 public:
  explicit Walk(benchmark::State& state) : state_(state) {}

  // False (with the reason on the state) when a step did not come to its end.
  bool run(size_t width, size_t height) {
    ph::PhotoLibrary::resetSharedForTesting();
    setenv("MIRVOK_PHOTOS", (home_.root() / "PhotoLibrary").c_str(), 1);
    const fs::path pictures = home_.root() / "Pictures";
    fs::create_directories(pictures);
    fnd::UserDefaults::standard()->set("photosImportFolder", pictures.string());
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                       ph::AuthorizationStatus::authorized);
    if (!writePhoto(pictures / "IMG_0001.JPG", width, height)) return fail("no photo written");
    seed::SeedRequest request;
    request.makesMedia = false;
    if (!seed::seedConfiguredDatabase(fnd::Bundle::main(), request)) return fail("no catalog");
    resetPeak();

    driver_ = std::make_unique<ui::Driver>(nullptr);
    ui::Application::shared().reset();
    installAppParts();
    const auto window = std::static_pointer_cast<ui::Window>(driver_->window().shared_from_this());
    ui::Application::shared().launch(AppDelegate::make(), std::make_shared<SceneDelegate>(),
                                     window, {});
    driver_->runUntilIdle();
    home_vc_ = std::dynamic_pointer_cast<HomeVC>(driver_->window().rootViewController());
    if (!home_vc_) return fail("no gallery");

    auto t = Clock::now();
    driver_->tap("home.cta");
    if (!waitFor([&] { return driver_->find("pickerAddButton") != nullptr; }))
      return fail("no picker");
    for (const auto& record : ph::PhotoLibrary::shared()->state().allAssets())
      driver_->tap(record.localIdentifier);
    driver_->tap("pickerAddButton");
    if (!waitFor([&] { return !home_vc_->isImporting && !home_vc_->presentedViewController(); }))
      return fail("import did not end");
    driver_->runUntilIdle();
    if (home_vc_->gridItems.size() != 1) return fail("the photo was not imported");
    state_.counters["importS"] = since(t);
    state_.counters["importPeakMiB"] = peakMiB();

    // The gallery's quick edits on the selected photo.
    t = Clock::now();
    if (!home_vc_->isSelected(0)) driver_->tap("gridCell.0");
    home_vc_->openQuickEditsForSelection();
    if (!waitFor([&] { return home_vc_->presentedViewController() != nullptr; }))
      return fail("no quick edits");
    if (!waitForRendersToSettle(true)) return fail("quick edits kept rendering");
    state_.counters["quickEditsS"] = since(t);
    state_.counters["quickEditsPeakMiB"] = peakMiB();
    home_vc_->dismiss(false);
    driver_->runUntilIdle();

    // The editor, to its first preview.
    t = Clock::now();
    driver_->doubleTap("gridCell.0");
    if (!waitFor([&] {
          editor_ = std::dynamic_pointer_cast<EditVC>(driver_->topViewController());
          return editor_ && editor_->previewImageView.lock()->image() &&
                 driver_->find("editorDoneButton");
        }))
      return fail("the editor did not show its preview");
    state_.counters["firstPreviewS"] = since(t);
    state_.counters["firstPreviewPeakMiB"] = peakMiB();

    // The EDITS tab (the editor opens on it) and the look strip, every thumbnail.
    t = Clock::now();
    tapMenu(EditVC::kivs);
    const auto host = editor_->photoEditsHost ? editor_->photoEditsHost->editsHost() : nullptr;
    if (!host) return fail("no EDITS tab");
    if (!waitFor([&] { return host->tabThumbnails().isIdle(); }) || !waitForRendersToSettle(false))
      return fail("the EDITS tab kept rendering");
    state_.counters["editsThumbnails"] = double(host->tabThumbnails().thumbnails().size());
    state_.counters["editsTabS"] = since(t);
    state_.counters["editsTabPeakMiB"] = peakMiB();
    t = Clock::now();
    tapMenu(EditVC::filtersMenu);
    if (!waitForRendersToSettle(false)) return fail("the look strip kept rendering");
    state_.counters["lookStripS"] = since(t);
    state_.counters["lookStripPeakMiB"] = peakMiB();

    // A look with grain, a texture and blur.
    t = Clock::now();
    driver_->tap("look.1.1");
    auto& adjustments = *editor_->kivEditor->adjustments;
    adjustments.grainAmount = 0.6f;
    adjustments.grainSize = 3;
    adjustments.textureDustID = 1;
    adjustments.filmBlur = 0.5f;
    editor_->renderPreview(std::nullopt, false);
    if (!waitForRendersToSettle(true)) return fail("the edited preview kept rendering");
    state_.counters["editS"] = since(t);
    state_.counters["editPeakMiB"] = peakMiB();

    // Done, then the export sheet's call to action.
    t = Clock::now();
    driver_->tap("editorDoneButton");
    driver_->advance(1);
    driver_->tap("saveCTA");
    if (!waitFor([&] { return !home_vc_->presentedViewController(); }))
      return fail("the export did not end");
    state_.counters["exportS"] = since(t);
    state_.counters["exportPeakMiB"] = peakMiB();
    if (fnd::UserDefaults::standard()->integer("exportCounter") != 1)
      return fail("nothing exported");
    return true;
  }

  void quit() {
    editor_.reset();
    if (driver_) finishAppWork();
    driver_.reset();
    home_vc_.reset();
    HomeVC::waitForBackgroundWork();
    EditsThumbnailCache::waitForRendersInFlight();
    TextureManager::shared().waitForPreloads();
    ui::Application::shared().reset();
    ph::PhotoLibrary::resetSharedForTesting();
  }

 private:
  bool fail(const std::string& why) {
    state_.SkipWithError(why.c_str());
    return false;
  }

  void tapMenu(int64_t row) {
    auto& menu = *editor_->menuCollectionView.lock();
    menu.scrollToItem({0, row}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver_->runUntilIdle();
    driver_->tap("menu." + std::to_string(row));
    driver_->runUntilIdle();
  }

  // Runs the loop with the clock moving until `done` holds; false after ten minutes.
  bool waitFor(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return done();
        },
        600);
  }

  // Every render the screens asked for has run: no photo render holds or waits for the gate
  // while the loop turns for a second of real time (after one began, with `afterOne`).
  bool waitForRendersToSettle(bool afterOne) {
    auto quietSince = Clock::now();
    bool began = !afterOne;
    return waitFor([&] {
      const auto& gate = RenderGate::shared();
      if (gate.running() > 0 || gate.waiting() > 0) {
        began = true;
        quietSince = Clock::now();
      }
      return began && since(quietSince) >= 1.0;
    });
  }

  benchmark::State& state_;
  fnd::TemporaryContainer home_;
  std::unique_ptr<ui::Driver> driver_;
  std::shared_ptr<HomeVC> home_vc_;
  std::shared_ptr<EditVC> editor_;
};

void BM_EditorWalk(benchmark::State& state) {
  const size_t w = size_t(state.range(0)), h = size_t(state.range(1));
  double peak = 0;
  for (auto _ : state) {
    Walk walk(state);
    const bool done = walk.run(w, h);
    peak = peakMiB();
    walk.quit();
    if (!done) break;
  }
  state.counters["megapixels"] = double(w * h) / 1e6;
  state.counters["peakMiB"] = peak;
}
// 12 MP first: the peak is reset between photos, but what the allocator keeps is not.
BENCHMARK(BM_EditorWalk)
    ->Args({4000, 3000})
    ->Args({8000, 6000})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  bench::pinToCores();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
