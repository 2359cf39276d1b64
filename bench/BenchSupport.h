#pragma once

// Shared by the benchmarks: the core pinning, the sample photo and a clip made from it, a look's
// table as a .cube file, and processes measured from a launcher.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/Measure.h"
#include "platform/gpu/ColorLookupFilter.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/Image.h"

namespace mirvok::bench {

// The cores every benchmark runs on, so figures compare across machines and runs.
inline constexpr int kCores = 8;

// Pins the calling thread to the first kCores cores of the affinity it was started with (all
// of them when that holds fewer); workers and child processes it starts inherit the affinity.
inline void pinToCores() {
  cpu_set_t inherited;
  if (sched_getaffinity(0, sizeof inherited, &inherited) != 0) return;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < kCores; ++c)
    if (CPU_ISSET(c, &inherited)) CPU_SET(c, &cores), ++taken;
  sched_setaffinity(0, sizeof cores, &cores);
}

// The real photos the benchmarks read (MIRVOK_SOURCE_DIR names the tree): the repository's
// sample photo first.
inline std::vector<std::string> realPhotoPaths() {
  const std::string tree = MIRVOK_SOURCE_DIR;
  return {tree + "/render/photo/testdata/chelsea.png", tree + "/bench/testdata/coffee.jpg",
          tree + "/bench/testdata/astronaut.jpg"};
}

// The photo at `path` scaled to w × h (h 0: the photo's shape), as a picture; null when it
// cannot be read.
inline std::shared_ptr<const ui::Image> photoAt(const std::string& path, size_t w, size_t h) {
  const auto src = cg::ImageSource::createWithURL(path);
  const auto original = src ? src->createImage(0) : nullptr;
  if (!original) return nullptr;
  if (h == 0) h = std::max<size_t>(1, w * original->height() / original->width());
  const auto scaled = cg::resampledImage(*original, w, h);
  const auto rgba = scaled->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  std::vector<uint8_t> px;
  px.reserve(w * h * 4);
  for (size_t y = 0; y < h; ++y) px.insert(px.end(), rgba->row(y), rgba->row(y) + w * 4);
  return ui::Image::make(int64_t(w), int64_t(h), std::move(px));
}

// The repository's sample photo scaled to w × h, as a picture.
inline std::shared_ptr<const ui::Image> samplePhoto(size_t w, size_t h) {
  return photoAt(realPhotoPaths().front(), w, h);
}

// The sample photo as a 30 fps H.264 clip (1080p unless `size` says) with AAC sound: enlarged,
// slowly zoomed and panned, with a little sensor-like noise, at about 4 Mbit/s. False when
// FFmpeg cannot write it.
inline bool writePhotoClip(const std::string& path, int seconds,
                           const std::string& size = "1920x1080") {
  const std::string frames = std::to_string(seconds * 30);
  const std::string command =
      "ffmpeg -nostdin -loglevel error -y -loop 1 -framerate 30 -i " +
      std::string(MIRVOK_SOURCE_DIR) + "/render/photo/testdata/chelsea.png" +
      " -f lavfi -i sine=frequency=440:sample_rate=48000 -filter_complex "
      "\"[0:v]scale=2880:1920:flags=lanczos,zoompan=z='1.05+0.15*on/" +
      frames + "':x='(iw-iw/zoom)*on/" + frames +
      "':y='(ih-ih/zoom)/2':d=1:s=" + size + ":fps=30,"
      "setsar=1,noise=alls=8:allf=t,format=yuv420p[v]\" -map \"[v]\" -map 1:a -t " +
      std::to_string(seconds) + " -c:v libx264 -preset veryfast -b:v 4M -c:a aac " + path;
  return std::system(command.c_str()) == 0;
}

// A look-up table picture (square tiles of n × n, blue across the tiles) as a .cube file, red
// fastest, with the values as stored.
inline void writeCube(const cg::Image& table, const std::string& path) {
  const int n =
      gpu::ColorLookupFilter::dimensionForTableSize(int(table.width()), int(table.height()));
  const int perRow = int(table.width()) / n;
  std::vector<std::vector<float>> rows(table.height(), std::vector<float>(table.width() * 4));
  for (size_t y = 0; y < table.height(); ++y) table.readRow(y, rows[y].data());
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

// A finished process: wall and CPU seconds (all its threads) and its own peak resident memory.
struct ProcessFigures {
  double wall = -1, cpu = 0, peakMiB = 0;  // wall < 0: it could not run or did not succeed
};

// Runs argv to its end through the launcher (MIRVOK_LAUNCHER), its output thrown away.
inline ProcessFigures runMeasured(const std::vector<std::string>& argv) {
  char figuresFile[] = "/tmp/mirvok-bench-figures-XXXXXX";
  const int fd = mkstemp(figuresFile);
  if (fd < 0) return {};
  close(fd);
  std::vector<std::string> all = {MIRVOK_LAUNCHER, figuresFile};
  all.insert(all.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (auto& a : all) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  ProcessFigures f;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
      WEXITSTATUS(status) == 0) {
    std::ifstream in(figuresFile);
    if (!(in >> f.wall >> f.cpu >> f.peakMiB)) f = {};
  }
  unlink(figuresFile);
  return f;
}

}  // namespace mirvok::bench
