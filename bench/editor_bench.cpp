// The photo editor's live preview: a typical edit (a look, grain, a blur, a texture and two text
// layers) re-rendered from a copy of the edit, as each slider change asks for it, at the
// 660-point screen preview. The process keeps to eight cores; the CPU column is the time of all
// threads together, which is what one core would take.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <string>
#include <vector>

#include "platform/graphics/ImageSource.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace {

using namespace mirvok;

// The sample photo scaled to w × h.
std::shared_ptr<const ui::Image> photo(size_t w, size_t h) {
  const auto src = cg::ImageSource::createWithURL(std::string(MIRVOK_SOURCE_DIR) +
                                                  "/render/photo/testdata/chelsea.png");
  const auto scaled = cg::resampledImage(*src->createImage(0), w, h);
  const auto rgba = scaled->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  std::vector<uint8_t> px;
  px.reserve(w * h * 4);
  for (size_t y = 0; y < h; ++y) px.insert(px.end(), rgba->row(y), rgba->row(y) + w * 4);
  return ui::Image::make(int64_t(w), int64_t(h), std::move(px));
}

std::shared_ptr<KivEditor> typicalEditor() {
  auto editor = KivEditor::make(photo(880, 660), {880, 660});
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
  for (auto _ : state) {
    // A slider step, then the render the screen queues for it.
    grain = grain > 0.9f ? 0.1f : grain + 0.01f;
    editor->adjustments->grainAmount = grain;
    auto picture = editor->renderSnapshot()->renderPreviewImage(true);
    benchmark::DoNotOptimize(picture);
  }
}

}  // namespace

BENCHMARK(BM_LivePreviewTypicalEdit)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv) {
  // Eight cores for the renders: workers inherit the affinity of the thread that starts them.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  for (int c = 0; c < 8; ++c) CPU_SET(c, &cores);
  sched_setaffinity(0, sizeof cores, &cores);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
