/*
 * Draws paths, gradients, images and shadows into a bitmap through Cairo. Transform, clip, path
 * and line style live in the Cairo context, while colours, alpha, shadow and image mask live in a
 * state of its own; saving and restoring move both together. Fills, strokes, gradients and images
 * pass through one draw step, which adds shadow and mask when they are set. Cairo paints straight
 * into the bitmap when the formats agree, otherwise into a surface that is copied over before the
 * bitmap is read. At the end, large images are resampled in parallel bands, and a renderer sets up
 * a context with the origin at the top left.
 */
#include "platform/graphics/Context.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/ContextImpl.h"

namespace cg {

// ---- Gradient --------------------------------------------------------------------------

std::shared_ptr<const Gradient> Gradient::make(std::vector<Color> colors,
                                               std::vector<double> locations, ColorSpaceRef space) {
  if (colors.empty()) return nullptr;
  if (locations.empty()) {
    // Without locations the colours are spread evenly from 0 to 1: three colours sit at 0, 0.5 and
    // 1. A single colour sits at 0, which also avoids dividing by zero.
    for (size_t i = 0; i < colors.size(); ++i)
      locations.push_back(colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1));
  }
  if (locations.size() != colors.size()) return nullptr;
  std::shared_ptr<Gradient> g(new Gradient());
  g->colors_ = std::move(colors);
  g->locations_ = std::move(locations);
  // A gradient without a space is taken as sRGB, so stops that have no space of their own can rely
  // on this one.
  g->space_ = space ? std::move(space) : ColorSpace::sRGB();
  return g;
}

// ---- helpers ---------------------------------------------------------------------------

namespace {

// Cairo names the same six numbers xx, yx, xy, yy, x0, y0, in the order a, b, c, d, tx, ty. The
// way back below has to keep that order, or shears would come out transposed.
cairo_matrix_t toCairo(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

AffineTransform fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

// Has no default case, so a compiler that warns about unhandled enumerators can point out a new
// blend mode. A value outside the enumeration falls through to plain OVER at the end.
cairo_operator_t toCairo(BlendMode m) {
  switch (m) {
    case BlendMode::Normal:
      return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen:
      return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay:
      return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken:
      return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge:
      return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn:
      return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight:
      return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight:
      return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference:
      return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion:
      return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue:
      return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation:
      return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color:
      return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity:
      return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear:
      return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy:
      return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn:
      return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut:
      return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop:
      return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver:
      return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn:
      return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop:
      return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::XOR:
      return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusLighter:
      return CAIRO_OPERATOR_ADD;
  }
  return CAIRO_OPERATOR_OVER;
}

cairo_filter_t toCairo(InterpolationQuality q) {
  switch (q) {
    case InterpolationQuality::None:
      return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low:
      return CAIRO_FILTER_BILINEAR;
    default:
      return CAIRO_FILTER_GOOD;  // box filtering when shrinking, bilinear otherwise
  }
}

// Lets a unique_ptr give back its one reference to a surface. Cairo counts references, so a
// pattern made from the surface may outlive the pointer.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

}  // namespace

// Reduces an image to 8-bit coverage: its alpha where the format has one, otherwise its first
// component, so that a gray image can serve as a mask with white letting through and black hiding.
// Gives nullptr when the bitmap cannot be made.
ImageRef coverageOf(const Image& image) {
  auto bitmap = Bitmap::make(image.width(), image.height(), PixelFormat::alpha8(), nullptr);
  if (!bitmap) return nullptr;
  if (image.format() == PixelFormat::bgra8() || image.format() == PixelFormat::rgba8()) {
    // Alpha is the fourth byte of each pixel in both.
    for (size_t y = 0; y < image.height(); ++y) {
      const uint8_t* in = image.row(y);
      uint8_t* out = bitmap->row(y);
      for (size_t x = 0; x < image.width(); ++x) out[x] = in[x * 4 + 3];
    }
    return bitmap->takeImage();
  }
  std::vector<float> row(image.width() * 4);
  const bool useAlpha = image.format().hasAlpha();
  for (size_t y = 0; y < image.height(); ++y) {
    image.readRow(y, row.data());
    // writeRow into an alpha-only bitmap takes the fourth float, so an image without alpha has its
    // first component moved there.
    if (!useAlpha)
      for (size_t x = 0; x < image.width(); ++x) row[x * 4 + 3] = row[x * 4];
    bitmap->writeRow(y, row.data());
  }
  return bitmap->takeImage();
}

namespace {

// A Cairo ARGB32 (or A8) surface reading `image` in the context's colour space; a converted
// copy is kept alive beside the surface when the image's own pixels do not fit.
struct SourceSurface {
  // Declared before the surface so that it is destroyed after it: the surface points into these
  // pixels and does not own them.
  ImageRef converted;
  Surface surface;
};

// The longest side of an image drawn as one surface (the backend's own limit is 32767).
constexpr size_t kMaxSurfaceSide = 16384;

// Wraps the image's own pixels when Cairo can read them as they are, and converts a copy
// otherwise. The result holds no surface on failure, which callers have to check. When nothing was
// converted, the surface reads the caller's image, which must then outlive it.
SourceSurface surfaceFor(const Image& image, const ColorSpaceRef& space, bool alphaOnly) {
  SourceSurface s;
  const PixelFormat want = alphaOnly ? PixelFormat::alpha8() : PixelFormat::bgra8();
  const Image* src = &image;
  if (alphaOnly && image.alphaInfo() != AlphaInfo::Only) {
    s.converted = coverageOf(image);
    if (!s.converted) return s;
    src = s.converted.get();
  } else if (!(image.format() == want && image.bytesPerRow() % 4 == 0 &&
               (alphaOnly ||
                (image.colorSpace() && space && image.colorSpace()->encodesLike(*space))))) {
    s.converted = image.converted(want, alphaOnly ? nullptr : space);
    if (!s.converted) return s;
    src = s.converted.get();
  }
  // The const_cast is there because Cairo's call takes a writable pointer; the surface is used
  // purely as a source in this file.
  s.surface.reset(cairo_image_surface_create_for_data(
      const_cast<uint8_t*>(src->bytes()), alphaOnly ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32,
      int(src->width()), int(src->height()), int(src->bytesPerRow())));
  if (cairo_surface_status(s.surface.get()) != CAIRO_STATUS_SUCCESS) s.surface.reset();
  return s;
}

// The radius of each of the three box passes that blur by `radius`.
int boxRadius(double radius) {
  // For three passes the box width that matches a Gaussian is sqrt(12 * sigma² / 3 + 1) = sqrt(4 *
  // sigma² + 1), and half of it is the radius. A blur of 10 has sigma 5 and sqrt(101) / 2 = 5.02,
  // so 5, a box of 11 pixels. The lower bound of 1 keeps a tiny blur from vanishing.
  const double sigma = radius / 2;
  return std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2)));
}

// Three box passes approximate a Gaussian of sigma ≈ radius / 2; what lies outside the w × h
// pixels counts as none.
void blurAlpha(uint8_t* data, int w, int h, int stride, double radius) {
  if (radius <= 0 || w <= 0 || h <= 0) return;
  const int r = boxRadius(radius);
  std::vector<uint8_t> tmp(size_t(std::max(w, h)));
  auto pass = [&](uint8_t* line, int n, int step) {
    for (int p = 0; p < 3; ++p) {
      int sum = 0;
      // The window of the first pixel, summed in full. From there on the sum is updated by one
      // pixel leaving and one entering, so the cost per pixel does not grow with the radius.
      for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[i * step] : 0;
      for (int i = 0; i < n; ++i) {
        // Results wait in tmp because the sum still has to subtract the old values of pixels
        // already passed.
        tmp[size_t(i)] = uint8_t(sum / (2 * r + 1));
        const int out = i - r, in = i + r + 1;
        if (out >= 0) sum -= line[out * step];
        if (in < n) sum += line[in * step];
      }
      for (int i = 0; i < n; ++i) line[i * step] = tmp[size_t(i)];
    }
  };
  for (int y = 0; y < h; ++y) pass(data + y * stride, w, 1);
  // Blurring the rows and then the columns gives the same spread as a square box at far less cost.
  for (int x = 0; x < w; ++x) pass(data + x, h, stride);
}

// A box of whole pixels, [x0, x1) × [y0, y1).
struct PixelBox {
  int x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  // May reach outside the surface; `within` has to follow before the box is used to address
  // pixels.
  PixelBox outset(int n) const { return {x0 - n, y0 - n, x1 + n, y1 + n}; }
  PixelBox within(int w, int h) const {
    return {std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)};
  }
};

// The bounds of the pixels with any alpha in an 8-bit alpha surface, empty when none.
PixelBox inkBounds(const uint8_t* data, int w, int h, int stride) {
  // Starts inside out, so the first row with ink sets the box through min and max, and a surface
  // without ink leaves x0 = w and x1 = 0, which counts as empty.
  PixelBox box{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = data + y * stride;
    const uint8_t* first = std::find_if(row, row + w, [](uint8_t a) { return a != 0; });
    if (first == row + w) continue;
    // Searches backwards from the row's end to the first inked pixel. base() of a reverse iterator
    // points one past the element found, which is the exclusive right edge: ink in pixels 3 to 7
    // gives first = 3 and last = 8.
    const uint8_t* last = std::find_if(std::make_reverse_iterator(row + w),
                                       std::make_reverse_iterator(first),
                                       [](uint8_t a) { return a != 0; }).base();
    // Rows are visited from the top, so y + 1 is already the greatest bottom edge and needs no
    // max.
    box = {std::min(box.x0, int(first - row)), std::min(box.y0, y),
           std::max(box.x1, int(last - row)), y + 1};
  }
  return box;
}

}  // namespace

// ---- Impl ------------------------------------------------------------------------------

Context::Impl::~Impl() {
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
}

// Turns a colour into the components Cairo is to write, in the bitmap's own encoding. Cairo knows
// nothing of colour spaces, so the conversion happens here, once, when a colour is set. A bitmap
// without a colour space takes the components unconverted.
Context::Impl::Paint Context::Impl::convert(const Color& c) const {
  float px[4] = {float(c.r), float(c.g), float(c.b), float(c.a)};
  const ColorSpaceRef from = c.space ? c.space : ColorSpace::sRGB();
  const ColorSpaceRef& to = bitmap->colorSpace();
  if (to) {
    // Gray keeps its value in the first component, and it is spread to the other two so that the
    // converter and Cairo see a neutral colour whichever one they read.
    if (from->model() == ColorSpace::Model::Monochrome) px[1] = px[2] = px[0];
    ColorConverter(from, to).convert(px, 1);
    if (to->model() == ColorSpace::Model::Monochrome) px[1] = px[2] = px[0];
  }
  return {px[0], px[1], px[2], std::clamp(double(px[3]), 0.0, 1.0)};
}

// The state's alpha is multiplied in at drawing time, so changing it later also affects a colour
// set earlier.
void Context::Impl::setSource(const Paint& p) const {
  cairo_set_source_rgba(cr, p.r, p.g, p.b, p.a * state.alpha);
}

// Runs one drawing operation, directly when there is neither shadow nor mask. Otherwise the
// operation goes into a group, and the shadow made from the group's alpha is laid down first, then
// the group itself, so the shadow lies beneath. `op` runs with the caller's transform and may run
// inside the group, so it should set its own source.
void Context::Impl::draw(const std::function<void()>& op) {
  dirty = true;
  // A shadow with no blur and no offset would sit exactly under the drawing, so it counts as none,
  // as does a fully transparent colour.
  const bool shadow =
      state.shadowColor.a > 0 &&
      (state.shadowBlur > 0 || state.shadowOffset.width != 0 || state.shadowOffset.height != 0);
  if (!shadow && !state.mask) {
    op();
    return;
  }
  // The group collects the operation as colour and alpha on a clear surface, so that shadow and
  // mask apply to its result as a whole, overlapping parts included.
  cairo_push_group(cr);
  op();
  cairo_pattern_t* group = cairo_pop_group(cr);
  PixelBox ink{0, 0, 0, 0};  // of what was drawn, once a shadow has looked; empty: unknown
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  // The popped pattern's matrix is made for the user transform. Now that the transform is the
  // identity, the pattern's must be too, or the group would land away from the pixels it was drawn
  // on.
  cairo_pattern_set_matrix(group, &identity);
  if (shadow) {
    const int w = cairo_image_surface_get_width(surface),
              h = cairo_image_surface_get_height(surface);
    // As large as the whole surface, so that its pixel coordinates are device coordinates.
    // Painting the group into an A8 surface keeps its alpha alone, which already includes the
    // state's alpha, so a fainter drawing casts a fainter shadow.
    Surface alpha(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    cairo_t* ac = cairo_create(alpha.get());
    cairo_set_source(ac, group);
    cairo_paint(ac);
    cairo_destroy(ac);
    // Cairo has to finish its writing before the bytes are read directly below.
    cairo_surface_flush(alpha.get());
    // Offset and blur are measured in the context's initial user space.
    const Size off = {base.a * state.shadowOffset.width + base.c * state.shadowOffset.height,
                      base.b * state.shadowOffset.width + base.d * state.shadowOffset.height};
    // The square root of the determinant is the length scale of the initial space: a base scaled
    // by 2 both ways has determinant 4 and scale 2, so a blur of 5 becomes 10 pixels. The current
    // transform has no part in it.
    const double scale = std::sqrt(std::abs(base.a * base.d - base.b * base.c));
    const double blur = state.shadowBlur * scale;
    uint8_t* data = cairo_image_surface_get_data(alpha.get());
    const int stride = cairo_image_surface_get_stride(alpha.get());
    // Only what was drawn and as far as the passes spread it is blurred and laid down: the
    // rest of the surface stays without shadow, as a whole-surface blur leaves it.
    ink = inkBounds(data, w, h, stride);
    if (!ink.empty()) {
      // Two pixels more: the offset may fall between pixels, and each is read with its
      // neighbour.
      const int spread = (blur > 0 ? 3 * boxRadius(blur) : 0) + 2;
      // Each of the three passes carries ink one box radius further: a blur of 10 pixels has
      // radius 5, so the area grows by 3 * 5 + 2 = 17 on each side before it is cut to the
      // surface.
      const PixelBox area = ink.outset(spread).within(w, h);
      // The pointer goes to the area's first pixel while the stride stays that of the full
      // surface, so the columns still step by whole surface rows.
      blurAlpha(data + area.y0 * stride + area.x0, area.width(), area.height(), stride, blur);
      // Tells Cairo that the bytes were changed behind its back, so that it drops anything it
      // holds about the old ones.
      cairo_surface_mark_dirty(alpha.get());
      const Paint& sc = state.shadowColor;
      cairo_set_source_rgba(cr, sc.r, sc.g, sc.b, sc.a);
      cairo_save(cr);
      // The blurred area moved by the offset and rounded outwards to whole pixels. The clip spares
      // Cairo the rest of the surface and cuts no shadow away.
      const double left = std::floor(area.x0 + off.width), top = std::floor(area.y0 + off.height);
      cairo_rectangle(cr, left, top, std::ceil(area.x1 + off.width) - left,
                      std::ceil(area.y1 + off.height) - top);
      cairo_clip(cr);
      if (state.mask) {
        // cairo_mask takes one mask, and the shadow's shape already is one. The coloured shadow is
        // therefore drawn into a group of its own, which is then painted through the image mask.
        cairo_push_group(cr);
        cairo_mask_surface(cr, alpha.get(), off.width, off.height);
        cairo_pop_group_to_source(cr);
        cairo_mask(cr, state.mask.get());
      } else {
        cairo_mask_surface(cr, alpha.get(), off.width, off.height);
      }
      cairo_restore(cr);
    }
  }
  // Where nothing was drawn the group is clear and painting it changes nothing.
  if (ink.x0 < ink.x1) {
    // After a shadow pass the extent of the drawing is known, so painting the group can be limited
    // to it. With a mask alone the box is still empty and the whole group is painted.
    cairo_rectangle(cr, ink.x0, ink.y0, ink.width(), ink.height());
    cairo_clip(cr);
  }
  cairo_set_source(cr, group);
  // The mask was rendered in device space, which is why it is applied while the transform is the
  // identity.
  if (state.mask)
    cairo_mask(cr, state.mask.get());
  else
    cairo_paint(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(group);
}

// Brings the bitmap up to date with the surface. In direct mode both share the same memory and a
// flush is enough; otherwise each row is unpacked to floats and written in the bitmap's format.
// The dirty flag spares repeated reads the copy, so code that draws without going through `draw`
// has to set it.
void Context::Impl::sync() {
  if (!dirty) return;
  cairo_surface_flush(surface);
  dirty = false;
  if (direct) return;
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const PixelLayout argb = *PixelLayout::of(PixelFormat::bgra8(), 3);
  std::vector<float> row(bitmap->width() * 4);
  for (size_t y = 0; y < bitmap->height(); ++y) {
    unpackRow(argb, data + y * size_t(stride), row.data(), bitmap->width());
    bitmap->writeRow(y, row.data());
  }
}

// ---- Context ---------------------------------------------------------------------------

std::shared_ptr<Context> Context::makeBitmap(size_t width, size_t height, PixelFormat format,
                                             ColorSpaceRef colorSpace,
                                             const std::shared_ptr<uint8_t[]>& reuse,
                                             size_t reuseBytes) {
  // Cairo draws in RGB, so spaces such as CMYK or Lab are refused. No space at all is accepted.
  if (colorSpace && colorSpace->model() != ColorSpace::Model::RGB &&
      colorSpace->model() != ColorSpace::Model::Monochrome)
    return nullptr;
  auto bitmap = Bitmap::make(width, height, format, colorSpace, 0, reuse, reuseBytes);
  if (!bitmap) return nullptr;
  std::shared_ptr<Context> ctx(new Context());
  ctx->impl_ = std::make_unique<Impl>();
  Impl& m = *ctx->impl_;
  const bool argb = format == PixelFormat::bgra8();
  const bool rgb24 = format == PixelFormat{8, 32, {AlphaInfo::NoneSkipFirst, ByteOrder::Little32}};
  const bool a8 = format.info.alpha == AlphaInfo::Only && format.bitsPerComponent == 8;
  // Cairo can paint straight into the bitmap in three layouts, as long as the rows are a multiple
  // of four bytes apart. Other formats get a separate ARGB32 surface, which `sync` copies back.
  if ((argb || rgb24 || a8) && bitmap->bytesPerRow() % 4 == 0) {
    m.direct = true;
    m.surface =
        cairo_image_surface_create_for_data(bitmap->data(),
                                            a8     ? CAIRO_FORMAT_A8
                                            : argb ? CAIRO_FORMAT_ARGB32
                                                   : CAIRO_FORMAT_RGB24,
                                            int(width), int(height), int(bitmap->bytesPerRow()));
  } else {
    m.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
  }
  m.bitmap = std::move(bitmap);
  if (cairo_surface_status(m.surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  m.cr = cairo_create(m.surface);
  if (cairo_status(m.cr) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Core Graphics' bitmap space: y up from the bottom edge.
  m.base = {1, 0, 0, -1, 0, double(height)};
  const cairo_matrix_t base = toCairo(m.base);
  cairo_set_matrix(m.cr, &base);
  // Cairo would otherwise start with a line width of 2.
  cairo_set_line_width(m.cr, 1);
  return ctx;
}

Context::~Context() = default;

size_t Context::width() const { return impl_->bitmap->width(); }
size_t Context::height() const { return impl_->bitmap->height(); }
const PixelFormat& Context::format() const { return impl_->bitmap->format(); }
const ColorSpaceRef& Context::colorSpace() const { return impl_->bitmap->colorSpace(); }

// Syncs first, because without direct drawing the bitmap lacks whatever was drawn since the last
// sync.
ImageRef Context::makeImage() {
  impl_->sync();
  return impl_->bitmap->makeImage();
}

const Bitmap& Context::bitmap() {
  impl_->sync();
  return *impl_->bitmap;
}

// Cairo's state and this class's own are pushed as a pair, so the two stacks keep the same depth.
// The current path belongs to neither and carries on unchanged.
void Context::saveGState() {
  cairo_save(impl_->cr);
  impl_->stack.push_back(impl_->state);
}

void Context::restoreGState() {
  // A restore without a matching save is ignored; passed on, it would put the Cairo context into
  // an error state in which it draws nothing more.
  if (impl_->stack.empty()) return;
  cairo_restore(impl_->cr);
  impl_->state = std::move(impl_->stack.back());
  impl_->stack.pop_back();
}

void Context::translateBy(double tx, double ty) { cairo_translate(impl_->cr, tx, ty); }
void Context::scaleBy(double sx, double sy) {
  if (sx == 0 || sy == 0) return;  // a singular matrix would put Cairo in an error state
  cairo_scale(impl_->cr, sx, sy);
}
void Context::rotateBy(double radians) { cairo_rotate(impl_->cr, radians); }
// `t` is applied before the current transform, so it acts in the present user space. A determinant
// of 0 has no inverse and is refused, like a zero scale.
void Context::concatenate(const AffineTransform& t) {
  if (t.a * t.d - t.b * t.c == 0) return;
  const cairo_matrix_t m = toCairo(t);
  cairo_transform(impl_->cr, &m);
}

AffineTransform Context::ctm() const {
  cairo_matrix_t m;
  cairo_get_matrix(impl_->cr, &m);
  return fromCairo(m);
}

// Converted on setting, so the state holds components in the bitmap's space and drawing needs no
// further conversion.
void Context::setFillColor(const Color& c) { impl_->state.fill = impl_->convert(c); }
void Context::setStrokeColor(const Color& c) { impl_->state.stroke = impl_->convert(c); }
void Context::setAlpha(double alpha) { impl_->state.alpha = std::clamp(alpha, 0.0, 1.0); }
void Context::setLineWidth(double w) { cairo_set_line_width(impl_->cr, std::max(w, 0.0)); }
void Context::setLineCap(LineCap cap) {
  cairo_set_line_cap(impl_->cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
}
void Context::setLineJoin(LineJoin join) {
  cairo_set_line_join(impl_->cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                 : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
}
void Context::setMiterLimit(double limit) { cairo_set_miter_limit(impl_->cr, limit); }
void Context::setLineDash(double phase, const std::vector<double>& lengths) {
  // Written as a negated comparison so that NaN is turned away along with negative lengths; the
  // dash set before then stays. An empty list turns dashing off.
  for (double l : lengths)
    if (!(l >= 0)) return;
  cairo_set_dash(impl_->cr, lengths.data(), int(lengths.size()), phase);
}
void Context::setBlendMode(BlendMode mode) { cairo_set_operator(impl_->cr, toCairo(mode)); }
void Context::setShouldAntialias(bool on) {
  cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
void Context::setInterpolationQuality(InterpolationQuality q) { impl_->state.interpolation = q; }
InterpolationQuality Context::interpolationQuality() const { return impl_->state.interpolation; }

void Context::beginPath() { cairo_new_path(impl_->cr); }

// Appends to the current path rather than replacing it. Cairo transforms the points as they are
// added, so a later change of the transform does not move them.
void Context::addPath(const Path& path) {
  cairo_t* cr = impl_->cr;
  for (const Path::Element& e : path.elements()) {
    switch (e.type) {
      case Path::ElementType::MoveTo:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        break;
      case Path::ElementType::LineTo:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        break;
      case Path::ElementType::CurveTo:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                       e.points[2].x, e.points[2].y);
        break;
      case Path::ElementType::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

void Context::moveTo(Point p) { cairo_move_to(impl_->cr, p.x, p.y); }
void Context::addLineTo(Point p) { cairo_line_to(impl_->cr, p.x, p.y); }
void Context::addCurveTo(Point c1, Point c2, Point e) {
  cairo_curve_to(impl_->cr, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}
void Context::addRect(const Rect& r) { addPath(Path::rect(r)); }
void Context::addEllipse(const Rect& r) { addPath(Path::ellipse(r)); }
void Context::closePath() { cairo_close_path(impl_->cr); }

// Fills the current path and uses it up. The path is taken out first and put back inside the
// operation, so whatever `draw` does around it starts without a path. The copy is in user
// coordinates, which works because `draw` runs the operation under the same transform.
void Context::fillPath(FillRule rule) {
  cairo_t* cr = impl_->cr;
  cairo_set_fill_rule(
      cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  impl_->draw([&] {
    cairo_append_path(cr, path);
    impl_->setSource(impl_->state.fill);
    cairo_fill(cr);
  });
  cairo_path_destroy(path);
}

void Context::strokePath() {
  cairo_t* cr = impl_->cr;
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  impl_->draw([&] {
    cairo_append_path(cr, path);
    impl_->setSource(impl_->state.stroke);
    cairo_stroke(cr);
  });
  cairo_path_destroy(path);
}

namespace {
// Runs `f` with an empty current path and puts the caller's path back afterwards.
template <typename F>
void withOwnPath(cairo_t* cr, F f) {
  cairo_path_t* saved = cairo_copy_path(cr);
  cairo_new_path(cr);
  f();
  cairo_new_path(cr);
  cairo_append_path(cr, saved);
  cairo_path_destroy(saved);
}

// Lays an image's pattern down within `clip` (user space), with the context's alpha, or the
// fill colour through it for an alpha-only image.
void paintWithin(Context::Impl& m, const Rect& clip, cairo_pattern_t* p, bool throughFill) {
  cairo_t* cr = m.cr;
  withOwnPath(cr, [&] {
    cairo_save(cr);
    cairo_rectangle(cr, clip.minX(), clip.minY(), clip.width(), clip.height());
    cairo_clip(cr);
    m.draw([&] {
      if (throughFill) {
        // The image supplies the shape and the fill colour the paint. setSource already includes
        // the state's alpha, whereas the other branch has to pass it along itself.
        m.setSource(m.state.fill);
        cairo_mask(cr, p);
      } else {
        cairo_set_source(cr, p);
        cairo_paint_with_alpha(cr, m.state.alpha);
      }
    });
    cairo_restore(cr);
  });
}
}  // namespace

void Context::fill(const Rect& r) {
  withOwnPath(impl_->cr, [&] {
    addRect(r);
    fillPath();
  });
}

void Context::stroke(const Rect& r) {
  withOwnPath(impl_->cr, [&] {
    addRect(r);
    strokePath();
  });
}

void Context::fillEllipse(const Rect& r) {
  withOwnPath(impl_->cr, [&] {
    addEllipse(r);
    fillPath();
  });
}

// Erases to transparent black whatever the blend mode; the restore brings the caller's operator
// back. It talks to Cairo directly, casts no shadow, and so has to set the dirty flag itself.
void Context::clear(const Rect& r) {
  cairo_t* cr = impl_->cr;
  impl_->dirty = true;
  withOwnPath(cr, [&] {
    cairo_save(cr);
    addRect(r);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
  });
}

// Intersects the clip with the current path and uses the path up. A clip can only shrink this way;
// restoring a saved state is how it grows again.
void Context::clip(FillRule rule) {
  cairo_set_fill_rule(
      impl_->cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_clip(impl_->cr);
}

void Context::clip(const Rect& r) {
  withOwnPath(impl_->cr, [&] {
    addRect(r);
    clip();
  });
}

// Clips to the rect and, within it, to the coverage of the image stretched over it. The result
// becomes the state's mask, which `draw` applies. If a surface cannot be made, the plain rect clip
// remains in force.
void Context::clip(const Rect& r, const Image& mask) {
  clip(r);
  SourceSurface s = surfaceFor(mask, nullptr, true);
  if (!s.surface) return;
  // Render the stretched mask once, in device space, so later transforms leave it in place;
  // only over what the clip leaves, as nothing outside it is drawn.
  cairo_t* cr = impl_->cr;
  double x0, y0, x1, y1;
  cairo_save(cr);
  // Under the identity transform the clip's extents come out in device pixels; rounded outwards,
  // they give the origin and size of the mask surface.
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  cairo_restore(cr);
  const int ox = int(std::floor(x0)), oy = int(std::floor(y0));
  const int w = int(std::ceil(x1)) - ox, h = int(std::ceil(y1)) - oy;
  if (w <= 0 || h <= 0) return;  // the clip is already empty
  Surface dev(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  if (cairo_surface_status(dev.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo_t* mc = cairo_create(dev.get());
  cairo_matrix_t ctm, shift;
  cairo_get_matrix(cr, &ctm);
  cairo_matrix_init_translate(&shift, -ox, -oy);
  // cairo_matrix_multiply applies its first matrix first: user space to device, then the clip's
  // corner to the mask surface's pixel (0, 0).
  cairo_matrix_multiply(&ctm, &ctm, &shift);
  cairo_set_matrix(mc, &ctm);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s.surface.get());
  const double sx = r.width() / double(mask.width()), sy = r.height() / double(mask.height());
  cairo_matrix_t pm;
  // Maps user space to mask pixels, with the first row at the rect's top. For a 200 × 100 mask
  // over a rect at (10, 20) of 100 × 50, both scales are 0.5: user (10, 70) gives 2 * 10 - 20 = 0
  // and -2 * 70 + 140 = 0, the first pixel.
  cairo_matrix_init(&pm, 1 / sx, 0, 0, -1 / sy, -r.minX() / sx, r.maxY() / sy);
  cairo_pattern_set_matrix(p, &pm);
  cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
  // Repeats the border pixels outwards, so that filtering does not fade the edges towards
  // transparent.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_rectangle(mc, r.minX(), r.minY(), r.width(), r.height());
  cairo_clip(mc);
  cairo_set_source(mc, p);
  // With a mask already set, the new one is painted through it, so the two coverages multiply. The
  // old mask is addressed in device space, hence the change of transform; the source stays put, as
  // Cairo fixed its position when it was set.
  if (impl_->state.mask) {
    cairo_identity_matrix(mc);
    cairo_translate(mc, -ox, -oy);
    cairo_mask(mc, impl_->state.mask.get());
  } else {
    cairo_paint(mc);
  }
  cairo_pattern_destroy(p);
  cairo_destroy(mc);
  cairo_surface_flush(dev.get());
  // The mask is read in device space, where its first pixel sits at the clip's corner.
  cairo_pattern_t* m = cairo_pattern_create_for_surface(dev.get());
  cairo_matrix_t at;
  cairo_matrix_init_translate(&at, -ox, -oy);
  cairo_pattern_set_matrix(m, &at);
  // The pattern holds its own reference to the surface, so `dev` may go. The mask is replaced, not
  // altered, so states saved earlier keep the one they share.
  impl_->state.mask.reset(m, cairo_pattern_destroy);
}

Rect Context::clipBoundingBox() const {
  double x0, y0, x1, y1;
  cairo_clip_extents(impl_->cr, &x0, &y0, &x1, &y1);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

namespace {

// Converts each stop to the bitmap's space, so Cairo blends between neighbouring stops in the
// bitmap's encoding. The state's alpha goes into the stops, which lets the gradient methods paint
// without it.
void addStops(cairo_pattern_t* p, const Gradient& g, const Context::Impl& m) {
  for (size_t i = 0; i < g.colors().size(); ++i) {
    Color c = g.colors()[i];
    if (!c.space) c.space = g.colorSpace();
    const auto paint = m.convert(c);
    cairo_pattern_add_color_stop_rgba(p, std::clamp(g.locations()[i], 0.0, 1.0), paint.r, paint.g,
                                      paint.b, paint.a * m.state.alpha);
  }
}

}  // namespace

// Without options nothing is painted outside the two lines that bound the gradient. With both, the
// end colours run on without limit. With one, the pattern is still extended both ways, and a clip
// removes the unwanted side.
void Context::drawLinearGradient(const Gradient& g, Point s, Point e, unsigned options) {
  cairo_t* cr = impl_->cr;
  cairo_pattern_t* p = cairo_pattern_create_linear(s.x, s.y, e.x, e.y);
  addStops(p, g, *impl_);
  const bool before = options & kGradientDrawsBeforeStartLocation;
  const bool after = options & kGradientDrawsAfterEndLocation;
  cairo_pattern_set_extend(p, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  withOwnPath(cr, [&] {
    cairo_save(cr);
    if (before != after) {
      // Keep one side only: the half-plane past the start or the end line is clipped away.
      const double dx = e.x - s.x, dy = e.y - s.y, len = std::hypot(dx, dy);
      if (len > 0) {
        // (nx, ny) runs along the edge line and (ux, uy) along the gradient, both 1e5 units long.
        // For s = (0, 0), e = (10, 0) and drawing before the start, the edge is at x = 10 and the
        // quadrilateral reaches back to x = -99990, so nothing past the end is painted.
        const double big = 1e5, nx = -dy / len * big, ny = dx / len * big;
        const double ux = dx / len * big, uy = dy / len * big;
        const Point from = before ? e : s;  // edge line that stays
        const double sign = before ? -1 : 1;
        cairo_move_to(cr, from.x + nx, from.y + ny);
        cairo_line_to(cr, from.x - nx, from.y - ny);
        cairo_line_to(cr, from.x - nx + sign * ux, from.y - ny + sign * uy);
        cairo_line_to(cr, from.x + nx + sign * ux, from.y + ny + sign * uy);
        cairo_close_path(cr);
        cairo_clip(cr);
      }
    }
    impl_->draw([&] {
      cairo_set_source(cr, p);
      cairo_paint(cr);
    });
    cairo_restore(cr);
  });
  cairo_pattern_destroy(p);
}

// The stops already include the state's alpha, so a plain paint is enough. Negative radii count as
// 0.
void Context::drawRadialGradient(const Gradient& g, Point c0, double r0, Point c1, double r1,
                                 unsigned options) {
  cairo_t* cr = impl_->cr;
  cairo_pattern_t* p =
      cairo_pattern_create_radial(c0.x, c0.y, std::max(r0, 0.0), c1.x, c1.y, std::max(r1, 0.0));
  addStops(p, g, *impl_);
  cairo_pattern_set_extend(p, options ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  impl_->draw([&] {
    cairo_set_source(cr, p);
    cairo_paint(cr);
  });
  cairo_pattern_destroy(p);
}

// Draws the image over the rect with its first row at the rect's top in user space. An empty rect
// or an image without columns draws nothing, which also keeps the scales below from being zero.
void Context::drawImage(const Rect& rect, const Image& image) {
  const Rect r = rect.standardized();
  if (r.isEmpty() || image.width() == 0) return;
  cairo_t* cr = impl_->cr;
  if (image.width() > kMaxSurfaceSide || image.height() > kMaxSurfaceSide) {
    // Past the side a surface may have, the image is drawn in pieces. Each piece takes a margin
    // of its neighbours' pixels, so the filter sees across the seams, and is clipped to its own
    // part of the rect.
    constexpr size_t kMargin = 4, kStep = kMaxSurfaceSide - 2 * kMargin;
    const double sx = r.width() / double(image.width()), sy = r.height() / double(image.height());
    // The step is 16384 - 8 = 16376, so a piece with both margins just reaches the limit and the
    // recursion ends after one level. An image 20000 wide is split at column 16376: the first
    // piece reads up to 16380, the second starts at 16372.
    for (size_t top = 0; top < image.height(); top += kStep) {
      const size_t bottom = std::min(image.height(), top + kStep);
      const size_t t0 = top > kMargin ? top - kMargin : 0;
      const size_t t1 = std::min(image.height(), bottom + kMargin);
      for (size_t left = 0; left < image.width(); left += kStep) {
        const size_t right = std::min(image.width(), left + kStep);
        const size_t l0 = left > kMargin ? left - kMargin : 0;
        const size_t l1 = std::min(image.width(), right + kMargin);
        const auto piece =
            image.cropping(Rect(double(l0), double(t0), double(l1 - l0), double(t1 - t0)));
        if (!piece) continue;
        withOwnPath(cr, [&] {
          cairo_save(cr);
          // Image rows count downwards from the rect's top, so a piece's lower edge is found by
          // subtracting its bottom row from maxY.
          cairo_rectangle(cr, r.minX() + double(left) * sx, r.maxY() - double(bottom) * sy,
                          double(right - left) * sx, double(bottom - top) * sy);
          cairo_clip(cr);
          drawImage(Rect(r.minX() + double(l0) * sx, r.maxY() - double(t1) * sy,
                         double(l1 - l0) * sx, double(t1 - t0) * sy),
                    *piece);
          cairo_restore(cr);
        });
      }
    }
    return;
  }
  // In an alpha-only bitmap the image is reduced to its coverage. Elsewhere an alpha-only image
  // acts as a stencil for the fill colour.
  const bool a8 = impl_->bitmap->format().info.alpha == AlphaInfo::Only;
  const bool maskImage = image.alphaInfo() == AlphaInfo::Only;
  SourceSurface s = surfaceFor(image, impl_->bitmap->colorSpace(), a8 || maskImage);
  if (!s.surface) return;
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s.surface.get());
  const double sx = r.width() / double(image.width()), sy = r.height() / double(image.height());
  cairo_matrix_t pm;
  cairo_matrix_init(&pm, 1 / sx, 0, 0, -1 / sy, -r.minX() / sx, r.maxY() / sy);
  Rect clip = r;
  // An upright image that covers within half a pixel of its own pixel size on the device is
  // laid down pixel for pixel at the nearest whole pixel: a copy rather than a resampling.
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  const double w = double(image.width()), h = double(image.height());
  // Upright means no rotation or shear, x growing to the right and user y growing upwards on the
  // device, so that the first row comes out on top. Other orientations are resampled.
  if (ctm.xy == 0 && ctm.yx == 0 && ctm.xx > 0 && ctm.yy < 0 &&
      std::abs(ctm.xx * r.width() - w) <= 0.5 && std::abs(-ctm.yy * r.height() - h) <= 0.5) {
    // With scale 2, a 100-pixel-wide image over x = 3.2 and width 50.1 covers 100.2 device pixels,
    // which is near enough. Its left edge at 6.4 is rounded to 6, and the clip becomes x = 3 with
    // width 50, exactly device pixels 6 to 106.
    const double ox = std::round(ctm.xx * r.minX() + ctm.x0);
    const double oy = std::round(ctm.yy * r.maxY() + ctm.y0);
    // The current transform less the whole-pixel origin takes user space to image pixels one to
    // one, so no filter has to mix neighbours.
    pm = ctm;
    pm.x0 -= ox;
    pm.y0 -= oy;
    clip = Rect((ox - ctm.x0) / ctm.xx, (oy + h - ctm.y0) / ctm.yy, w / ctm.xx, h / -ctm.yy);
  }
  cairo_pattern_set_matrix(p, &pm);
  cairo_pattern_set_filter(p, toCairo(impl_->state.interpolation));
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  // An alpha-only image paints the fill colour through its coverage.
  paintWithin(*impl_, clip, p, maskImage && !a8);
  cairo_pattern_destroy(p);
}

namespace {

// An image as last drawn shrunk: its pixels on the device, from (x, y), for the transform from
// the image's pixels to the device it was drawn with.
struct ShrunkImage {
  // Weak, so that a kept copy does not keep its source image alive. The raw pointer beside it is a
  // quick first comparison; it does not suffice alone, since a new image can get the address of
  // one that is gone.
  std::weak_ptr<const Image> image;
  const Image* key = nullptr;
  cairo_matrix_t toDevice{};
  int x = 0, y = 0, width = 0, height = 0;
  cairo_filter_t filter = CAIRO_FILTER_GOOD;
  ColorSpaceRef space;
  Surface pixels;
};
// The latest first, as many as hold a few screens' pixels: what a screen redraws at every frame,
// a large picture and the thumbnails around it.
constexpr size_t kShrunkImageBytesKept = 16 << 20;
// The mutex and the list it guards are allocated once and not freed, so they still exist for code
// that runs while the process is exiting.
std::mutex& shrunkImagesMutex() {
  static auto* m = new std::mutex();
  return *m;
}
std::vector<ShrunkImage>& shrunkImages() {
  static auto* kept = new std::vector<ShrunkImage>();
  return *kept;
}

// Compares exactly: even a slight shift changes how the pixels fall on the device, and so the
// resampled result.
bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
  return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 &&
         a.y0 == b.y0;
}

}  // namespace

// Draws like the other overload, but keeps the resampled pixels of strongly shrunk images, so that
// drawing the same image again in the same place becomes a plain copy. Images that do not qualify
// go to the other overload.
void Context::drawImage(const Rect& rect, const ImageRef& image) {
  if (!image) return;
  const Rect r = rect.standardized();
  cairo_t* cr = impl_->cr;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  const double iw = double(image->width()), ih = double(image->height());
  const bool a8 = impl_->bitmap->format().info.alpha == AlphaInfo::Only;
  // Only an upright image shrunk to half or less, as drawImage(Rect, Image) resamples it.
  const bool shrunk = !r.isEmpty() && ctm.xy == 0 && ctm.yx == 0 && ctm.xx > 0 && ctm.yy < 0 &&
                      2 * ctm.xx * r.width() <= iw && -2 * ctm.yy * r.height() <= ih &&
                      image->width() <= kMaxSurfaceSide && image->height() <= kMaxSurfaceSide &&
                      !a8 && image->alphaInfo() != AlphaInfo::Only;
  if (!shrunk) return drawImage(rect, *image);
  // The device's whole pixels under the rect, within the surface.
  const int surfaceW = cairo_image_surface_get_width(impl_->surface),
            surfaceH = cairo_image_surface_get_height(impl_->surface);
  // The vertical scale is negative here, so the rect's maxY gives the upper device edge and its
  // minY the lower one.
  const int x0 = std::max(0, int(std::floor(ctm.xx * r.minX() + ctm.x0))),
            x1 = std::min(surfaceW, int(std::ceil(ctm.xx * r.maxX() + ctm.x0))),
            y0 = std::max(0, int(std::floor(ctm.yy * r.maxY() + ctm.y0))),
            y1 = std::min(surfaceH, int(std::ceil(ctm.yy * r.minY() + ctm.y0)));
  if (x0 >= x1 || y0 >= y1) return;
  // From the image's pixels (top row first) to the user space, as drawImage(Rect, Image) lays
  // the pattern, then to the device.
  const double sx = r.width() / iw, sy = r.height() / ih;
  cairo_matrix_t toUser, toDevice;
  // Image pixel (0, 0) goes to (minX, maxY), and rows count down from there. Multiplied with the
  // current transform, this identifies the exact placement on the device.
  cairo_matrix_init(&toUser, sx, 0, 0, -sy, r.minX(), r.maxY());
  cairo_matrix_multiply(&toDevice, &toUser, &ctm);
  const cairo_filter_t filter = toCairo(impl_->state.interpolation);
  const ColorSpaceRef& space = impl_->bitmap->colorSpace();
  cairo_surface_t* pixels = nullptr;
  {
    std::lock_guard lock(shrunkImagesMutex());
    auto& kept = shrunkImages();
    // Drops copies whose images are gone, before the search, so their memory is released at the
    // next lookup.
    std::erase_if(kept, [](const ShrunkImage& k) { return k.image.expired(); });
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const ShrunkImage& k) {
      return k.key == image.get() && k.image.lock() == image && sameMatrix(k.toDevice, toDevice) &&
             k.x == x0 && k.y == y0 && k.width == x1 - x0 && k.height == y1 - y0 &&
             k.filter == filter &&
             (k.space == space || (k.space && space && k.space->encodesLike(*space)));
    });
    if (found != kept.end()) {
      // Moves the hit to the front and keeps the others in order, so the list runs from the most
      // to the least recently used.
      std::rotate(kept.begin(), found, found + 1);
      // Takes a reference while the lock is held; another thread may drop the entry as soon as it
      // is released.
      pixels = cairo_surface_reference(kept.front().pixels.get());
    }
  }
  // Resampling runs without the lock, so that other threads can look up their images in the
  // meantime.
  if (!pixels) {
    SourceSurface s = surfaceFor(*image, space, false);
    if (!s.surface) return;
    // Resampled onto the device's pixels from (x0, y0), as onto the surface itself.
    Surface made(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0));
    if (cairo_surface_status(made.get()) != CAIRO_STATUS_SUCCESS) return drawImage(rect, *image);
    cairo_t* mc = cairo_create(made.get());
    cairo_matrix_t shifted = ctm;
    shifted.x0 -= x0;
    shifted.y0 -= y0;
    cairo_set_matrix(mc, &shifted);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s.surface.get());
    cairo_matrix_t pm;
    cairo_matrix_init(&pm, 1 / sx, 0, 0, -1 / sy, -r.minX() / sx, r.maxY() / sy);
    cairo_pattern_set_matrix(p, &pm);
    cairo_pattern_set_filter(p, filter);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(mc, p);
    // Covers the whole surface, border pixels included, without softening the rect's edges. The
    // clip to the rect, applied when the copy is laid down, does that.
    cairo_paint(mc);
    cairo_pattern_destroy(p);
    cairo_destroy(mc);
    cairo_surface_flush(made.get());
    // `made` moves into the list, where the trimming or another thread may drop it, so the drawing
    // below holds its own reference.
    pixels = cairo_surface_reference(made.get());
    std::lock_guard lock(shrunkImagesMutex());
    auto& kept = shrunkImages();
    kept.insert(kept.begin(), ShrunkImage{image, image.get(), toDevice, x0, y0, x1 - x0, y1 - y0,
                                          filter, space, std::move(made)});
    size_t bytes = 0;
    // Adds up sizes from the newest and cuts the list at the first entry that passes the limit:
    // 10, 5 and 4 MiB run to 10, 15 and 19, so the third goes. The newest stays even when it alone
    // is too large.
    const auto over = std::find_if(kept.begin(), kept.end(), [&](const ShrunkImage& k) {
      bytes += size_t(k.width) * size_t(k.height) * 4;
      return bytes > kShrunkImageBytesKept;
    });
    kept.erase(over == kept.begin() ? over + 1 : over, kept.end());
  }
  // Laid down pixel for pixel where they were resampled, clipped to the rect as a resampling
  // is.
  cairo_pattern_t* p = cairo_pattern_create_for_surface(pixels);
  // Takes user space to the copy's pixels one to one, so the nearest filter returns them
  // unchanged.
  cairo_matrix_t pm = ctm;
  pm.x0 -= x0;
  pm.y0 -= y0;
  cairo_pattern_set_matrix(p, &pm);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  // Alpha, blend mode, shadow and mask take effect here and not in the kept pixels, which is why
  // the lookup does not compare them.
  paintWithin(*impl_, r, p, false);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(pixels);
}

// The offset and blur are stored as given and scaled when drawing, from the initial space rather
// than the current transform. A transparent colour, or no offset and no blur, turns the shadow
// off.
void Context::setShadow(Size offset, double blur, const Color& color) {
  impl_->state.shadowOffset = offset;
  impl_->state.shadowBlur = std::max(blur, 0.0);
  impl_->state.shadowColor = impl_->convert(color);
}

namespace {

// Paints rows [top, bottom) of `into` with what drawImageFilling lays there, from the image's
// rows under them and a margin past them wide enough for the filter, so a band matches the
// same rows of one painting of the whole.
bool fillBand(const Image& image, Bitmap& into, size_t top, size_t bottom) {
  const double sx = double(into.width()) / double(image.width()),
               sy = double(into.height()) / double(image.height());
  // The filter reaches further in the source the more the image shrinks: at a quarter of the
  // height the margin is 2 / 0.25 + 2 = 10 rows, and when enlarging it is 4. Band rows 32 to 64
  // then read source rows 118 to 266.
  const double margin = std::ceil(2 / std::min(sy, 1.0)) + 2;
  const double from = std::max(0.0, std::floor(double(top) / sy - margin));
  const double to = std::min(double(image.height()), std::ceil(double(bottom) / sy + margin));
  const auto piece = image.cropping(Rect(0, from, double(image.width()), to - from));
  if (!piece) return false;
  SourceSurface s = surfaceFor(*piece, into.colorSpace(), false);
  if (!s.surface) return false;
  // The surface begins at the band's first row inside the shared bitmap, so a band writes to its
  // own rows and bands can run side by side.
  Surface target(cairo_image_surface_create_for_data(into.data() + top * into.bytesPerRow(),
                                                     CAIRO_FORMAT_ARGB32, int(into.width()),
                                                     int(bottom - top), int(into.bytesPerRow())));
  if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_t* cr = cairo_create(target.get());
  cairo_translate(cr, 0, -double(top));
  cairo_scale(cr, sx, sy);
  // Puts the cropped piece back at its row in the full image, so that the sample positions are
  // those of painting the whole.
  cairo_set_source_surface(cr, s.surface.get(), 0, from);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  // Replaces what the bitmap held instead of blending over it, so `into` need not be cleared
  // first.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(target.get());
  return drawn;
}

}  // namespace

bool drawImageFilling(const Image& image, Bitmap& into) {
  if (!(into.format() == PixelFormat::bgra8()) || into.bytesPerRow() % 4 || image.width() == 0 ||
      image.height() == 0 || into.width() == 0 || into.height() == 0)
    return false;
  // A large picture is painted in bands of rows on the worker threads: its conversion into the
  // painter's format and its resampling each take a core per band.
  constexpr size_t kBandSourcePixels = 1 << 20, kMinBandRows = 32;
  const size_t byPixels = image.width() * image.height() / kBandSourcePixels;
  // One band for each 2^20 source pixels, but none under 32 rows. A 4000 × 3000 image into 600
  // rows gives min(11, 18) = 11 bands.
  const size_t bands = std::max<size_t>(1, std::min(byPixels, into.height() / kMinBandRows));
  if (bands == 1) return fillBand(image, into, 0, into.height());
  // Atomic because several bands may fail at once. When the result is false, other bands may
  // already have been painted.
  std::atomic<bool> drawn{true};
  fnd::DispatchQueue::concurrentPerform(bands, [&](size_t b) {
    // A band ends where the next begins, since both use the same division, so no row is left out
    // or painted twice: 600 rows in 11 bands start 0 to 54 and finish with 545 to 600.
    if (!fillBand(image, into, into.height() * b / bands, into.height() * (b + 1) / bands))
      drawn = false;
  });
  return drawn;
}

// ---- ImageRenderer ---------------------------------------------------------------------

Size ImageRenderer::pixelSize() const {
  auto px = [&](double v) {
    const double p = v * format_.scale;
    // Rounds up so that a partly covered pixel is included. The small subtraction keeps rounding
    // noise from adding a pixel: 100.0000000001 gives 100, while 100.2 gives 101. Sizes that are
    // negative, zero or not finite become 0, which `image` refuses.
    return p > 0 && std::isfinite(p) ? std::ceil(p - 1e-9) : 0.0;
  };
  return {px(size_.width), px(size_.height)};
}

// Sets up a context, runs the actions in it and hands its pixels over as an image. The storage is
// remembered for the next call, so even this const method changes the renderer. Gives nullptr when
// the size is empty or not allowed, or the context cannot be made.
ImageRef ImageRenderer::image(const std::function<void(Context&)>& actions) const {
  const Size px = pixelSize();
  if (px.width < 1 || px.height < 1 || !(format_.scale > 0)) return nullptr;
  // Capped before the cast, because converting a double too large for size_t is undefined.
  if (!imageSizeAllowed(size_t(std::min(px.width, 1e9)), size_t(std::min(px.height, 1e9)), 4))
    return nullptr;
  // Alpha-only takes precedence over opaque. The three formats are ones that makeBitmap can let
  // Cairo paint into directly.
  const PixelFormat fmt = format_.alphaOnly ? PixelFormat::alpha8()
                         : format_.opaque
                             ? PixelFormat{8, 32, {AlphaInfo::NoneSkipFirst, ByteOrder::Little32}}
                             : PixelFormat::bgra8();
  auto ctx = Context::makeBitmap(size_t(px.width), size_t(px.height), fmt, ColorSpace::sRGB(),
                                 storage_, storageBytes_);
  if (!ctx) return nullptr;
  // The bitmap may have been given other storage than the one offered, so the pointers are
  // compared. Storage that was reused still holds the last picture and is cleared, unless the
  // format promises that every pixel will be painted.
  const bool reused = storage_ && ctx->impl().bitmap->storage() == storage_;
  if (reused && !format_.paintsEveryPixel)
    std::memset(ctx->impl().bitmap->data(), 0, storageBytes_);
  storage_ = ctx->impl().bitmap->storage();
  storageBytes_ = ctx->impl().bitmap->storageBytes();
  // UIKit's space: origin at the top left, y down, points.
  ctx->translateBy(0, px.height);
  ctx->scaleBy(1, -1);
  ctx->scaleBy(format_.scale, format_.scale);
  // Makes this the initial space for shadows, so their offsets are in points with y down: at scale
  // 2, an offset of (0, 3) moves a shadow 6 pixels down.
  ctx->impl().base = ctx->ctm();
  actions(*ctx);
  // The context ends here: its pixels become the image, without a copy.
  Context::Impl& m = ctx->impl();
  // The order matters: pending drawing is synced first, then the Cairo context and the surface are
  // released, as they may point into the bitmap's memory, and last the bitmap gives up its pixels.
  // Setting the pointers to null keeps the destructor from releasing them twice.
  m.sync();
  cairo_destroy(m.cr);
  m.cr = nullptr;
  cairo_surface_destroy(m.surface);
  m.surface = nullptr;
  return m.bitmap->takeImage();
}

}  // namespace cg
