// Core Image engine speed: point passes on one core, the photo adjustment chain at 12 MP on one
// core and on all cores, Gaussian blur against radius, and the same blur through FFmpeg's gblur
// on the same image.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/Measure.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Image.h"
#include "platform/coreimage/Pixels.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelMemory.h"

namespace {

using mirvok::bench::childCpuSeconds;
using mirvok::bench::median;
using mirvok::bench::processCpuSeconds;

constexpr int kW = 4000, kH = 3000;  // 12 megapixels

// A photo-like 8-bit sRGB picture: smooth gradients, edges and fine texture.
const std::vector<std::uint8_t>& sourceBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(static_cast<std::size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        std::uint8_t* p = b.data() + (static_cast<std::size_t>(y) * kW + x) * 4;
        const double u = double(x) / kW, v = double(y) / kH;
        const double tex = 0.08 * std::sin(x * 0.37) * std::cos(y * 0.23);
        const bool band = ((x / 250) + (y / 250)) % 2 == 0;
        p[0] = static_cast<std::uint8_t>(std::clamp(255 * (0.2 + 0.6 * u + tex), 0.0, 255.0));
        p[1] = static_cast<std::uint8_t>(
            std::clamp(255 * (0.3 + 0.5 * v + (band ? 0.1 : 0)), 0.0, 255.0));
        p[2] = static_cast<std::uint8_t>(std::clamp(255 * (0.6 - 0.4 * u * v - tex), 0.0, 255.0));
        p[3] = 255;
      }
    return b;
  }();
  return bytes;
}

// The picture as a photo's decode gives it: opaque, the fourth byte of a pixel skipped.
ci::Image source() {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(sourceBytes());
  return ci::Image::fromCGImage(cg::Image::make(kW, kH, kW * 4,
                                                cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                                cg::ColorSpace::sRGB(), std::move(bytes)));
}

// The ten stages, as the photo adjustment chain builds them.
ci::Image chain(const ci::Image& in) {
  using ci::Vector;
  ci::Image img =
      in.applyingFilter("CIColorControls", {{"inputSaturation", 1.2}, {"inputContrast", 1.1}});
  img = img.applyingFilter("CIVibrance", {{"inputAmount", 0.3}});
  img = img.applyingFilter("CIHighlightShadowAdjust",
                           {{"inputHighlightAmount", 0.7}, {"inputShadowAmount", 0.3}});
  img = img.applyingFilter("CITemperatureAndTint", {{"inputNeutral", Vector(7200, 10)}});
  img = img.applyingFilter("CIVignette", {{"inputIntensity", 0.5}, {"inputRadius", 2.0}});
  img = img.applyingFilter("CIGaussianBlur", {{"inputRadius", 8.0}}).composited(img);
  img = img.applyingFilter("CIBloom", {{"inputRadius", 20.0}, {"inputIntensity", 0.4}});
  const ci::Image tone =
      ci::Image::constantColor({0.9, 0.6, 0.4, 1})
          .cropped(in.extent())
          .applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.3)}});
  img = tone.applyingFilter("CISoftLightBlendMode", {{"inputBackgroundImage", img}});
  img = img.applyingFilter("CIColorMatrix", {{"inputRVector", Vector(1.05, 0, 0, 0)}});
  return img.applyingFilter("CILanczosScaleTransform", {{"inputScale", 0.75}});
}

// A render's pixels, in the pixel memory the app renders its pictures into (its rows start at
// cache-line boundaries).
struct Rendered {
  std::shared_ptr<std::uint8_t[]> pixels;
  std::size_t bytes = 0;
};

void renderRGBA8(const ci::Context& ctx, const ci::Image& img, Rendered& out) {
  const cg::Rect r = img.extent().intersection(cg::Rect(-1e6, -1e6, 2e6, 2e6));
  const std::size_t w = static_cast<std::size_t>(r.width()),
                    h = static_cast<std::size_t>(r.height());
  if (out.bytes != w * h * 4) out = {cg::makePixelStorage(w * h * 4), w * h * 4};
  ctx.render(img, out.pixels.get(), w * 4, r, ci::Format::RGBA8, cg::ColorSpace::sRGB());
}

// 0: every core the process may run on (its affinity, which the pinning narrows).
int threadArg(int a) {
  if (a != 0) return a;
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0)
    return static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, CPU_COUNT(&cores));
}

// Nine point passes of the typical edit (8-bit decode, colour controls, highlights and
// shadows, vignette, opacity, soft light, noise, overlay, 8-bit encode) over an 880 × 660
// preview on one thread; s/px/pass is process CPU time per pixel and pass.
void BM_PointOps(benchmark::State& state) {
  constexpr int w = 880, h = 660, passes = 9;
  std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  const ci::Image src =
      ci::Image::fromBitmapData(bytes, w * 4, {w, h}, ci::Format::RGBA8, cg::ColorSpace::sRGB());
  using ci::Vector;
  ci::Image img =
      src.applyingFilter("CIColorControls", {{"inputSaturation", 1.1}, {"inputContrast", 1.1}});
  img = img.applyingFilter("CIHighlightShadowAdjust",
                           {{"inputHighlightAmount", 0.8}, {"inputShadowAmount", 0.3}});
  img = img.applyingFilter("CIVignette", {{"inputIntensity", 0.3}, {"inputRadius", 1.2}});
  const ci::Image tone =
      ci::Image::constantColor({0.9, 0.6, 0.4, 1})
          .cropped(src.extent())
          .applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.4)}});
  img = tone.applyingFilter("CISoftLightBlendMode", {{"inputBackgroundImage", img}});
  const ci::Image noise =
      ci::Filter::make("CIRandomGenerator")->outputImage()->cropped(src.extent());
  img = noise.applyingFilter("CIOverlayBlendMode", {{"inputBackgroundImage", img}});
  ci::ContextOptions o;
  o.threads = 1;
  auto ctx = ci::Context::make(o);
  Rendered out;
  renderRGBA8(*ctx, img, out);
  for (auto _ : state) renderRGBA8(*ctx, img, out);
  state.counters["s/px/pass"] =
      benchmark::Counter(double(w) * h * passes, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_PointOps)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Chain12MP(benchmark::State& state) {
  ci::ContextOptions o;
  o.threads = threadArg(static_cast<int>(state.range(0)));
  auto ctx = ci::Context::make(o);
  const ci::Image img = chain(source());
  Rendered out;
  // The chain ends scaled by 0.75: 3000 × 2250 pixels are rendered.
  const cg::Rect rendered(0, 0, kW * 0.75, kH * 0.75);
  const ci::Image target = img.cropped(rendered);
  renderRGBA8(*ctx, target, out);  // warm-up: buffers and pages in place
  for (auto _ : state) renderRGBA8(*ctx, target, out);
  state.counters["threads"] = o.threads;
  state.counters["MP/s"] = benchmark::Counter(rendered.width() * rendered.height() / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Chain12MP)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A context that sizes its tiles by each request, as the photo renderer's does.
std::shared_ptr<ci::Context> renderersContext() {
  ci::ContextOptions o;
  o.tileSize = 0;
  return ci::Context::make(o);
}

void BM_GaussianBlur12MP(benchmark::State& state) {
  auto ctx = renderersContext();
  const ci::Image img =
      source()
          .clampedToExtent()
          .applyingFilter("CIGaussianBlur", {{"inputRadius", double(state.range(0))}})
          .cropped(cg::Rect(0, 0, kW, kH));
  Rendered out;
  renderRGBA8(*ctx, img, out);  // warm-up
  const double cpu0 = processCpuSeconds();
  for (auto _ : state) renderRGBA8(*ctx, img, out);
  state.counters["MP/s"] =
      benchmark::Counter(12.0 * state.iterations(), benchmark::Counter::kIsRate);
  // Every thread's processor time a pixel.
  state.counters["cpu_ns/px"] =
      (processCpuSeconds() - cpu0) / (double(state.iterations()) * kW * kH) * 1e9;
}
BENCHMARK(BM_GaussianBlur12MP)
    ->Arg(5)
    ->Arg(20)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The preview's blurs on 880 × 660 float pixels: sigma 2.2 convolves tile by tile, sigma 6 runs
// box passes over the whole region. Arguments: sigma × 10, threads (0: all).
void BM_GaussianBlurPreview(benchmark::State& state) {
  constexpr int w = 880, h = 660;
  ci::ContextOptions o;
  o.threads = threadArg(static_cast<int>(state.range(1)));
  auto ctx = ci::Context::make(o);
  std::vector<float> px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0.5f + 0.4f * std::sin(i * 0.013f);
  std::vector<std::uint8_t> bytes(px.size() * 4);
  std::memcpy(bytes.data(), px.data(), bytes.size());
  const ci::Image img =
      ci::Image::fromBitmapData(std::move(bytes), w * 16, {w, h}, ci::Format::RGBAf, nullptr)
          .applyingFilter("CIGaussianBlur", {{"inputRadius", state.range(0) / 10.0}})
          .cropped(cg::Rect(0, 0, w, h));
  auto render = [&] {
    ctx->render(img, px.data(), w * 16, cg::Rect(0, 0, w, h), ci::Format::RGBAf, nullptr);
  };
  render();  // warm-up
  for (auto _ : state) render();
  state.counters["threads"] = o.threads;
  state.counters["s/px"] = benchmark::Counter(
      double(w) * h, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GaussianBlurPreview)
    ->Args({22, 1})
    ->Args({22, 0})
    ->Args({60, 1})
    ->Args({60, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The source's colour planes (G, B, R: FFmpeg's gbrp) in a file, for the peer: gblur works on
// planes, so handed rgba it would be charged a conversion to gbrap that is no part of blurring.
struct PlanarSourceFile {
  std::string path;
  explicit PlanarSourceFile(std::string p) : path(std::move(p)) {
    const auto& rgba = sourceBytes();
    std::vector<std::uint8_t> planes(rgba.size() / 4 * 3);
    const std::size_t n = rgba.size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
      planes[i] = rgba[i * 4 + 1];
      planes[n + i] = rgba[i * 4 + 2];
      planes[2 * n + i] = rgba[i * 4];
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(planes.data()), std::streamsize(planes.size()));
  }
  ~PlanarSourceFile() { std::remove(path.c_str()); }
  // An FFmpeg command reading the file `frames` times over, up to its filters.
  std::string ffmpegInput(int frames = 1) const {
    return "ffmpeg -v error -nostdin -stream_loop " + std::to_string(frames - 1) +
           " -f rawvideo -pix_fmt gbrp -s " + std::to_string(kW) + "x" + std::to_string(kH) +
           " -i " + path;
  }
};

// FFmpeg's gblur (sigma = radius) on the same pixels: the time of a run with the filter less
// the time of the same run without it.
double ffmpegSeconds(const std::string& filter, const PlanarSourceFile& source) {
  const std::string cmd = source.ffmpegInput() + " -vf " + filter + " -f null - 2>/dev/null";
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FFmpegGblur12MP(benchmark::State& state) {
  const PlanarSourceFile source("/tmp/mirvok-bench-12mp.gbrp");
  const std::string filter = "gblur=sigma=" + std::to_string(state.range(0));
  for (auto _ : state) {
    const double with = ffmpegSeconds(filter, source), without = ffmpegSeconds("null", source);
    if (with < 0 || without < 0) {
      state.SkipWithError("ffmpeg not available");
      break;
    }
    state.SetIterationTime(std::max(with - without, 1e-6));
  }
  state.counters["MP/s"] =
      benchmark::Counter(12.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FFmpegGblur12MP)
    ->Arg(5)
    ->Arg(20)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Cost {
  double cpu = -1, wall = -1;  // seconds; −1 when the command failed
};

// CPU time (the terminated children's) and wall time of a command.
Cost commandCost(const std::string& command) {
  const double cpu0 = childCpuSeconds(), wall0 = wallSeconds();
  if (std::system(command.c_str()) != 0) return {};
  return {childCpuSeconds() - cpu0, wallSeconds() - wall0};
}

// 12 MP of 8-bit sRGB to working floats and back, row by row on one core, decoded and encoded
// with the table loads of the two arguments (ci::TableLoads: 0 gathers, 1 one load per lane, in
// blocks of 8; 2 byte permutes, 3 gathers, 4 one load per lane, in blocks of 16);
// `decode_chosen` and `encode_chosen` are 1 where this process's conversions take the loads
// (tableLoads(), timed at start-up).
void BM_Convert8Bit12MP(benchmark::State& state) {
  const auto decodeLoads = static_cast<ci::TableLoads>(state.range(0));
  const auto encodeLoads = static_cast<ci::TableLoads>(state.range(1));
  if (!ci::cpuRuns(decodeLoads) || !ci::cpuRuns(encodeLoads)) {
    state.SkipWithError("this CPU does not run these table loads");
    return;
  }
  const cg::PixelLayout layout = *cg::PixelLayout::of(cg::PixelFormat::rgba8(), 3);
  const ci::Encoding srgb = ci::Encoding::of(cg::ColorSpace::sRGB());
  const auto& bytes = sourceBytes();
  std::vector<float> row(std::size_t(kW) * 4);
  std::vector<std::uint8_t> out(std::size_t(kW) * 4);
  double decode = 0, encode = 0;
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) {
      const double t0 = mirvok::bench::threadCpuSeconds();
      ci::decodeRow(layout, bytes.data() + std::size_t(y) * kW * 4, srgb, row.data(), kW,
                    decodeLoads);
      const double t1 = mirvok::bench::threadCpuSeconds();
      ci::encodeRow(row.data(), ci::Format::RGBA8, srgb, out.data(), kW, encodeLoads);
      encode += mirvok::bench::threadCpuSeconds() - t1, decode += t1 - t0;
    }
    benchmark::DoNotOptimize(out.data());
  }
  const double n = double(state.iterations());
  state.counters["decode_ms"] = decode / n * 1e3;
  state.counters["encode_ms"] = encode / n * 1e3;
  state.counters["decode_chosen"] = ci::tableLoads().decode == decodeLoads ? 1 : 0;
  state.counters["encode_chosen"] = ci::tableLoads().encode == encodeLoads ? 1 : 0;
}
BENCHMARK(BM_Convert8Bit12MP)
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({2, 3})
    ->Args({2, 4})
    ->Args({2, 2})
    ->ArgNames({"decode", "encode"})
    ->Unit(benchmark::kMillisecond);

// The block sums of a wide blur straight from 12 MP of 8-bit sRGB bytes without alpha, on one
// core: every row adds into the sums of its runs of 128 blocks of 4 pixels, with the table
// loads of the argument (ci::TableLoads: 1 one load per lane, 2 byte permutes).
void BM_AddOpaqueSRGB8Blocks12MP(benchmark::State& state) {
  constexpr int kF = 4, kBlocks = 128;
  const auto loads = static_cast<ci::TableLoads>(state.range(0));
  if (!ci::cpuRuns(loads)) {
    state.SkipWithError("this CPU does not run these table loads");
    return;
  }
  const cg::PixelLayout layout =
      *cg::PixelLayout::of(cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast), 3);
  const auto& bytes = sourceBytes();
  std::vector<float> sums(4 * kBlocks);
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x + kF * kBlocks <= kW; x += kF * kBlocks)
        ci::addOpaqueSRGB8Blocks(layout, bytes.data() + (std::size_t(y) * kW + x) * 4, kF,
                                 kBlocks, sums.data(), loads);
    benchmark::DoNotOptimize(sums.data());
  }
}
BENCHMARK(BM_AddOpaqueSRGB8Blocks12MP)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// CPU and wall time a frame of our Gaussian blur (sigma = radius, 12 MP, all threads) and of
// FFmpeg's gblur on the same pixels, both warm: the peer's frame is what kWarmFrames more
// frames add to a one-frame run with the filter, less what they add without it, so neither
// its start nor its first frame's set-up is charged. Pair by pair in one run; the ratios are
// the pairs' medians.
void BM_BlurCpuVsGblur12MP(benchmark::State& state) {
  constexpr int kWarmFrames = 4;
  const double sigma = double(state.range(0));
  auto ctx = renderersContext();
  const ci::Image img = source()
                            .clampedToExtent()
                            .applyingFilter("CIGaussianBlur", {{"inputRadius", sigma}})
                            .cropped(cg::Rect(0, 0, kW, kH));
  const PlanarSourceFile source("/tmp/mirvok-bench-blur-12mp.gbrp");
  const auto run = [&](int frames, const std::string& filter) {
    return source.ffmpegInput(frames) + " -vf " + filter + " -f null -";
  };
  const std::string gblur = "gblur=sigma=" + std::to_string(sigma);
  const std::string with1 = run(1, gblur), withN = run(1 + kWarmFrames, gblur);
  const std::string without1 = run(1, "null"), withoutN = run(1 + kWarmFrames, "null");
  Rendered out;
  renderRGBA8(*ctx, img, out);  // warm-up
  double ours = 0, theirs = 0;
  std::vector<double> cpuRatios, wallRatios;
  for (auto _ : state) {
    const double c0 = processCpuSeconds(), w0 = wallSeconds();
    for (int k = 0; k < kWarmFrames; ++k) renderRGBA8(*ctx, img, out);
    const double mine = (processCpuSeconds() - c0) / kWarmFrames;
    const double myWall = (wallSeconds() - w0) / kWarmFrames;
    const Cost a1 = commandCost(with1), aN = commandCost(withN);
    const Cost b1 = commandCost(without1), bN = commandCost(withoutN);
    if (a1.cpu < 0 || aN.cpu < 0 || b1.cpu < 0 || bN.cpu < 0) {
      state.SkipWithError("ffmpeg not available");
      break;
    }
    const double peer = std::max((aN.cpu - a1.cpu - (bN.cpu - b1.cpu)) / kWarmFrames, 1e-6);
    const double peerWall =
        std::max((aN.wall - a1.wall - (bN.wall - b1.wall)) / kWarmFrames, 1e-6);
    ours += mine, theirs += peer;
    cpuRatios.push_back(mine / peer);
    wallRatios.push_back(myWall / peerWall);
  }
  const double n = double(state.iterations()) * kW * kH;
  state.counters["ns/px"] = ours / n * 1e9;
  state.counters["peer_ns/px"] = theirs / n * 1e9;
  state.counters["cpu_ratio"] = median(cpuRatios);
  state.counters["wall_ratio"] = median(wallRatios);
}
BENCHMARK(BM_BlurCpuVsGblur12MP)
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The preview's grain: infinite noise scaled by 0.55 with Lanczos, an 880 × 660 crop.
void BM_LanczosNoise(benchmark::State& state) {
  ci::ContextOptions o;
  o.threads = threadArg(static_cast<int>(state.range(0)));
  auto ctx = ci::Context::make(o);
  const ci::Image img = ci::Filter::make("CIRandomGenerator")
                            ->outputImage()
                            ->applyingFilter("CILanczosScaleTransform", {{"inputScale", 0.55}})
                            .cropped(cg::Rect(0, 0, 880, 660));
  // Working floats out, so the time is the noise and the resampling, not the encoding.
  std::vector<float> out(880 * 660 * 4);
  const auto render = [&] {
    ctx->render(img, out.data(), 880 * 16, img.extent(), ci::Format::RGBAf, nullptr);
  };
  render();  // warm-up
  for (auto _ : state) render();
  state.counters["threads"] = o.threads;
  state.counters["s/px"] = benchmark::Counter(
      880.0 * 660 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LanczosNoise)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The video grain's placing: a 2290² grey levels picture turned about the frame's centre
// with linear samples, a 1920 × 1080 crop in 128-pixel tiles on one thread.
void BM_TurnedGreyLevels(benchmark::State& state) {
  constexpr int w = 1920, h = 1080, n = 2290;
  std::vector<std::uint8_t> levels(std::size_t(n) * n);
  for (std::size_t i = 0; i < levels.size(); ++i)
    levels[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  const double cx = w / 2.0, cy = h / 2.0;
  const auto place = cg::AffineTransform::translation(-cx, -cy)
                         .concatenating(cg::AffineTransform::rotation(2.1))
                         .concatenating(cg::AffineTransform::translation(cx + 7.3, cy - 11.6));
  const ci::Image img = ci::Image::fromGreyLevels(std::move(levels), n, n)
                            .transformed(cg::AffineTransform::translation(cx - n / 2, cy - n / 2))
                            .transformed(place)
                            .cropped(cg::Rect(0, 0, w, h));
  ci::ContextOptions o;
  o.threads = 1;
  o.tileSize = 128;
  auto ctx = ci::Context::make(o);
  // Working values out as bytes, which cost little next to the samples.
  std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
  const auto render = [&] {
    ctx->render(img, out.data(), w * 4, img.extent(), ci::Format::RGBA8, nullptr);
  };
  render();  // warm-up
  for (auto _ : state) render();
  state.counters["s/px"] =
      benchmark::Counter(double(w) * h * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TurnedGreyLevels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
