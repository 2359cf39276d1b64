// The camera's live preview: one 1080p sensor frame (1920 × 1080, 32-bit BGRA as the capture
// output delivers it) turned into the preview bitmap with a film look, back and front camera
// (mirrored first), on eight cores. A frame at 30 fps has 33 ms.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "camera/CapturePipeline.h"
#include "platform/coreimage/Context.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/PixelBuffer.h"

namespace {

using namespace mirvok;

std::shared_ptr<cg::PixelBuffer> sensorFrame() {
  auto frame = cg::PixelBuffer::make(1920, 1080, cg::PixelBuffer::Format::BGRA32);
  for (size_t y = 0; y < 1080; ++y) {
    uint8_t* row = frame->baseAddress() + y * frame->bytesPerRow();
    for (size_t x = 0; x < 1920; ++x) {
      row[4 * x] = uint8_t(y * 255 / 1079);
      row[4 * x + 1] = uint8_t((x + y) % 256);
      row[4 * x + 2] = uint8_t(x * 255 / 1919);
      row[4 * x + 3] = 255;
    }
  }
  return frame;
}

void BM_LiveFrameWithLook(benchmark::State& state) {
  const auto frame = sensorFrame();
  const auto context = ci::Context::make();
  CaptureSnapshot shot;
  shot.lookID = "FLM04";
  shot.position = state.range(0) ? av::CaptureDevicePosition::front : av::CaptureDevicePosition::back;
  for (auto _ : state) {
    auto bitmap = renderPreviewFrame(ci::Image::fromPixelBuffer(*frame), shot, *context);
    if (!bitmap) state.SkipWithError("the frame did not render");
    benchmark::DoNotOptimize(bitmap);
  }
}

}  // namespace

BENCHMARK(BM_LiveFrameWithLook)
    ->ArgName("front")
    ->Arg(0)
    ->Arg(1)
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
