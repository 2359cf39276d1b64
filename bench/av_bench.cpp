// Video export speed: a 1080p30 clip read through a composition with a film look (a 64-step
// colour look-up table) and moving grain, written as H.264 at 8 Mbit/s with its audio copied,
// on 8 cores. FFmpeg does the same job with lut3d and noise into libx264 at the same preset,
// bit rate and thread setting; the two run in turns in each iteration so load hits both.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/av/AssetReader.h"
#include "platform/av/AssetWriter.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"
#include "platform/coreimage/Vector.h"
#include "platform/gpu/ColorLookupFilter.h"
#include "platform/gpu/Context.h"
#include "render/photo/RenderContext.h"

namespace {

constexpr int kSeconds = 5;
constexpr int kBitRate = 8000000;
constexpr int kSteps = 64;  // look-up table steps per channel
constexpr float kGrain = 0.1f;

// The look, on sRGB-encoded values: warm highlights, lifted blacks, cooled blues.
void look(float r, float g, float b, float out[3]) {
  out[0] = std::min(1.0f, 0.9f * r + 0.08f);
  out[1] = 0.95f * g + 0.02f;
  out[2] = 0.8f * b + 0.1f;
}

// The table as the look-up filter's square picture: 8 × 8 tiles of 64 × 64.
cg::ImageRef tablePicture() {
  const int side = kSteps * 8;
  auto bitmap = cg::Bitmap::make(side, side, cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                 cg::ColorSpace::sRGB());
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int b = (y / kSteps) * 8 + x / kSteps, r = x % kSteps, g = y % kSteps;
      float o[3];
      look(r / float(kSteps - 1), g / float(kSteps - 1), b / float(kSteps - 1), o);
      uint8_t* p = bitmap->row(size_t(y)) + x * 4;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::lround(o[c] * 255));
      p[3] = 255;
    }
  return bitmap->takeImage();
}

// The same table for FFmpeg's lut3d, red fastest.
void writeCube(const std::string& path) {
  std::ofstream out(path);
  out << "LUT_3D_SIZE " << kSteps << "\n";
  for (int b = 0; b < kSteps; ++b)
    for (int g = 0; g < kSteps; ++g)
      for (int r = 0; r < kSteps; ++r) {
        float o[3];
        look(r / float(kSteps - 1), g / float(kSteps - 1), b / float(kSteps - 1), o);
        out << std::lround(o[0] * 255) / 255.0 << " " << std::lround(o[1] * 255) / 255.0 << " "
            << std::lround(o[2] * 255) / 255.0 << "\n";
      }
}

// The look, then grey grain overlaid; the grain moves with the frame time.
av::VideoComposition::FilteringHandler lookAndGrain(cg::ImageRef table) {
  auto tableImage = std::make_shared<gpu::Image>(gpu::Image::fromCGImage(table).unpremultiplyingAlpha());
  return [tableImage](const std::shared_ptr<av::AsynchronousCIImageFilteringRequest>& request) {
    const ci::Image& source = request->sourceImage();
    const cg::Rect extent = source.extent();
    gpu::ColorLookupFilter f;
    f.inputImage = gpu::Image::fromCIImage(source).unpremultiplyingAlpha();
    f.inputColorLookupTable = *tableImage;
    const ci::Image looked = mirvok::RenderContext::gpuContext()->makeCIImage(*f.outputImage());
    const double shift = double(request->compositionTime().value() % 997 * 131);
    const ci::Image grain =
        ci::Filter::make("CIRandomGenerator")
            ->outputImage()
            ->transformed(cg::AffineTransform::translation(shift, std::floor(shift * 0.37)))
            .applyingFilter("CIColorMatrix",
                            {{"inputRVector", ci::Vector(kGrain, 0, 0, 0)},
                             {"inputGVector", ci::Vector(kGrain, 0, 0, 0)},
                             {"inputBVector", ci::Vector(kGrain, 0, 0, 0)},
                             {"inputAVector", ci::Vector(0, 0, 0, 0)},
                             {"inputBiasVector", ci::Vector(0.5 - kGrain / 2, 0.5 - kGrain / 2,
                                                            0.5 - kGrain / 2, 1)}})
            .cropped(extent);
    request->finishWithImage(
        grain.applyingFilter("CIOverlayBlendMode", {{"inputBackgroundImage", looked}}).cropped(extent),
        nullptr);
  };
}

struct Files {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "mirvok-av-bench";
  std::string source = (dir / "source.mov").string();
  std::string cube = (dir / "look.cube").string();
  std::string ours = (dir / "ours.mov").string();
  std::string peer = (dir / "peer.mov").string();
};

bool prepare(const Files& f) {
  std::filesystem::create_directories(f.dir);
  writeCube(f.cube);
  if (std::filesystem::exists(f.source)) return true;
  const std::string d = std::to_string(kSeconds);
  const std::string command =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=" + d +
      " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + d +
      " -c:v libx264 -preset veryfast -b:v 12M -pix_fmt yuv420p -c:a aac " + f.source;
  return std::system(command.c_str()) == 0;
}

// CPU seconds of this process or of its finished children so far.
double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our export: reader → composition → writer, pumped as the exporter does.
double exportOurs(const Files& f, const cg::ImageRef& table) {
  std::filesystem::remove(f.ours);
  const auto start = std::chrono::steady_clock::now();
  auto asset = av::Asset::make(fnd::URL::fileURL(f.source));
  auto video = asset->tracksWithMediaType(av::MediaType::video).at(0);
  auto audio = asset->tracksWithMediaType(av::MediaType::audio).at(0);
  auto reader = av::AssetReader::make(asset);
  auto videoOut = av::AssetReaderVideoCompositionOutput::make({video}, cg::PixelBuffer::Format::BGRA32);
  videoOut->setVideoComposition(av::VideoComposition::makeWithAsset(asset, lookAndGrain(table)));
  reader->addOutput(videoOut);
  auto audioOut = av::AssetReaderTrackOutput::make(audio);
  reader->addOutput(audioOut);
  auto writer = av::AssetWriter::make(fnd::URL::fileURL(f.ours), av::kFileTypeQuickTimeMovie);
  av::VideoSettings s;
  s.width = 1920, s.height = 1080, s.averageBitRate = kBitRate, s.expectedSourceFrameRate = 30;
  s.colorPrimaries = s.transferFunction = s.yCbCrMatrix = av::kVideoColorITU_R_709_2;
  auto videoIn = av::AssetWriterInput::make(av::MediaType::video, s);
  auto audioIn = av::AssetWriterInput::make(av::MediaType::audio, std::nullopt,
                                            audio->formatDescriptions().at(0));
  writer->addInput(videoIn);
  writer->addInput(audioIn);
  if (!reader->startReading() || !writer->startWriting()) return -1;
  writer->startSessionAtSourceTime(av::Time::zero());
  std::promise<void> videoDone, audioDone;
  const auto pump = [](std::shared_ptr<av::AssetWriterInput> in,
                       std::shared_ptr<av::AssetReaderOutput> out, std::promise<void>& done) {
    in->requestMediaDataWhenReady(fnd::DispatchQueue::make("bench.pump"), [in, out, &done] {
      while (in->isReadyForMoreMediaData()) {
        av::SampleBufferRef sample = out->copyNextSampleBuffer();
        if (!sample || !in->append(sample)) {
          in->markAsFinished();
          done.set_value();
          return;
        }
      }
    });
  };
  pump(videoIn, videoOut, videoDone);
  pump(audioIn, audioOut, audioDone);
  videoDone.get_future().wait();
  audioDone.get_future().wait();
  if (reader->status() != av::AssetReader::Status::completed) {
    std::fprintf(stderr, "read failed: %s\n", reader->error() ? reader->error()->what() : "?");
    return -1;
  }
  std::promise<void> finished;
  writer->finishWriting([&] { finished.set_value(); });
  finished.get_future().wait();
  return writer->status() == av::AssetWriter::Status::completed ? seconds(start) : -1;
}

double exportPeer(const Files& f) {
  const std::string command = "ffmpeg -nostdin -loglevel error -y -i " + f.source +
                              " -vf lut3d=file=" + f.cube + ":interp=trilinear,noise=alls=12:allf=t"
                              " -pix_fmt yuv420p -c:v libx264 -preset " + av::kEncoderSpeedPreset +
                              " -profile:v high" +
                              " -b:v " + std::to_string(kBitRate) + " -threads 0 -c:a copy " + f.peer;
  const auto start = std::chrono::steady_clock::now();
  return std::system(command.c_str()) == 0 ? seconds(start) : -1;
}

void BM_Export1080pWithLookAndGrain(benchmark::State& state) {
  mirvok::bench::pinToCores();  // FFmpeg, started from here, inherits it
  Files files;
  if (!prepare(files)) return state.SkipWithError("ffmpeg cannot make the source clip");
  const cg::ImageRef table = tablePicture();
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const double cpu0 = cpuSeconds(RUSAGE_SELF), child0 = cpuSeconds(RUSAGE_CHILDREN);
    const double a = exportOurs(files, table);
    const double cpu1 = cpuSeconds(RUSAGE_SELF);
    const double b = exportPeer(files);
    const double child1 = cpuSeconds(RUSAGE_CHILDREN);
    if (a < 0 || b < 0) return state.SkipWithError("an export failed");
    state.SetIterationTime(a);
    ours += a, peer += b;
    // Cores busy on average: how much of the 8 each side got while others used the machine.
    std::fprintf(stderr,
                 "ours %.2f s (%.2fx real time, %.1f cores busy)  ffmpeg %.2f s (%.1f cores busy)  "
                 "ours/ffmpeg %.2f\n",
                 a, kSeconds / a, (cpu1 - cpu0) / a, b, (child1 - child0) / b, a / b);
  }
  const double n = double(state.iterations());
  state.counters["ours_s"] = ours / n;
  state.counters["ffmpeg_s"] = peer / n;
  state.counters["ratio"] = ours / peer;
  state.counters["x_realtime"] = kSeconds * n / ours;
  std::filesystem::remove_all(files.dir);
}

}  // namespace

BENCHMARK(BM_Export1080pWithLookAndGrain)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
