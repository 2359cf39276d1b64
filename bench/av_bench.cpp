// Video export: the app's exporter writing a 5 s 30 fps clip of the sample photo (zoomed and
// panned, with sound) at 720p, 1080p and 2160p with a catalog film look and film grain, as
// H.264 at its 8 Mbit/s floor with the sound copied, on 8 cores. FFmpeg does the same job with
// lut3d of the look's table (exported as a .cube file) and noise into libx264 at the same preset,
// profile and bit rate.
// Both encoders get the same x264 options (the option string each writes into its stream is the
// same) but for the threads and the lookahead's hand-off: past 1080p ours runs one frame
// thread more than 1.5 a core, from 2160p lookahead threads for three quarters of the cores and
// as many frame threads, and the peer is then also timed with that frame thread count
// (same_threads_wall_ratio). The grain is monochrome,
// so the peer's noise goes on the luma plane only, at the same strength: on a flat 128 grey
// frame our grain moves each 8-bit channel by a standard deviation of 7.5, which is 6.4 in
// limited-range luma; noise c0s=12 gives 6.6 there (alls=12 on the RGB planes gave 3.8, a
// weaker noise that cost the peer's encoder less).
// Each side is its own process, started from the launcher so its CPU time (all threads) and peak
// memory are its own; they run in turns, pair by pair, and the counters give the medians of the
// pairs' ratios (ours / FFmpeg, below 1 is better).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/TestClips.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "render/photo/LFilter.h"
#include "render/photo/RenderContext.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"
#include "video/VideoExporter.h"

namespace {

namespace fs = std::filesystem;
using namespace mirvok;

constexpr int kSeconds = 5;
constexpr const char* kLook = "FLM05";
constexpr int kPeerBitRate = 8'000'000;  // the exporter's floor, above 1.2 × the clip's rate
constexpr const char* kOwnExport = "--export";

// The look at full strength with medium grain, as the video editor sets them.
std::shared_ptr<FilterHolder> lookAndGrain() {
  auto holder = FilterHolder::make();
  holder->update([](FrameSettings& s) {
    s.current = videoFilter(kLook);
    s.intensity = 1.0f;
  });
  VideoEffectValues values;
  values.grainAmount = 0.5f;
  VideoEffectChain::configure(*holder, values, 0, VideoEffectChain::makeEffects());
  return holder;
}

// This program with kOwnExport: one export of `source` into `movie`, the photo library and the
// settings in `home`. Exit status 0 when the movie is in the library.
int exportOnce(const std::string& source, const std::string& movie, const std::string& home) {
  setenv("MIRVOK_HOME", (home + "/home").c_str(), 1);
  setenv("MIRVOK_PHOTOS", (home + "/library").c_str(), 1);
  bool done = false, exported = false;
  const auto holder = lookAndGrain();
  const auto task = VideoExporter::exportVideo(
      fnd::URL::fileURL(source), *holder, 0, 0, movie, [](float) {},
      [&](const VideoExporter::Result& r) {
        done = true;
        exported = std::holds_alternative<fnd::URL>(r);
        if (!exported)
          std::fprintf(stderr, "export failed: %s\n",
                       VideoExporter::describe(std::get<VideoExporter::ExportError>(r)).c_str());
      });
  fnd::RunLoop::main().runUntil([&] { return done; }, 600);
  return exported ? 0 : 1;
}

// The frame threads x264 wrote into its option string at the start of the movie; 0 when none.
int x264Threads(const std::string& movie) {
  std::ifstream in(movie, std::ios::binary);
  std::string head(4 << 20, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  head.resize(size_t(in.gcount()));
  const size_t at = head.find(" threads=");
  return at == std::string::npos ? 0 : std::atoi(head.c_str() + at + 9);
}

void BM_ExportLookAndGrain(benchmark::State& state) {
  const int height = int(state.range(0));
  const std::string size = std::to_string(height * 16 / 9) + "x" + std::to_string(height);
  bench::pinToCores();           // the launcher and both sides inherit it
  const av::test::TempDir temp;  // the clips, the table and the library, gone with it
  const fs::path dir = temp.path();
  if (dir.empty()) return state.SkipWithError("no temporary folder");
  const std::string source = (dir / "source.mov").string(), cube = (dir / "look.cube").string();
  const std::string ours = (dir / "ours.mov").string(), peer = (dir / "peer.mov").string();
  if (!bench::writePhotoClip(source, kSeconds, size))
    return state.SkipWithError("ffmpeg cannot make the source clip");
  bench::writeCube(*bundlePicture(*lookupTablePictureName(kLook)), cube);

  const std::vector<std::string> mine = {fs::read_symlink("/proc/self/exe").string(), kOwnExport,
                                         source, ours, dir.string()};
  // clang-format off
  const std::vector<std::string> theirs = {
      "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", source,
      "-vf", "lut3d=file=" + cube + ":interp=trilinear,format=yuv420p,noise=c0s=12:c0f=t",
      "-c:v", "libx264", "-preset", av::kEncoderSpeedPreset, "-profile:v", "high",
      "-b:v", std::to_string(kPeerBitRate), "-threads", "0", "-c:a", "copy", peer};
  // clang-format on
  std::vector<double> wall, peerWall, wallRatio, cpuRatio, peak, peerPeak, peakRatio;
  std::vector<double> sameThreadsRatio;
  for (auto _ : state) {
    fs::remove(ours);
    const bench::ProcessFigures a = bench::runMeasured(mine), b = bench::runMeasured(theirs);
    if (a.wall < 0 || b.wall < 0) return state.SkipWithError("an export failed");
    state.SetIterationTime(a.wall);
    wall.push_back(a.wall), peerWall.push_back(b.wall);
    wallRatio.push_back(a.wall / b.wall), cpuRatio.push_back(a.cpu / b.cpu);
    peak.push_back(a.peakMiB), peerPeak.push_back(b.peakMiB),
        peakRatio.push_back(a.peakMiB / b.peakMiB);
    std::fprintf(stderr,
                 "ours %.2f s, %.1f CPU s, %.0f MiB  ffmpeg %.2f s, %.1f CPU s, %.0f MiB  "
                 "wall %.2f  CPU %.2f\n",
                 a.wall, a.cpu, a.peakMiB, b.wall, b.cpu, b.peakMiB, a.wall / b.wall,
                 a.cpu / b.cpu);
    const int threads = x264Threads(ours);
    if (threads > 0 && threads != x264Threads(peer)) {
      std::vector<std::string> same = theirs;
      same[std::find(same.begin(), same.end(), "-threads") - same.begin() + 1] =
          std::to_string(threads);
      const bench::ProcessFigures c = bench::runMeasured(same);
      if (c.wall < 0) return state.SkipWithError("the peer's export failed");
      sameThreadsRatio.push_back(a.wall / c.wall);
      std::fprintf(stderr, "ffmpeg with %d threads %.2f s, %.1f CPU s, %.0f MiB  wall %.2f\n",
                   threads, c.wall, c.cpu, c.peakMiB, a.wall / c.wall);
    }
  }
  if (!sameThreadsRatio.empty())
    state.counters["same_threads_wall_ratio"] = bench::median(sameThreadsRatio);
  state.counters["x_realtime"] = kSeconds / bench::median(wall);
  state.counters["peer_s"] = bench::median(peerWall);
  state.counters["wall_ratio"] = bench::median(wallRatio);
  state.counters["cpu_ratio"] = bench::median(cpuRatio);
  state.counters["MiB"] = bench::median(peak);
  state.counters["peer_MiB"] = bench::median(peerPeak);
  state.counters["MiB_ratio"] = bench::median(peakRatio);
}

}  // namespace

BENCHMARK(BM_ExportLookAndGrain)
    ->Arg(720)
    ->Arg(1080)
    ->Arg(2160)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(5);

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  if (argc == 5 && std::string(argv[1]) == kOwnExport) return exportOnce(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
