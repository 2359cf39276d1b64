// Photo renderer speed: a typical edit at preview and full size on 8 threads and on all (CPU is
// the whole process's, over all threads), the look-up step alone (and the video export's) beside
// FFmpeg's lut3d on the same table exported as a .cube file, and a whole export process beside an
// FFmpeg chain.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/coreimage/Context.h"
#include "platform/gpu/ColorLookupFilter.h"
#include "platform/gpu/Context.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/LFilter.h"
#include "render/photo/RenderContext.h"

namespace {

using namespace mirvok;

const char* const kLook = "FLM05";

using bench::samplePhoto;

std::shared_ptr<LAdjustments> typicalEdit(double scale, double width) {
  auto a = LAdjustments::make();
  a->scale = scale;
  a->inputImageSize = {width / scale, 0};
  a->contrast = 1.1f;
  a->saturation = 1.1f;
  a->highlight = 0.8f;
  a->shadow = 0.3f;
  a->whiteBalance = 6000;
  a->vignette = 0.3f;
  a->grainAmount = 0.5f;
  a->halationAmount = 0.4f;
  a->smearIntensity = 0.3f;
  return a;
}

// The editor's context on state.range(0) threads (0: all of them).
std::shared_ptr<ci::Context> contextOn(benchmark::State& state) {
  ci::ContextOptions o = RenderContext::sharedContext()->options();
  o.threads = int(state.range(0));
  state.counters["threads"] = o.threads;
  return ci::Context::make(o);
}

// The process's peak resident memory since the last reset, in bytes (0 when unknown).
double peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024;
  return 0;
}

// Renders the typical edit again and again; with `grainSizes` each render takes the next grain
// size (small, medium, large), as a tap on the grain size asks, so no kept grain serves it.
void renderEdit(benchmark::State& state, size_t w, size_t h, double scale,
                bool grainSizes = false) {
  const auto picture = samplePhoto(w, h);
  const cg::Rect extent{{0, 0}, {double(w), double(h)}};
  std::vector<uint8_t> out(w * h * 4);
  const auto context = contextOn(state);
  int64_t renders = 0;
  const auto render = [&] {
    auto adjustments = typicalEdit(scale, double(w));
    if (grainSizes) adjustments->grainSize = renders++ % 3;
    const ci::Image result = renderLook(kLook, picture, 0.8f, *adjustments);
    context->render(result.cropped(extent), out.data(), w * 4, extent, ci::Format::RGBA8,
                    cg::ColorSpace::sRGB());
    benchmark::DoNotOptimize(out.data());
  };
  // Warm: the look's table, the grain and the worker threads are in place, as in an editing
  // session after its first render.
  for (int i = 0; i < 2; ++i) render();
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from what is resident
  for (auto _ : state) render();
  state.counters["MP/s"] =
      benchmark::Counter(double(w * h) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  // Peak resident memory of the whole process over the renders, in pictures of 8-bit RGBA.
  state.counters["RSS/picture"] = peakResidentBytes() / double(w * h * 4);
}

void BM_PreviewTypicalEdit(benchmark::State& state) { renderEdit(state, 880, 660, 0.22); }
void BM_FullTypicalEdit(benchmark::State& state) { renderEdit(state, 4000, 3000, 1.0); }
void BM_PreviewGrainSizeChange(benchmark::State& state) { renderEdit(state, 880, 660, 0.22, true); }

constexpr size_t kW = 4000, kH = 3000;

void lookupStep(benchmark::State& state, const ci::Context& context) {
  const auto picture = samplePhoto(kW, kH);
  const ci::Image src = *ciImageOf(*picture);
  const cg::ImageRef table = bundlePicture(*lookupTablePictureName(kLook));
  const cg::Rect extent{{0, 0}, {double(kW), double(kH)}};
  std::vector<uint8_t> out(kW * kH * 4);
  for (auto _ : state) {
    gpu::ColorLookupFilter f;
    f.inputImage = gpu::Image::fromCIImage(src).unpremultiplyingAlpha();
    f.inputColorLookupTable = gpu::Image::fromCGImage(table).unpremultiplyingAlpha();
    const ci::Image looked = RenderContext::gpuContext()->makeCIImage(*f.outputImage());
    context.render(looked, out.data(), kW * 4, extent, ci::Format::RGBA8, cg::ColorSpace::sRGB());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(kW * kH) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LookupStep(benchmark::State& state) { lookupStep(state, *RenderContext::sharedContext()); }

// The same on one worker thread, with the time per pixel.
void BM_LookupStepOneThread(benchmark::State& state) {
  lookupStep(state, *contextOn(state));
  state.counters["s/px"] = benchmark::Counter(
      double(kW * kH), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The video export's look-up on one worker thread: a 1080p frame of 8-bit pixels, each colour
// rounded to a byte after the look, into BGRA bytes as the encoder takes them.
void BM_VideoLookupStepOneThread(benchmark::State& state) {
  constexpr size_t w = 1920, h = 1080;
  const ci::Image frame = *ciImageOf(*samplePhoto(w, h));
  const cg::Rect extent{{0, 0}, {double(w), double(h)}};
  std::vector<uint8_t> out(w * h * 4);
  const auto context = contextOn(state);
  for (auto _ : state) {
    const ci::Image looked = applyVideoLookupTable(frame, *lookupTablePictureName(kLook));
    context->render(looked, out.data(), w * 4, extent, ci::Format::BGRA8, cg::ColorSpace::sRGB());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["s/px"] = benchmark::Counter(
      double(w * h), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using bench::writeCube;

double runSeconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// FFmpeg's lut3d (trilinear, all cores) on the same 12 MP frame as raw RGB: the time of the run
// less that of the same run applying the table to a corner (process start, reading the frame,
// parsing the table).
void BM_FfmpegLut3d(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "mirvok-looks-bench";
  std::filesystem::create_directories(dir);
  const std::string raw = (dir / "frame.rgb").string(), cube = (dir / "look.cube").string();
  {
    const auto picture = samplePhoto(kW, kH);
    std::ofstream f(raw, std::ios::binary);
    for (size_t i = 0; i < kW * kH; ++i)
      f.write(reinterpret_cast<const char*>(&picture->pixels()[i * 4]), 3);
    writeCube(*bundlePicture(*lookupTablePictureName(kLook)), cube);
  }
  const std::string input = "ffmpeg -v error -nostdin -f rawvideo -pix_fmt rgb24 -s " +
                            std::to_string(kW) + "x" + std::to_string(kH) + " -i " + raw;
  const std::string withLut = input + " -vf lut3d=file=" + cube + ":interp=trilinear -f null -";
  // The same run with the table read and applied to an 8 × 8 corner only: the process, the
  // frame's reading and the .cube file's parsing, which the product does before its timing.
  const std::string baseline =
      input + " -vf crop=8:8:0:0,lut3d=file=" + cube + ":interp=trilinear -f null -";
  if (runSeconds(withLut) < 0) {
    state.SkipWithError("ffmpeg with lut3d is not available");
    return;
  }
  for (auto _ : state) {
    const double lut = runSeconds(withLut), plain = runSeconds(baseline);
    state.SetIterationTime(std::max(lut - plain, 1e-6));
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(kW * kH) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove_all(dir);
}

// ---- Whole process: a JPEG in, the edited picture out ------------------------------------------

using bench::median;
using bench::ProcessFigures;
using bench::runMeasured;

// The preset "Kodak" (the look CFLM05, grain, glow) through mirvok-render-edit, against an FFmpeg
// chain doing the same look from a .cube file, contrast, a glow (the picture blurred at the
// glow's radius and screened over at its intensity), grain and vignette, on a JPEG (q 90) of
// 4:3 pixels, range(1) megapixels (3, 12 or 48), to a PNG (range(0) 0) or a JPEG (1). Both run
// on the same 8 processors, one after the other, pair by pair, each measured from the launcher
// (its own CPU over all threads and its own peak memory); the time is ours, the counters give
// the peer's median and the medians of the ratios of the pairs.
void BM_ExportWholeProcess(benchmark::State& state) {
  const bool jpeg = state.range(0) == 1;
  const size_t w = size_t(std::lround(std::sqrt(double(state.range(1)) * 1e6 * 4 / 3))) / 8 * 8,
               h = w * 3 / 4;
  const auto dir = std::filesystem::temp_directory_path() / "mirvok-export-bench";
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "photo.jpg").string(), cube = (dir / "look.cube").string();
  const std::string ours = (dir / (jpeg ? "ours.jpg" : "ours.png")).string();
  const std::string theirs = (dir / (jpeg ? "ffmpeg.jpg" : "ffmpeg.png")).string();
  {
    // The sample photo with a little sensor-like noise, as a camera JPEG.
    const auto picture = samplePhoto(w, h);
    std::vector<uint8_t> px = picture->pixels();
    uint32_t seed = 2463534242u;
    for (size_t i = 0; i < px.size(); ++i) {
      if (i % 4 == 3) continue;
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      px[i] = uint8_t(std::clamp(int(px[i]) + int(seed % 13) - 6, 0, 255));
    }
    auto image = cg::Image::make(w, h, w * 4, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(),
                                 std::make_shared<const std::vector<uint8_t>>(std::move(px)));
    auto dest = cg::ImageDestination::createWithURL(in, "public.jpeg", 1);
    dest->addImage(image, {{cg::kImageDestinationLossyCompressionQuality, 0.9}});
    if (!dest->finalize()) return state.SkipWithError("cannot write the photo");
    writeCube(*bundlePicture(*lookupTablePictureName("CFLM05")), cube);
  }
  const std::string chain = "lut3d=file=" + cube +
                            ",eq=contrast=1.1,split[a][b];[b]gblur=sigma=21[g];"
                            "[a][g]blend=all_mode=screen:all_opacity=0.1,noise=alls=12:allf=t,"
                            "vignette";
  // clang-format off
  const std::vector<std::string> mine = {"taskset", "-c", "0-7", MIRVOK_RENDER_EDIT, in, "Kodak",
                                         ours};
  std::vector<std::string> peer = {"taskset", "-c", "0-7", "ffmpeg", "-v", "error", "-nostdin",
                                   "-y", "-i", in, "-vf", chain, "-frames:v", "1"};
  // clang-format on
  if (jpeg) peer.insert(peer.end(), {"-q:v", "3", "-pix_fmt", "yuvj420p"});  // ours is 4:2:0
  peer.push_back(theirs);
  if (runMeasured(peer).wall < 0) return state.SkipWithError("ffmpeg or taskset is not available");
  if (runMeasured(mine).wall < 0) return state.SkipWithError("mirvok-render-edit failed");
  std::vector<double> peerWall, wallRatio, cpuRatio, ourPeak, peerPeak;
  for (auto _ : state) {
    const ProcessFigures a = runMeasured(mine), b = runMeasured(peer);
    if (a.wall < 0 || b.wall < 0) return state.SkipWithError("a run failed");
    state.SetIterationTime(a.wall);
    peerWall.push_back(b.wall);
    wallRatio.push_back(a.wall / b.wall);
    cpuRatio.push_back(a.cpu / b.cpu);
    ourPeak.push_back(a.peakMiB);
    peerPeak.push_back(b.peakMiB);
  }
  state.counters["peer_s"] = median(peerWall);
  state.counters["wall_ratio"] = median(wallRatio);
  state.counters["cpu_ratio"] = median(cpuRatio);
  state.counters["MiB"] = median(ourPeak);
  state.counters["peer_MiB"] = median(peerPeak);
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_PreviewTypicalEdit)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PreviewGrainSizeChange)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_FullTypicalEdit)
    ->Arg(1)
    ->Arg(8)
    ->Arg(0)
    ->MinTime(3)  // enough renders at full size for a steady figure
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LookupStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LookupStepOneThread)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoLookupStepOneThread)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegLut3d)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ExportWholeProcess)
    ->ArgNames({"jpeg", "MP"})
    ->Args({0, 12})
    ->Args({1, 3})
    ->Args({1, 12})
    ->Args({1, 48})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

BENCHMARK_MAIN();
