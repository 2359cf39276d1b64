// Video frame speed on 8 cores: one edited 1080p frame with a typical look (a film look at 0.8,
// exposure, contrast, saturation, vignette and grain) decoded, rendered and converted as an
// export frame is, with the CPU time of the whole process, and an exact seek in a 1080p H.264
// clip with a keyframe every second plus its edited frame.
// Targets: 16 ms for the frame, 50 ms for the seek, on a quiet machine.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/av/AssetReader.h"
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

// Frames of a 1080p H.264 clip of the sample photo through the export's composition output:
// each pays its decoding, the conversion to the frame the look reads, the edit and the 8-bit
// BGRA picture the writer takes. The clip is read again from the start whenever it ends.
void BM_Frame1080pTypicalLook(benchmark::State& state) {
  mirvok::bench::pinToCores();
  const auto path = std::filesystem::temp_directory_path() /
                    ("mirvok-video-bench-photo-" + std::to_string(getpid()) + ".mov");
  if (!mirvok::bench::writePhotoClip(path.string(), 2)) {
    state.SkipWithError("ffmpeg could not write the clip");
    return;
  }
  const auto asset = av::Asset::make(fnd::URL::fileURL(path));
  const auto composition =
      mirvok::makeVideoComposition(asset, typicalLook(), mirvok::RenderContext::videoContext());
  std::shared_ptr<av::AssetReader> reader;
  std::shared_ptr<av::AssetReaderVideoCompositionOutput> output;
  const auto startReading = [&] {
    reader = av::AssetReader::make(asset);
    output = av::AssetReaderVideoCompositionOutput::make(
        asset->tracksWithMediaType(av::MediaType::video), cg::PixelBuffer::Format::BGRA32);
    output->setVideoComposition(composition);
    reader->addOutput(output);
    return reader->startReading();
  };
  if (!startReading()) state.SkipWithError("the clip cannot be read");
  for (auto _ : state) {
    av::SampleBufferRef frame = output->copyNextSampleBuffer();
    if (!frame) {
      state.PauseTiming();
      const bool started = startReading();
      state.ResumeTiming();
      if (!started || !(frame = output->copyNextSampleBuffer())) {
        state.SkipWithError("no frame");
        break;
      }
    }
    benchmark::DoNotOptimize(frame);
  }
  reader.reset();
  std::filesystem::remove(path);
}
BENCHMARK(BM_Frame1080pTypicalLook)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_ExactSeek1080pH264(benchmark::State& state) {
  mirvok::bench::pinToCores();
  const auto path = std::filesystem::temp_directory_path() /
                    ("mirvok-video-bench-" + std::to_string(getpid()) + ".mp4");
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
      "testsrc2=size=1920x1080:rate=30:duration=6 -c:v libx264 -preset veryfast -g 30 "
      "-keyint_min 30 -sc_threshold 0 -pix_fmt yuv420p \"" +
      path.string() + "\"";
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
