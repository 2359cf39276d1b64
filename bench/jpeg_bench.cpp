// 12-megapixel JPEG decode and encode through the image source and destination, beside
// libjpeg-turbo's djpeg and cjpeg on the same file in the same run. The command-line tools'
// times include starting a process (a few milliseconds). The encoding is also compared pair by
// pair with libjpeg-turbo called in this process, on one core.

#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/Measure.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"

namespace {

using mirvok::bench::median;
using mirvok::bench::threadCpuSeconds;

// 4000 × 3000 is 12,000,000 pixels. The bitmap, the PPM file and the item counts take their size
// from here, so items per second reads as pixels per second.
constexpr size_t kWidth = 4000, kHeight = 3000;

// One picture held as pixels, as JPEG bytes and as files on disk, so that the library calls and
// the command-line tools work on the same content.
struct Fixture {
  cg::ImageRef image;
  std::vector<uint8_t> jpeg;
  std::filesystem::path folder;  // the tools' files, removed when the run ends
  std::string jpegPath, ppmPath;

  // The error_code overload keeps a failed removal from throwing out of a destructor. The folder
  // stays empty until mkdtemp has succeeded, so only a directory made here is removed.
  ~Fixture() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  Fixture() {
    // A photo-like picture: smooth gradients with fine texture, so the coder has real work.
    auto bitmap =
        cg::Bitmap::make(kWidth, kHeight, cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                         cg::ColorSpace::sRGB());
    uint32_t seed = 12345;
    for (size_t y = 0; y < kHeight; ++y) {
      uint8_t* row = bitmap->row(y);
      for (size_t x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so the noise runs from -8 to 7. The fixed seed and the
        // wrapping 32-bit arithmetic repeat the same texture in every run.
        const int noise = int(seed >> 28) - 8;
        // The clamp matters at the ends of the ramp: at x = 0 a noise of -8 would otherwise wrap
        // to 248 and put bright specks in the dark edge.
        row[x * 4] = uint8_t(std::clamp(int(x * 255 / kWidth) + noise, 0, 255));
        row[x * 4 + 1] = uint8_t(std::clamp(int(y * 255 / kHeight) + noise, 0, 255));
        row[x * 4 + 2] = uint8_t(std::clamp(int((x + y) % 256) + noise, 0, 255));
        row[x * 4 + 3] = 255;
      }
    }
    image = bitmap->takeImage();
    auto dest = cg::ImageDestination::createWithData("public.jpeg", 1);
    dest->addImage(image, {{cg::kImageDestinationLossyCompressionQuality, 0.9}});
    if (!dest->finalize()) std::abort();
    jpeg = dest->data();
    std::string pattern = (std::filesystem::temp_directory_path() / "mirvok-jpeg-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable string; the pattern is the real folder
    // name only after this call.
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    jpegPath = (folder / "12mp.jpg").string();
    ppmPath = (folder / "12mp.ppm").string();
    cg::writeFileAtomically(jpegPath, jpeg);
    // A binary PPM holds three bytes a pixel, so the fourth byte of each is dropped. The stream is
    // flushed and closed as the constructor ends, before a tool can read the file.
    std::ofstream ppm(ppmPath, std::ios::binary);
    ppm << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (size_t y = 0; y < kHeight; ++y)
      for (size_t x = 0; x < kWidth; ++x)
        ppm.write(reinterpret_cast<const char*>(image->row(y) + x * 4), 3);
  }
};

// Built on the first call and shared from then on. The benchmarks call it ahead of their timing
// loops, which keeps the set-up out of the figures.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_DecodeJpeg12MP(benchmark::State& state) {
  auto& f = fixture();
  auto src = cg::ImageSource::createWithData(f.jpeg);
  for (auto _ : state) benchmark::DoNotOptimize(src->createImage(0));
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth * kHeight));
}
BENCHMARK(BM_DecodeJpeg12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Thumbnail3072From12MP(benchmark::State& state) {
  auto& f = fixture();
  auto src = cg::ImageSource::createWithData(f.jpeg);
  const cg::PropertyDictionary options = {{cg::kImageSourceCreateThumbnailFromImageAlways, true},
                                          {cg::kImageSourceCreateThumbnailWithTransform, true},
                                          {cg::kImageSourceThumbnailMaxPixelSize, 3072}};
  for (auto _ : state) benchmark::DoNotOptimize(src->createThumbnail(0, options));
}
BENCHMARK(BM_Thumbnail3072From12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// Our encoder's settings at quality 0.9: full-resolution chroma, the integer DCT.
const std::string kCjpegAsOurs = "cjpeg -quality 90 -dct int -sample 1x1 -outfile /dev/null '";

// An empty vector means the encoding failed, and callers test for that.
std::vector<uint8_t> encodeJpeg(const cg::ImageRef& image) {
  auto dest = cg::ImageDestination::createWithData("public.jpeg", 1);
  dest->addImage(image, {{cg::kImageDestinationLossyCompressionQuality, 0.9}});
  if (!dest->finalize()) return {};
  return dest->data();
}

void BM_EncodeJpeg12MP(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    const auto jpeg = encodeJpeg(f.image);
    if (jpeg.empty()) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(jpeg.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth * kHeight));
}
BENCHMARK(BM_EncodeJpeg12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// libjpeg-turbo called directly at our encoder's settings, from the same RGBX rows, into memory.
std::vector<uint8_t> encodeWithLibjpeg(const cg::Image& image) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager has to be in place before jpeg_create_compress, which can already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With out null and size 0 the library allocates the buffer itself, and it has to be released
  // here with free.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(image.width());
  c.image_height = JDIMENSION(image.height());
  c.input_components = 4;
  c.in_color_space = JCS_EXT_RGBX;
  // The defaults depend on in_color_space, so that is set first; quality, DCT and sampling come
  // after, or this call would overwrite them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  c.dct_method = JDCT_ISLOW;
  // The default halves the chroma both ways; factors of 1 for all three components keep it at full
  // resolution.
  for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline itself, which is what ends the loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.row(c.next_scanline));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

// Our encoder and libjpeg-turbo in this process at the same settings on one core (the first this
// process may use), alternately; the ratio is the median of the pairs' CPU times, ours / theirs.
void BM_EncodeJpegVsLibjpeg12MP(benchmark::State& state) {
  auto& f = fixture();
  cpu_set_t allowed, one;
  // Keeps the original mask for restoring after the loop. The 0 means the calling thread; threads
  // it creates while pinned inherit the single core.
  sched_getaffinity(0, sizeof allowed, &allowed);
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed)) {
      CPU_SET(c, &one);
      break;
    }
  sched_setaffinity(0, sizeof one, &one);
  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    const double t0 = threadCpuSeconds();
    const auto jpeg = encodeJpeg(f.image);
    const double mine = threadCpuSeconds() - t0;
    const double t1 = threadCpuSeconds();
    const auto peer = encodeWithLibjpeg(*f.image);
    const double other = threadCpuSeconds() - t1;
    if (jpeg.empty() || peer.empty()) {
      state.SkipWithError("encode failed");
      break;
    }
    // Pushed only when both encodings succeeded, so the three lists stay paired. Each ratio
    // compares neighbouring runs, which lets slow drift in machine speed largely cancel.
    ours.push_back(mine), theirs.push_back(other), ratios.push_back(mine / other);
  }
  sched_setaffinity(0, sizeof allowed, &allowed);
  state.counters["ms"] = median(ours) * 1e3;
  state.counters["peer_ms"] = median(theirs) * 1e3;
  // This need not equal ms / peer_ms: pairs of 10/10, 20/10 and 30/30 have a median ratio of 1,
  // while their medians give 20/10 = 2.
  state.counters["cpu_ratio"] = median(ratios);
}
// The reported time covers both encoders together; the counters separate them. A fixed count makes
// one run of 15 pairs, without trial runs to choose the number.
BENCHMARK(BM_EncodeJpegVsLibjpeg12MP)->Unit(benchmark::kMillisecond)->Iterations(15);

void runTool(benchmark::State& state, const std::string& command) {
  if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
    state.SkipWithError("libjpeg-turbo-progs is not installed");
    return;
  }
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth * kHeight));
}

void BM_djpeg12MP(benchmark::State& state) {
  // The path is in single quotes because std::system hands the command to a shell. Output goes to
  // /dev/null, so no disk write is timed.
  runTool(state, "djpeg -dct int -outfile /dev/null '" + fixture().jpegPath + "'");
}
BENCHMARK(BM_djpeg12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cjpeg12MP(benchmark::State& state) {
  // The closing quote matches the one left open at the end of kCjpegAsOurs.
  runTool(state, kCjpegAsOurs + fixture().ppmPath + "'");
}
// Real time is needed here because the work happens in a child process, whose CPU time is not
// charged to the benchmark's own thread.
BENCHMARK(BM_cjpeg12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
