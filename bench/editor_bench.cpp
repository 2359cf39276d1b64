// The photo editor's live preview of a typical edit (a look, grain, a blur, a texture and two
// text layers) at the 660-point screen preview: the first preview of an editor just made, a
// change of grain size (a new grain for each render), and a drag of the grain amount (the grain
// kept between renders), each re-rendered from a copy of the edit as the screen asks for it.
// The process keeps to eight cores; the CPU column is the time of all threads together, which
// is what one core would take.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

#include "platform/foundation/DispatchQueue.h"

namespace {

using namespace mirvok;

using bench::samplePhoto;

// The process's peak resident memory, in MiB.
double peakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

std::shared_ptr<KivEditor> typicalEditor() {
  auto editor = KivEditor::make(samplePhoto(880, 660), {880, 660});
  editor->selectedFilter = "FLM05";
  editor->filterIntensity = 0.8f;
  LAdjustments& a = *editor->adjustments;
  a.contrast = 1.1f;
  a.grainAmount = 0.5f;
  a.filmBlur = 0.3f;
  a.texturePaperID = 1;
  a.texturePaperIntensity = 0.7f;
  for (const char* text : {"SUMMER 98", "Kodak Gold"}) {
    TextLayerModel layer;
    layer.text = text;
    layer.styleId = "analog";
    layer.centerY = editor->textLayers.empty() ? 0.2 : 0.8;
    editor->textLayers.push_back(layer);
  }
  return editor;
}

void BM_LivePreviewTypicalEdit(benchmark::State& state) {
  const auto editor = typicalEditor();
  float grain = 0.5f;
  // A slider step, then the render the screen queues for it.
  const auto step = [&] {
    grain = grain > 0.9f ? 0.1f : grain + 0.01f;
    editor->adjustments->grainAmount = grain;
    auto picture = editor->renderSnapshot()->renderPreviewImage(true);
    benchmark::DoNotOptimize(picture);
  };
  // Warm: the editor's first renders load the look, the texture and the fonts.
  for (int i = 0; i < 3; ++i) step();
  for (auto _ : state) step();
  state.counters["peakMiB"] = peakMiB();
}

void BM_FirstPreviewTypicalEdit(benchmark::State& state) {
  // Warm once: the look, the texture and the fonts are loaded for the process, not per editor.
  benchmark::DoNotOptimize(typicalEditor()->renderSnapshot()->renderPreviewImage(true));
  for (auto _ : state) {
    state.PauseTiming();
    const auto editor = typicalEditor();
    state.ResumeTiming();
    benchmark::DoNotOptimize(editor->renderSnapshot()->renderPreviewImage(true));
  }
  state.counters["peakMiB"] = peakMiB();
}

void BM_LivePreviewGrainSizeChange(benchmark::State& state) {
  const auto editor = typicalEditor();
  int64_t size = 0;
  const auto step = [&] {
    size = (size + 1) % 3;
    editor->adjustments->grainSize = size;
    benchmark::DoNotOptimize(editor->renderSnapshot()->renderPreviewImage(true));
  };
  for (int i = 0; i < 3; ++i) step();
  for (auto _ : state) step();
  state.counters["peakMiB"] = peakMiB();
}

}  // namespace

BENCHMARK(BM_FirstPreviewTypicalEdit)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LivePreviewGrainSizeChange)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LivePreviewTypicalEdit)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  mirvok::bench::pinToCores();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
