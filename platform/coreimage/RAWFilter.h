#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/graphics/ImageSource.h"

namespace ci {

// CIRAWFilter: develops a camera RAW file at its full size with the decoder's defaults.
class RAWFilter {
 public:
  // nullptr when the file cannot be read or is not an image the RAW decoder develops.
  static std::shared_ptr<RAWFilter> make(const std::string& path);
  // From file data, with a type identifier hint such as "com.sony.arw-raw-image".
  static std::shared_ptr<RAWFilter> make(std::vector<std::uint8_t> data,
                                         const std::string& identifierHint);
  // The developed picture, or nullopt when decoding fails.
  std::optional<Image> outputImage() const;

 private:
  explicit RAWFilter(cg::ImageSourceRef source) : source_(std::move(source)) {}
  cg::ImageSourceRef source_;
};

}  // namespace ci
