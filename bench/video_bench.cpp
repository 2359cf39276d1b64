// Video frame speed on 8 cores: one edited 1080p frame with a typical look (a film look at 0.8,
// exposure, contrast, saturation, vignette and grain) rendered as an export renders it, and an
// exact seek in a 1080p H.264 clip with a keyframe every second plus its edited frame.
// Targets: 16 ms for the frame, 50 ms for the seek, on a quiet machine.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/coreimage/TestSupport.h"
#include "platform/foundation/URL.h"
#include "render/photo/RenderContext.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"

namespace {

std::shared_ptr<mirvok::FilterHolder> typicalLook() {
  auto holder = mirvok::FilterHolder::make();
  holder->update([](mirvok::FrameSettings& s) {
    s.current = mirvok::videoFilter("FLM01");
    s.intensity = 0.8f;
  });
  mirvok::VideoEffectValues v;
  v.brightness = 0.3f;
  v.contrast = 1.05f;
  v.saturation = 1.1f;
  v.vignette = 0.5f;
  v.grainAmount = 0.3f;
  mirvok::VideoEffectChain::configure(*holder, v, 0, mirvok::VideoEffectChain::makeEffects());
  return holder;
}

void BM_Frame1080pTypicalLook(benchmark::State& state) {
  mirvok::bench::pinToCores();
  const ci::Image source = ci::test::floatImage(1920, 1080, [](int x, int y) {
    return std::array<float, 4>{x / 1920.0f, y / 1080.0f, ((x ^ y) & 255) / 255.0f, 1};
  });
  const mirvok::FrameContext frame{typicalLook(), mirvok::RenderContext::videoContext(),
                                   std::nullopt, std::make_shared<mirvok::FrameRateState>(),
                                   1.0 / 30};
  std::vector<std::uint8_t> out(1920 * 1080 * 4);
  const cg::Rect rect(0, 0, 1920, 1080);
  std::int64_t i = 0;
  for (auto _ : state) {
    const ci::Image edited = mirvok::renderFrame(source, av::Time(20 * i++, 600), frame);
    frame.context->render(edited, out.data(), 1920 * 4, rect, ci::Format::RGBA8,
                          cg::ColorSpace::sRGB());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Frame1080pTypicalLook)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ExactSeek1080pH264(benchmark::State& state) {
  mirvok::bench::pinToCores();
  const auto path = std::filesystem::temp_directory_path() /
                    ("mirvok-video-bench-" + std::to_string(getpid()) + ".mp4");
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
      "testsrc2=size=1920x1080:rate=30:duration=6 -c:v libx264 -preset veryfast -g 30 "
      "-keyint_min 30 -sc_threshold 0 -pix_fmt yuv420p \"" + path.string() + "\"";
  if (std::system(command.c_str()) != 0) {
    state.SkipWithError("ffmpeg could not write the clip");
    return;
  }
  const auto asset = av::Asset::make(fnd::URL::fileURL(path));
  auto generator = av::AssetImageGenerator::make(asset);
  generator->setVideoComposition(
      mirvok::makeVideoComposition(asset, typicalLook(), mirvok::RenderContext::videoContext()));
  generator->setRequestedTimeToleranceBefore(av::Time::zero());
  generator->setRequestedTimeToleranceAfter(av::Time::zero());
  // Late in each second: the decoder runs from the keyframe to the frame.
  const double times[] = {0.9, 3.8, 1.93, 4.87, 2.5};
  int i = 0;
  for (auto _ : state) {
    auto image = generator->copyCGImage(av::Time::withSeconds(times[i++ % 5], 600));
    if (!image) state.SkipWithError("no frame");
    benchmark::DoNotOptimize(image);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ExactSeek1080pH264)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
