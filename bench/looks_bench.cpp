// Photo renderer speed: a typical edit at preview and full size on 8 threads and on all (CPU is
// the whole process's, over all threads), and the look-up step alone beside FFmpeg's lut3d on the
// same table exported as a .cube file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/coreimage/Context.h"
#include "platform/gpu/ColorLookupFilter.h"
#include "platform/gpu/Context.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/LFilter.h"
#include "render/photo/RenderContext.h"

namespace {

using namespace mirvok;

const char* const kLook = "FLM05";

// The sample photo scaled to w × h, as a picture.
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

void renderEdit(benchmark::State& state, size_t w, size_t h, double scale) {
  const auto picture = photo(w, h);
  const cg::Rect extent{{0, 0}, {double(w), double(h)}};
  std::vector<uint8_t> out(w * h * 4);
  const auto context = contextOn(state);
  for (auto _ : state) {
    auto adjustments = typicalEdit(scale, double(w));
    const ci::Image result = renderLook(kLook, picture, 0.8f, *adjustments);
    context->render(result.cropped(extent), out.data(), w * 4, extent, ci::Format::RGBA8,
                    cg::ColorSpace::sRGB());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MP/s"] =
      benchmark::Counter(double(w * h) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PreviewTypicalEdit(benchmark::State& state) { renderEdit(state, 880, 660, 0.22); }
void BM_FullTypicalEdit(benchmark::State& state) { renderEdit(state, 4000, 3000, 1.0); }

constexpr size_t kW = 4000, kH = 3000;

void lookupStep(benchmark::State& state, const ci::Context& context) {
  const auto picture = photo(kW, kH);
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
  state.counters["s/px"] =
      benchmark::Counter(double(kW * kH), benchmark::Counter::kIsIterationInvariantRate |
                                              benchmark::Counter::kInvert);
}

// The look's table as a .cube file (red fastest), values as stored (sRGB-encoded).
void writeCube(const cg::Image& table, const std::string& path) {
  const int n =
      gpu::ColorLookupFilter::dimensionForTableSize(int(table.width()), int(table.height()));
  const int perRow = int(table.width()) / n;
  std::vector<float> row(table.width() * 4);
  std::vector<std::vector<float>> rows(table.height());
  for (size_t y = 0; y < table.height(); ++y) {
    table.readRow(y, row.data());
    rows[y] = row;
  }
  std::ofstream out(path);
  out << "LUT_3D_SIZE " << n << "\n";
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        const int x = (b % perRow) * n + r, y = (b / perRow) * n + g;
        const float* p = &rows[size_t(y)][size_t(x) * 4];
        out << p[0] << " " << p[1] << " " << p[2] << "\n";
      }
}

double runSeconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// FFmpeg's lut3d (trilinear, all cores) on the same 12 MP frame as raw RGB: the time of the run
// less that of the same run through the null filter (process start, reading the frame).
void BM_FfmpegLut3d(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "mirvok-looks-bench";
  std::filesystem::create_directories(dir);
  const std::string raw = (dir / "frame.rgb").string(), cube = (dir / "look.cube").string();
  {
    const auto picture = photo(kW, kH);
    std::ofstream f(raw, std::ios::binary);
    for (size_t i = 0; i < kW * kH; ++i)
      f.write(reinterpret_cast<const char*>(&picture->pixels()[i * 4]), 3);
    writeCube(*bundlePicture(*lookupTablePictureName(kLook)), cube);
  }
  const std::string input = "ffmpeg -v error -nostdin -f rawvideo -pix_fmt rgb24 -s " +
                            std::to_string(kW) + "x" + std::to_string(kH) + " -i " + raw;
  const std::string withLut = input + " -vf lut3d=file=" + cube + ":interp=trilinear -f null -";
  const std::string baseline = input + " -vf null -f null -";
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

}  // namespace

BENCHMARK(BM_PreviewTypicalEdit)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_FullTypicalEdit)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LookupStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LookupStepOneThread)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegLut3d)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
