/*
 * Draws a picture in a view: contentModeRect turns the content mode, the picture's size and the
 * bounds into a target rect, and draw paints there, plain or tinted. The setters store state and
 * ask for a redraw; a new main image also invalidates the intrinsic size. imageRect shares draw's
 * geometry, so callers can ask where the main image lands.
 */
#include "platform/uikit/ImageView.h"

#include <algorithm>

#include "platform/uikit/internal/Drawing.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::make(std::shared_ptr<const Image> image) {
  // The size is read before the pointer is moved below; a null image gives a zero-sized frame.
  const cg::Size s = image ? image->size() : cg::Size{};
  auto v = std::shared_ptr<ImageView>(new ImageView(cg::Rect(0, 0, s.width, s.height)));
  v->setImage(std::move(image));
  return v;
}

std::shared_ptr<ImageView> ImageView::make(const cg::Rect& frame) {
  return std::shared_ptr<ImageView>(new ImageView(frame));
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
  if (image_ == image) return;
  image_ = std::move(image);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
  if (highlighted_ == h) return;
  highlighted_ = h;
  setNeedsDisplay();
}

cg::Size ImageView::intrinsicContentSize() const {
  if (!image_) return {noIntrinsicMetric, noIntrinsicMetric};
  return image_->size();
}

cg::Rect ImageView::imageRect() const {
  return image_ ? contentModeRect(contentMode(), image_->size(), bounds()) : cg::Rect::null();
}

cg::Rect contentModeRect(ContentMode mode, cg::Size c, const cg::Rect& b) {
  // Besides giving draw a null rect to skip on, this keeps the aspect modes from dividing by zero.
  if (c.width <= 0 || c.height <= 0) return cg::Rect::null();
  const double bw = b.size.width, bh = b.size.height;
  double w = c.width, h = c.height;
  switch (mode) {
    case ContentMode::scaleToFill:
    case ContentMode::redraw:
      return b;
    case ContentMode::scaleAspectFit:
    case ContentMode::scaleAspectFill: {
      // For 100x50 content in 200x200 bounds, sx is 2 and sy is 4: fit takes 2 and gives 200x100
      // at y 50, fill takes 4 and gives 400x200 at x -100.
      const double sx = bw / c.width, sy = bh / c.height;
      const double s = mode == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      w = c.width * s, h = c.height * s;
      return cg::Rect(b.origin.x + (bw - w) / 2, b.origin.y + (bh - h) / 2, w, h);
    }
    default:
      break;
  }
  // Starts centred at natural size; the switch then moves just the axes its mode names, so top
  // keeps the centred x and an unlisted mode stays centred.
  double x = b.origin.x + (bw - w) / 2, y = b.origin.y + (bh - h) / 2;
  switch (mode) {
    case ContentMode::top:
      y = b.origin.y;
      break;
    case ContentMode::bottom:
      y = b.origin.y + bh - h;
      break;
    case ContentMode::left:
      x = b.origin.x;
      break;
    case ContentMode::right:
      x = b.origin.x + bw - w;
      break;
    case ContentMode::topLeft:
      x = b.origin.x, y = b.origin.y;
      break;
    case ContentMode::topRight:
      x = b.origin.x + bw - w, y = b.origin.y;
      break;
    case ContentMode::bottomLeft:
      x = b.origin.x, y = b.origin.y + bh - h;
      break;
    case ContentMode::bottomRight:
      x = b.origin.x + bw - w, y = b.origin.y + bh - h;
      break;
    default:
      break;
  }
  return cg::Rect(x, y, w, h);
}

void ImageView::draw(cg::Context& ctx, const cg::Rect&) {
  // A highlighted view without a highlighted image falls back to the main one.
  const auto& img = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  if (!img) return;
  const cg::Rect r = contentModeRect(contentMode(), img->size(), bounds());
  if (r.isNull()) return;
  ctx.saveGState();
  // Fill and unscaled modes can reach past the bounds; the clip sits inside the saved state, so
  // the restore ends it.
  if (clipsToBounds()) ctx.clip(bounds());
  if (img->renderingMode() != Image::RenderingMode::alwaysOriginal && img->tintColor()) {
    // A single-colour picture: in the tint set on the view, else in its own colour.
    const Color tint = inheritedTintColor().value_or(*img->tintColor());
    detail::drawImage(ctx, *img, r, detail::toCG(tint, traitCollection()), true);
  } else {
    detail::drawImage(ctx, *img, r, detail::toCG(tintColor(), traitCollection()));
  }
  ctx.restoreGState();
}

}  // namespace ui
