#pragma once

// TIFF and DNG files written with libtiff, for the decoder tests and the fuzz seeds.

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace cg::test {

// A w × h TIFF of `samples` channels (1: gray, 3: RGB) at 8 or 16 bits, uncompressed, with
// Make "Mirvok", Model "Fixture" and the ICC profile when given; or, when `dng`, a minimal
// linear DNG (3 samples). Red rises along x, green along y, blue is one half. Written through a
// file in `scratch`.
inline std::vector<uint8_t> tiffFile(const std::filesystem::path& scratch, uint32_t w, uint32_t h,
                                     uint16_t samples, uint16_t bits, bool dng,
                                     const std::vector<uint8_t>& icc = {}) {
  const std::filesystem::path path = scratch / (dng ? "mirvok-test.dng" : "mirvok-test.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) throw std::runtime_error("cannot write " + path.string());
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(t, TIFFTAG_MAKE, "Mirvok");
  TIFFSetField(t, TIFFTAG_MODEL, "Fixture");
  if (!icc.empty()) TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.data());
  if (dng) {
    const uint8_t version[4] = {1, 4, 0, 0};
    const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float neutral[3] = {1, 1, 1};
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 34892);  // linear raw
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Mirvok Fixture");
    TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, uint16_t(21));
    TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
  } else {
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  }
  const size_t bytesPerSample = bits / 8;
  std::vector<uint8_t> row(size_t(w) * samples * bytesPerSample);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x)
      for (uint16_t c = 0; c < samples; ++c) {
        const unsigned v = c == 0 ? x * 255 / w : c == 1 ? y * 255 / h : 128u;
        const size_t at = size_t(x) * samples + c;
        if (bytesPerSample == 2) {
          const uint16_t v16 = uint16_t(v * 257);
          std::memcpy(&row[at * 2], &v16, 2);
        } else {
          row[at] = uint8_t(v);
        }
      }
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  TIFFClose(t);
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace cg::test
