/*
 * Cuts a picture to the crop box of a saved cropper state, redrawing it turned, moved and zoomed
 * at the output's pixel size. An input that cannot be cropped comes back unchanged, while a
 * failure to allocate or draw the result gives null, so callers must tell the two apart. The
 * picture is first made upright, then one drawing routine fills either a single canvas or a grid
 * of tiles that are copied into one bitmap. Both paths return an image at scale 1 with orientation
 * up.
 */
#include "home/CroppedImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {
namespace {

// Bitmaps without usable alpha skip it; straight alpha becomes premultiplied.
cg::AlphaInfo drawableAlpha(cg::AlphaInfo alpha) {
  // Formats that are already premultiplied or skip their alpha pass through unchanged.
  switch (alpha) {
    case cg::AlphaInfo::None:
    case cg::AlphaInfo::Only: return cg::AlphaInfo::NoneSkipFirst;
    case cg::AlphaInfo::First: return cg::AlphaInfo::PremultipliedFirst;
    case cg::AlphaInfo::Last: return cg::AlphaInfo::PremultipliedLast;
    default: return alpha;
  }
}

// The longest side of one canvas (the drawing backend's own limit is 32767); larger cuts are
// drawn in tiles of this side.
constexpr size_t kMaxCanvasSide = 16384;

std::shared_ptr<cg::Context> makeCanvas(size_t width, size_t height, const cg::Image& like) {
  auto context = cg::Context::makeBitmap(width, height, cg::PixelFormat::rgba8(drawableAlpha(like.alphaInfo())),
                                         like.colorSpace());
  // Our bitmaps hold four 8-bit channels; a layout they do not take is drawn as RGBA.
  if (!context) context = cg::Context::makeBitmap(width, height, cg::PixelFormat::rgba8(), like.colorSpace());
  return context;
}

}  // namespace

std::shared_ptr<const ui::Image> croppedImage(const std::shared_ptr<const ui::Image>& image,
                                              const CropperState& state,
                                              const CropOutputLimits& limits) {
  // The negated comparisons also turn away NaN sizes, which a plain `<= 1` would let through.
  if (!image || !(image->size().width > 1) || !(image->size().height > 1) ||
      !(state.viewFrame.width() > 1) || !(state.viewFrame.height() > 1))
    return image;
  const auto source = image->cgImage();
  if (!source || !state.isUsable()) return image;

  // The picture as shown: the bitmap in the state's orientation, in points.
  const int64_t raw = state.imageOrientationRawValue;
  const double scale = image->scale() > 0 ? image->scale() : 1;
  double w = double(source->width()) / scale, h = double(source->height()) / scale;
  // The state describes the picture as displayed, so a quarter turn swaps the sides: 4000 × 3000
  // pixels at scale 2 become 1500 × 2000 points.
  if (turnsQuarter(raw)) std::swap(w, h);
  const auto pixelSize = state.croppedPixelSize({w, h}, limits);
  if (!pixelSize) return image;

  cg::ImageRef upright = cg::imageByApplyingOrientation(source, exifOrientation(raw));
  if (!upright) upright = source;
  // Without a colour space the picture is returned upright but whole.
  if (!upright->colorSpace()) return ui::Image::make(*upright);

  const double outW = pixelSize->width, outH = pixelSize->height;
  const double cropW = state.cropBoxFrame.width(), cropH = state.cropBoxFrame.height();
  const auto& m = state.imageViewTransform;
  // Each call puts its step in front of the earlier ones, so a point is scaled, then turned, then
  // moved. hypot takes the scale out of the matrix without its rotation: a = 0, c = -2 gives 2.
  // The turn comes from state.angle alone and would otherwise count twice.
  const auto transform = cg::AffineTransform()
                             .translatedBy(state.photoTranslation.x, state.photoTranslation.y)
                             .rotatedBy(state.angle)
                             .scaledBy(std::hypot(m.a, m.c), std::hypot(m.b, m.d));
  const double iw = state.imageViewBoundsSize.width, ih = state.imageViewBoundsSize.height;
  // Draws the cut into a canvas holding the output's pixels from column x0, row y0 (from the
  // bottom) on.
  auto draw = [&](cg::Context& canvas, double x0, double y0) {
    canvas.setShouldAntialias(false);
    canvas.setInterpolationQuality(cg::InterpolationQuality::High);
    // Comes before the scaling so that x0 and y0 are in output pixels, not crop box points.
    canvas.translateBy(-x0, -y0);
    canvas.scaleBy(outW / cropW, outH / cropH);
    canvas.translateBy(cropW / 2, cropH / 2);
    // The state's transform has y pointing down and the canvas has it pointing up. The flip before
    // it makes turns and moves go the right way, and the second one sets the picture itself
    // upright again.
    canvas.scaleBy(1, -1);
    canvas.concatenate(transform);
    canvas.scaleBy(1, -1);
    canvas.drawImage(cg::Rect(-iw / 2, -ih / 2, iw, ih), *upright);
  };
  // The conversion drops any fraction of a pixel.
  const auto width = size_t(outW), height = size_t(outH);
  if (width <= kMaxCanvasSide && height <= kMaxCanvasSide) {
    auto canvas = makeCanvas(width, height, *upright);
    if (!canvas) return nullptr;
    draw(*canvas, 0, 0);
    const auto result = canvas->makeImage();
    if (!result) return nullptr;
    return ui::Image::make(*result, 1, ui::Image::Orientation::up);
  }

  // Past the canvas's side the cut is drawn in tiles and joined into one bitmap.
  if (!cg::imageSizeAllowed(width, height, 4)) return nullptr;
  std::shared_ptr<std::vector<uint8_t>> joined;
  cg::PixelFormat format;
  size_t rowBytes = 0;
  for (size_t top = 0; top < height; top += kMaxCanvasSide) {
    const size_t rows = std::min(kMaxCanvasSide, height - top);
    for (size_t left = 0; left < width; left += kMaxCanvasSide) {
      const size_t columns = std::min(kMaxCanvasSide, width - left);
      auto canvas = makeCanvas(columns, rows, *upright);
      if (!canvas) return nullptr;
      // `top` counts down from the upper edge but draw() wants the distance from the bottom. At
      // height 20000 the first tile has 16384 rows and starts at 3616, and the second has 3616
      // rows and starts at 0.
      draw(*canvas, double(left), double(height - top - rows));
      const auto tile = canvas->makeImage();
      if (!tile) return nullptr;
      // The first tile decides the format, so the joined buffer can only be sized once it is
      // drawn.
      if (!joined) {
        format = tile->format();
        if (!cg::imageSizeAllowed(width, height, format.bytesPerPixel())) return nullptr;
        rowBytes = width * format.bytesPerPixel();
        try {
          joined = std::make_shared<std::vector<uint8_t>>(rowBytes * height);
        } catch (const std::bad_alloc&) {
          return nullptr;
        }
      }
      const size_t bytes = columns * format.bytesPerPixel();
      // Copied row by row because a joined row spans all the tiles beside each other. A tile at
      // left = 16384 with 4 bytes per pixel starts 65536 bytes into it.
      for (size_t y = 0; y < rows; ++y)
        std::memcpy(joined->data() + (top + y) * rowBytes + left * format.bytesPerPixel(),
                    tile->row(y), bytes);
    }
  }
  const auto result =
      cg::Image::make(width, height, rowBytes, format, upright->colorSpace(), std::move(joined));
  if (!result) return nullptr;
  return ui::Image::make(*result, 1, ui::Image::Orientation::up);
}

}  // namespace mirvok
