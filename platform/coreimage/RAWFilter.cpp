/*
 * Turns a path or a block of bytes into an image source, lets through only a source whose reported
 * type is camera RAW, and decodes that source's first image each time the output is asked for.
 */
#include "platform/coreimage/RAWFilter.h"

#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/UTType.h"

namespace ci {

namespace {

// Only camera RAW files develop; other pictures are not the RAW decoder's.
bool isRaw(const cg::ImageSourceRef& source) {
  if (!source || source->count() == 0) return false;
  auto type = cg::UTType::withIdentifier(source->type());
  return type && type->conforms(cg::UTType::rawImage());
}

}  // namespace

std::shared_ptr<RAWFilter> RAWFilter::make(const std::string& path) {
  auto source = cg::ImageSource::createWithURL(path);
  if (!isRaw(source)) return nullptr;
  return std::shared_ptr<RAWFilter>(new RAWFilter(source));
}

std::shared_ptr<RAWFilter> RAWFilter::make(std::vector<std::uint8_t> data,
                                           const std::string& identifierHint) {
  cg::PropertyDictionary options;
  // The hint only goes into the options; isRaw still judges the type the source reports.
  if (!identifierHint.empty()) options[cg::kImageSourceTypeIdentifierHint] = identifierHint;
  auto source = cg::ImageSource::createWithData(std::move(data), options);
  if (!isRaw(source)) return nullptr;
  return std::shared_ptr<RAWFilter>(new RAWFilter(source));
}

std::optional<Image> RAWFilter::outputImage() const {
  // Index 0 exists because isRaw refused a source with no images.
  auto image = source_->createImage(0);
  if (!image) return std::nullopt;
  return Image::fromCGImage(image);
}

}  // namespace ci
