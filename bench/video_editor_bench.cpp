// The video editor screen hosted as the editor hosts it, over a look strip of 4 sections of 12
// looks: the time from hosting it to its first layout and first frame shown (target 300 ms),
// and a player time tick or a drag of the look intensity slider, counting the nodes laid out again
// against the screen's nodes (target: at most 5 %).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "editor/video/VideoEditView.h"
#include "editor/video/VideoEditsHosting.h"
#include "platform/av/Player.h"
#include "platform/foundation/Container.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Driver.h"
#include "render/video/VideoEditState.h"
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

void BM_VideoEditorFirstFrame(benchmark::State& state) {
  bench::pinToCores();
  size_t nodes = 0;
  for (auto _ : state) {
    EditorScreen s;
    nodes = countNodes(s.graph().root());
    state.PauseTiming();
    s.driver.reset();
    s.host.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_VideoEditorFirstFrame)->Unit(benchmark::kMillisecond);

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
