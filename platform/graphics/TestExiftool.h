#pragma once

// exiftool's check of a JPEG against the EXIF standard, for tests.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/TestImages.h"

namespace cg::test {

// What `exiftool -validate -warning -a` says of `jpeg`: "OK\n" when it finds nothing, else its
// warnings, one a line.
inline std::string exiftoolValidation(const std::vector<uint8_t>& jpeg, const std::string& name) {
  const auto path = scratchDir() / (name + ".jpg");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  std::string out;
  FILE* p =
      popen(("exiftool -validate -warning -a -s -s -s '" + path.string() + "' 2>&1").c_str(), "r");
  if (!p) return "cannot run exiftool";
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

}  // namespace cg::test
