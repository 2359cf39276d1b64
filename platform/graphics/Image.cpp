/*
 * Holds pixels in two forms: Image, immutable and shared by reference count, and Bitmap, which is
 * written to and then turned into an Image. Images are built in Image::wrap and bitmaps in
 * Bitmap::make; both check the size limits, the format against the colour space and the row
 * length, and return nullptr when a check fails. Crops and format reinterpretations pass the same
 * memory through wrap again, while conversions fill a new Bitmap and hand it over with takeImage.
 */
#include "platform/graphics/Image.h"

#include <cmath>
#include <cstring>

#include "platform/graphics/PixelMemory.h"

namespace cg {

// The sides are checked first so that the product cannot overflow a 64-bit size_t. 65535 × 4096 is
// 268431360 pixels and passes; one more row exceeds 2^28.
bool imageSizeAllowed(size_t width, size_t height, size_t bytesPerPixel) {
  if (width == 0 || height == 0) return false;
  if (width > kMaxImageDimension || height > kMaxImageDimension) return false;
  if (width * height > kMaxImagePixels) return false;
  return bytesPerPixel <= 16;
}

namespace {
// Rows longer than the widest pixel row plus padding are a caller's mistake.
constexpr size_t kMaxRowBytes = kMaxImageDimension * 16 + 4096;

// Returns the number of colour components, 0 for alpha-only formats, or -1 for a pairing that
// callers must refuse.
int colorComponentsOf(const PixelFormat& f, const ColorSpaceRef& cs) {
  if (f.info.alpha == AlphaInfo::Only) return 0;
  if (!cs) return -1;
  if (cs->model() == ColorSpace::Model::Monochrome) return 1;
  if (cs->model() == ColorSpace::Model::RGB) return 3;
  return -1;
}
}  // namespace

ImageRef Image::make(size_t width, size_t height, size_t bytesPerRow, PixelFormat format,
                     ColorSpaceRef colorSpace, std::shared_ptr<const std::vector<uint8_t>> data,
                     size_t offset) {
  if (!data) return nullptr;
  const size_t size = data->size();
  // This pointer aims at the elements but shares ownership of the vector, keeping it alive.
  // Resizing the vector elsewhere would leave the pointer dangling.
  std::shared_ptr<const uint8_t[]> bytes(data, data->data());
  return wrap(width, height, bytesPerRow, format, std::move(colorSpace), std::move(bytes), size,
              offset);
}

ImageRef Image::make(size_t width, size_t height, size_t bytesPerRow, PixelFormat format,
                     ColorSpaceRef colorSpace, std::shared_ptr<const uint8_t[]> data,
                     size_t size) {
  if (!data) return nullptr;
  return wrap(width, height, bytesPerRow, format, std::move(colorSpace), std::move(data), size, 0);
}

ImageRef Image::wrap(size_t width, size_t height, size_t bytesPerRow, PixelFormat format,
                     ColorSpaceRef colorSpace, std::shared_ptr<const uint8_t[]> data, size_t size,
                     size_t offset) {
  if (!imageSizeAllowed(width, height, format.bytesPerPixel())) return nullptr;
  const int cc = colorComponentsOf(format, colorSpace);
  if (cc < 0) return nullptr;
  auto layout = PixelLayout::of(format, cc);
  if (!layout) return nullptr;
  const size_t used = width * format.bytesPerPixel();
  if (bytesPerRow < used || bytesPerRow > kMaxRowBytes) return nullptr;
  // The last row needs only its used bytes: 10×3 RGBA pixels in 48-byte rows take 2 × 48 + 40 =
  // 136. Testing `offset > size` first keeps `size - offset` from wrapping.
  if (offset > size || (height - 1) * bytesPerRow + used > size - offset) return nullptr;
  std::shared_ptr<Image> img(new Image());
  img->width_ = width;
  img->height_ = height;
  img->bytesPerRow_ = bytesPerRow;
  img->offset_ = offset;
  img->format_ = format;
  img->layout_ = *layout;
  img->colorSpace_ = format.info.alpha == AlphaInfo::Only ? nullptr : std::move(colorSpace);
  img->size_ = size;
  img->data_ = std::move(data);
  return img;
}

ImageRef Image::cropping(const Rect& rect) const {
  if (rect.isNull()) return nullptr;
  // Rounding goes outwards, so partly covered pixels stay: x from 0.5 to 1.7 keeps columns 0 and
  // 1. Clipping then makes the coordinates non-negative, as the casts below require.
  const Rect r = rect.integral().intersection(Rect(0, 0, double(width_), double(height_)));
  if (r.isEmpty()) return nullptr;
  const size_t x = size_t(r.minX()), y = size_t(r.minY());
  const size_t w = size_t(r.width()), h = size_t(r.height());
  // The parent's stride is kept and only the offset moves. Adding to `offset_` makes a crop of a
  // crop relative to the inner one.
  return wrap(w, h, bytesPerRow_, format_, colorSpace_, data_, size_,
              offset_ + y * bytesPerRow_ + x * format_.bytesPerPixel());
}

bool Image::alphaBytesFull() const {
  const AlphaInfo a = format_.info.alpha;
  if (!(format_.bitsPerComponent == 8 && format_.bitsPerPixel == 32 &&
        format_.info.byteOrder == ByteOrder::Default &&
        (a == AlphaInfo::PremultipliedLast || a == AlphaInfo::Last ||
         a == AlphaInfo::NoneSkipLast)))
    return false;
  for (size_t y = 0; y < height_; ++y) {
    const uint8_t* p = row(y) + 3;
    uint8_t all = 0xFF;
    // The AND stays 0xFF only if each alpha byte in the row is 0xFF, so one test a row is enough.
    for (size_t x = 0; x < width_; ++x) all &= p[x * 4];
    if (all != 0xFF) return false;
  }
  return true;
}

ImageRef Image::sharedAs(const PixelFormat& format) const {
  if (format.bytesPerPixel() != format_.bytesPerPixel()) return nullptr;
  return wrap(width_, height_, bytesPerRow_, format, colorSpace_, data_, size_, offset_);
}

// `rgba` needs room for 4 × width_ floats; the converter works on them in place.
void Image::readRow(size_t y, float* rgba, const ColorConverter* converter) const {
  unpackRow(layout_, row(y), rgba, width_);
  if (converter) converter->convert(rgba, width_);
}

ImageRef Image::converted(const PixelFormat& format, ColorSpaceRef colorSpace) const {
  auto bitmap = Bitmap::make(width_, height_, format, colorSpace);
  if (!bitmap) return nullptr;
  if (format == format_ && colorSpace_ && colorSpace && colorSpace_->encodesLike(*colorSpace)) {
    // Only the used bytes are copied, row by row, because the two strides may differ, as they do
    // for a crop.
    for (size_t y = 0; y < height_; ++y) std::memcpy(bitmap->row(y), row(y), rowBytesUsed());
    return bitmap->takeImage();
  }
  // Premultiplied RGBA and BGRA bytes of one space (pictures and the drawing surface): red and
  // blue swap places, nothing else changes.
  const bool rgbaBgra = (format_ == PixelFormat::rgba8() && format == PixelFormat::bgra8()) ||
                        (format_ == PixelFormat::bgra8() && format == PixelFormat::rgba8());
  if (rgbaBgra && colorSpace_ && colorSpace && colorSpace_->encodesLike(*colorSpace)) {
    for (size_t y = 0; y < height_; ++y) {
      const uint8_t* s = row(y);
      uint8_t* d = bitmap->row(y);
      for (size_t x = 0; x < width_; ++x, s += 4, d += 4) {
        uint32_t v;
        std::memcpy(&v, s, 4);
        // Green and alpha stay put while the outer two colours swap. On a little-endian machine
        // bytes 11 22 33 44 load as 0x44332211, become 0x44112233 and are stored as 33 22 11 44.
        v = (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
        std::memcpy(d, &v, 4);
      }
    }
    return bitmap->takeImage();
  }
  const ColorConverter conv(colorSpace_, colorSpace);
  // Other conversions pass through straight RGBA floats, with this one row buffer reused
  // throughout.
  std::vector<float> buf(width_ * 4);
  for (size_t y = 0; y < height_; ++y) {
    readRow(y, buf.data(), conv.isIdentity() ? nullptr : &conv);
    bitmap->writeRow(y, buf.data());
  }
  return bitmap->takeImage();
}

std::unique_ptr<Bitmap> Bitmap::make(size_t width, size_t height, PixelFormat format,
                                     ColorSpaceRef colorSpace, size_t bytesPerRow,
                                     const std::shared_ptr<uint8_t[]>& reuse, size_t reuseBytes) {
  if (!imageSizeAllowed(width, height, format.bytesPerPixel())) return nullptr;
  const int cc = colorComponentsOf(format, colorSpace);
  if (cc < 0) return nullptr;
  auto layout = PixelLayout::of(format, cc);
  if (!layout) return nullptr;
  const size_t used = width * format.bytesPerPixel();
  // 10 RGBA pixels use 40 bytes and get a 48-byte row.
  if (bytesPerRow == 0) bytesPerRow = (used + 15) / 16 * 16;
  if (bytesPerRow < used || bytesPerRow > kMaxRowBytes) return nullptr;
  std::unique_ptr<Bitmap> b(new Bitmap());
  b->width_ = width;
  b->height_ = height;
  b->bytesPerRow_ = bytesPerRow;
  b->format_ = format;
  b->layout_ = *layout;
  b->colorSpace_ = format.info.alpha == AlphaInfo::Only ? nullptr : std::move(colorSpace);
  b->size_ = bytesPerRow * height;
  // `reuse` comes by reference, so a count of 1 means the caller is the only holder. Passing it by
  // value would raise the count and prevent reuse.
  if (reuse && reuseBytes == b->size_ && reuse.use_count() == 1) {
    b->data_ = reuse;
  } else {
    b->data_ = makeZeroedPixelStorage(b->size_);
  }
  if (!b->data_) return nullptr;
  return b;
}

void Bitmap::writeRow(size_t y, const float* rgba) { packRow(layout_, rgba, row(y), width_); }

ImageRef Bitmap::makeImage() const {
  auto copy = makePixelStorage(size_);
  if (!copy) return nullptr;
  if (size_) std::memcpy(copy.get(), data_.get(), size_);
  return Image::make(width_, height_, bytesPerRow_, format_, colorSpace_, std::move(copy), size_);
}

ImageRef Bitmap::shareImage() const {
  return Image::make(width_, height_, bytesPerRow_, format_, colorSpace_, data_, size_);
}

ImageRef Bitmap::takeImage() {
  if (!data_) return nullptr;
  // The image takes its reference before the bitmap drops its own, so the memory survives and
  // later writes through this bitmap cannot reach it. A second call returns nullptr.
  ImageRef img = Image::make(width_, height_, bytesPerRow_, format_, colorSpace_, data_, size_);
  data_.reset();
  size_ = 0;
  width_ = height_ = 0;
  return img;
}

}  // namespace cg
