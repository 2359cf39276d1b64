// The photo editor's live preview: a typical edit (a look, grain, a blur, a texture and two text
// layers) re-rendered from a copy of the edit, as each slider change asks for it, at the
// 660-point screen preview. The process keeps to eight cores; the CPU column is the time of all
// threads together, which is what one core would take.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace {

using namespace mirvok;

using bench::samplePhoto;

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
}

}  // namespace

BENCHMARK(BM_LivePreviewTypicalEdit)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv) {
  mirvok::bench::pinToCores();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
