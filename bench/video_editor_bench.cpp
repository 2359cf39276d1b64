// The video editor opened on a real clip to its first drawn frame with the look strip's tiles
// (target 300 ms); and its screen hosted over a look strip of 4 sections of 12 looks, a player
// time tick or a drag of the look intensity slider, counting the nodes laid out again
// against the screen's nodes (target: at most 5 %).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Model/MirvokModel.h"
#include "Model/MirvokVideo.h"
#include "Model/StoreEnvironment.h"
#include "bench/BenchSupport.h"
#include "editor/video/VideoEditHostVC.h"
#include "editor/video/VideoEditView.h"
#include "editor/video/VideoEditsHosting.h"
#include "platform/av/Player.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "render/video/VideoEditState.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoFilterThumbnailCache.h"

namespace {

using namespace mirvok;

std::vector<LFilterCollection> sections() {
  std::vector<LFilterCollection> out = {
      {"", {std::make_shared<MirvokFilter>("NO FILTER", "NO FILTER", "No filter", std::nullopt)}}};
  for (int s = 0; s < 4; ++s) {
    LFilterCollection c{"Section " + std::to_string(s), {}};
    for (int i = 0; i < 12; ++i) {
      const std::string id = "S" + std::to_string(s) + "L" + std::to_string(i);
      c.filters.push_back(std::make_shared<MirvokFilter>(id, id, "Look " + id, std::nullopt));
    }
    out.push_back(std::move(c));
  }
  return out;
}

size_t countNodes(const sui::Node& n) {
  size_t c = 1;
  for (const auto& k : n.children()) c += countNodes(*k);
  return c;
}

// One hosted editor screen and what it reads.
struct EditorScreen {
  fnd::TemporaryContainer container;
  std::shared_ptr<VideoFilterThumbnailCache> thumbnails = VideoFilterThumbnailCache::make();
  std::shared_ptr<VideoEditState> state = std::make_shared<VideoEditState>(thumbnails);
  std::shared_ptr<VideoEditorScreenState> screen = std::make_shared<VideoEditorScreenState>();
  std::shared_ptr<VideoEditsHosting> editsHost = VideoEditsHosting::make(state);
  std::shared_ptr<sui::HostingController> host;
  std::unique_ptr<ui::Driver> driver;

  EditorScreen() {
    state->collections = sections();
    state->videoDuration = 10.0;
    screen->player = av::Player::make();
    VideoEditView v;
    v.state = state;
    v.screen = screen;
    v.thumbnails = thumbnails;
    v.editsHost = editsHost;
    host = sui::HostingController::make(v);
    driver = std::make_unique<ui::Driver>(host);
    driver->runUntilIdle();
  }
  sui::Graph& graph() { return host->graph(); }
};

// A real clip (the sample photo filmed as 2 s of 1080p H.264) imported into a fresh store, once.
struct ImportedClip {
  fnd::TemporaryContainer container;
  std::shared_ptr<cd::PersistentContainer> store =
      cd::PersistentContainer::make("mirvok", MirvokModel::shared());
  std::shared_ptr<MirvokVideo> video;

  ImportedClip() {
    store->loadPersistentStores([](const fnd::Error* e) {
      if (e) throw fnd::Error(e->localizedDescription());
    });
    StoreEnvironment::install(store);
    auto folder = MirvokVideoCore::shared()->prepareImportedFileFolder();
    if (!folder || !bench::writePhotoClip((folder->second / "original.mp4").string(), 2)) return;
    video = MirvokVideoCore::shared()->createFromImportedFile(folder->first, "original.mp4");
    MirvokVideoCore::shared()->save(*video);
  }
  ~ImportedClip() { StoreEnvironment::install(nullptr); }
};

// Whether the first frame is shown and every look of the strip's first section has its tile.
bool firstScreenReady(VideoEditHostVC& host) {
  if (!host.screen().firstFrame()) return false;
  const auto& collections = host.state().collections();
  const auto tiles = host.thumbnailCache().thumbnails();
  for (const auto& section : collections) {
    if (section.filters.size() < 2) continue;  // the "no look" section
    for (const auto& look : section.filters)
      if (look && look->id && !tiles.count(*look->id)) return false;
    return true;
  }
  return false;
}

// The editor opened on a real clip as the gallery opens it, to its first drawn window showing
// the clip's first frame and the look strip's first section of tiles rendered from it.
void BM_VideoEditorFirstFrame(benchmark::State& state) {
  bench::pinToCores();
  ui::Host::loadBundleResources();
  ImportedClip clip;
  if (!clip.video) return state.SkipWithError("the clip could not be written (FFmpeg?)");
  const auto url = fnd::URL::fileURL(*MirvokVideoCore::originalFileURL(*clip.video));
  for (auto _ : state) {
    auto root = ui::ViewController::make();
    ui::Driver driver(root);
    auto host = VideoEditHostVC::make(clip.video, url);
    host->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    host->view();
    root->present(host, false);
    driver.runUntilIdle();
    const bool ready = fnd::RunLoop::main().runUntil([&] { return firstScreenReady(*host); }, 60);
    const auto frame = ui::Renderer::render(driver.window(), ui::Screen::main().scale);
    benchmark::DoNotOptimize(frame);
    if (!ready || !frame) state.SkipWithError("no first frame or look tiles");
    state.PauseTiming();
    host->thumbnailCache().cancelled = true;
    host->thumbnailCache().waitForWork();
    host->closeWithoutSaving();
    driver.runUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VideoEditorFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One change on the open screen, then its layout and views.
void relayout(benchmark::State& state, const std::function<void(EditorScreen&, int)>& change) {
  bench::pinToCores();
  EditorScreen s;
  int i = 0;
  for (auto _ : state) {
    change(s, ++i);
    s.driver->runUntilIdle();
  }
  const double total = double(countNodes(s.graph().root()));
  state.counters["nodes"] = total;
  state.counters["relaidOut"] = double(s.graph().layoutStats().nodes);
  state.counters["relaidOutPercent"] = 100 * double(s.graph().layoutStats().nodes) / total;
}

void BM_VideoEditorTimeTick(benchmark::State& state) {
  relayout(state, [](EditorScreen& s, int i) { s.state->playbackTime = 0.03 * (i % 300); });
}
BENCHMARK(BM_VideoEditorTimeTick)->Unit(benchmark::kMillisecond);

// The look panel open, its slider dragged.
void BM_VideoEditorIntensity(benchmark::State& state) {
  relayout(state, [](EditorScreen& s, int i) {
    if (i == 1) {
      s.state->selectedFilterId = "S0L0";
      s.state->isIntensityViewVisible = true;
      s.driver->runUntilIdle();
    }
    s.state->filterIntensity = float(i % 100) / 100;
  });
}
BENCHMARK(BM_VideoEditorIntensity)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
