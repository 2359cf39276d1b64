// The video editor opened on a real clip to its first drawn frame with the look strip's tiles
// (target 300 ms); a clip with a look playing in it, the main thread's and the process's CPU
// against FFmpeg's decode, lut3d and scale; and its screen hosted over a look strip of 4 sections of 12 looks, a player
// time tick or a drag of the look intensity slider, counting the nodes laid out again
// against the screen's nodes (target: at most 5 %).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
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
#include "platform/av/layer/PlayerLayer.h"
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
#include "render/photo/LFilter.h"
#include "render/photo/RenderContext.h"
#include "render/video/VideoEditState.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoEditMapping.h"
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

// A real clip (the sample photo filmed as H.264, 1080p unless `size` says) imported into a fresh
// store, once, with a look chosen when `look` names one.
struct ImportedClip {
  fnd::TemporaryContainer container;
  std::shared_ptr<cd::PersistentContainer> store =
      cd::PersistentContainer::make("mirvok", MirvokModel::shared());
  std::shared_ptr<MirvokVideo> video;
  std::filesystem::path file;

  explicit ImportedClip(int seconds = 2, const std::string& size = "1920x1080",
                        const std::string& look = "") {
    store->loadPersistentStores([](const fnd::Error* e) {
      if (e) throw fnd::Error(e->localizedDescription());
    });
    StoreEnvironment::install(store);
    auto folder = MirvokVideoCore::shared()->prepareImportedFileFolder();
    if (!folder) return;
    file = folder->second / "original.mp4";
    if (!bench::writePhotoClip(file.string(), seconds, size)) return;
    video = MirvokVideoCore::shared()->createFromImportedFile(folder->first, "original.mp4");
    if (!look.empty()) {
      VideoEditState edit;
      edit.selectedFilterId = look;
      VideoEditMapping::save(edit, *video);
    }
    MirvokVideoCore::shared()->save(*video);
  }
  ~ImportedClip() { StoreEnvironment::install(nullptr); }
};

// The editor opened on a clip over a plain screen, as the gallery presents it.
struct OpenEditor {
  std::shared_ptr<ui::ViewController> root = ui::ViewController::make();
  ui::Driver driver{root};
  std::shared_ptr<VideoEditHostVC> host;

  explicit OpenEditor(const ImportedClip& clip) {
    host = VideoEditHostVC::make(
        clip.video, fnd::URL::fileURL(*MirvokVideoCore::originalFileURL(*clip.video)));
    host->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    host->view();
    root->present(host, false);
    driver.runUntilIdle();
  }
  ~OpenEditor() {
    host->thumbnailCache().cancelled = true;
    host->thumbnailCache().waitForWork();
    host->closeWithoutSaving();
    driver.runUntilIdle();
  }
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
  for (auto _ : state) {
    auto editor = std::make_unique<OpenEditor>(clip);
    const bool ready =
        fnd::RunLoop::main().runUntil([&] { return firstScreenReady(*editor->host); }, 60);
    const auto frame = ui::Renderer::render(editor->driver.window(), ui::Screen::main().scale);
    benchmark::DoNotOptimize(frame);
    if (!ready || !frame) state.SkipWithError("no first frame or look tiles");
    state.PauseTiming();
    editor.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VideoEditorFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The first player layer in the tree under `layer`.
av::PlayerLayer* findPlayerLayer(ui::Layer& layer) {
  if (auto* found = dynamic_cast<av::PlayerLayer*>(&layer)) return found;
  for (const auto& sub : layer.sublayers())
    if (auto* found = findPlayerLayer(*sub)) return found;
  return nullptr;
}

// A 1280 x 720 clip with a look playing in the editor, a frame at a time on the screen's clock:
// each step lets the player show its next frame, then draws the window. The main thread's and
// the process's CPU over kFrames frames (the look strip's rendering stopped first), against
// FFmpeg decoding the same frames through lut3d on the look's table and scaling them to the
// size the player shows them at (its CPU for kFrames frames less that for one: start-up and
// the .cube parsing left out). main_core is the main thread's share of a core at 30 fps.
void BM_VideoEditorPlaybackCpu(benchmark::State& state) {
  constexpr int kFrames = 60;
  constexpr char kLook[] = "FLM01";
  bench::pinToCores();
  ui::Host::loadBundleResources();
  ImportedClip clip(3, "1280x720", kLook);
  if (!clip.video) return state.SkipWithError("the clip could not be written (FFmpeg?)");
  const std::string cube = (clip.file.parent_path() / "look.cube").string();
  bench::writeCube(*bundlePicture(*lookupTablePictureName(kLook)), cube);
  OpenEditor editor(clip);
  auto& host = *editor.host;
  if (!fnd::RunLoop::main().runUntil([&] { return bool(host.screen().firstFrame()); }, 60))
    return state.SkipWithError("no first frame");
  host.thumbnailCache().cancelled = true;
  host.thumbnailCache().waitForWork();
  auto player = host.screen().player();
  av::PlayerLayer* layer = findPlayerLayer(editor.driver.window().layer());
  if (!player || !layer) return state.SkipWithError("no player on screen");
  player->play();
  double mainCpu = 0, processCpu = 0;
  int frames = 0;
  for (auto _ : state) {
    const double main0 = bench::threadCpuSeconds(), process0 = bench::processCpuSeconds();
    for (int i = 0; i < kFrames; ++i) {
      const av::Time last = player->currentFrameTime();
      const auto next = [&] { return player->currentFrameTime() != last; };
      // The clock moves on in half frames until the decoder has answered with the next one.
      for (int step = 0; step < 600 && !next(); ++step) {
        editor.driver.advance(1.0 / 60);
        fnd::RunLoop::main().runUntil(next, 0.02);
      }
      if (!next()) return state.SkipWithError("the player stopped showing frames");
      benchmark::DoNotOptimize(
          ui::Renderer::render(editor.driver.window(), ui::Screen::main().scale));
    }
    mainCpu += bench::threadCpuSeconds() - main0;
    processCpu += bench::processCpuSeconds() - process0;
    frames += kFrames;
  }
  player->pause();
  const cg::Size shown = layer->videoRect().size;
  const double scale = ui::Screen::main().scale;
  const std::string size = std::to_string(2 * std::lround(shown.width * scale / 2)) + ":" +
                           std::to_string(2 * std::lround(shown.height * scale / 2));
  const auto peer = [&](int n) {
    return bench::runMeasured({"ffmpeg", "-v", "error", "-nostdin", "-i", clip.file.string(),
                               "-frames:v", std::to_string(n), "-vf",
                               "lut3d=file=" + cube + ":interp=trilinear,scale=" + size, "-f",
                               "null", "-"});
  };
  const bench::ProcessFigures all = peer(kFrames), one = peer(1);
  if (all.wall < 0 || one.wall < 0) return state.SkipWithError("ffmpeg failed");
  const double peerPerFrame = std::max(all.cpu - one.cpu, 1e-6) / (kFrames - 1);
  state.counters["main_ms/frame"] = mainCpu / frames * 1e3;
  state.counters["process_ms/frame"] = processCpu / frames * 1e3;
  state.counters["peer_ms/frame"] = peerPerFrame * 1e3;
  state.counters["main_core"] = mainCpu / frames * 30;
  state.counters["cpu_ratio"] = processCpu / frames / peerPerFrame;
}
BENCHMARK(BM_VideoEditorPlaybackCpu)->Unit(benchmark::kMillisecond)->Iterations(2);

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
