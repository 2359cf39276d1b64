/*
 * Builds pictures from raw RGBA bytes, bitmaps, files, bundle names or symbol names, and derives
 * from them what drawing reads. A picture holds its pixels in one of two ways: as its own byte
 * vector, or as a shared bitmap whose RGBA copy is made on demand. Bundle lookups go from named()
 * through fromFile() to make(), with a mutex-guarded cache in front that lasts for the whole
 * process. Converted bitmaps and masks sit behind once-flags in blocks that copies of a picture
 * share, so a conversion done through one copy serves the others. Symbol pictures carry a name and
 * no pixels, so the bitmap accessors give null for them.
 */
#include "platform/uikit/Image.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/internal/Drawing.h"

namespace ui {
namespace {
std::string bundleDir() {
  // A variable that is set but empty counts as unset and falls through to the built-in default.
  if (const char* b = std::getenv("MIRVOK_BUNDLE"); b && *b) return b;
#ifdef MIRVOK_DEFAULT_BUNDLE
  return MIRVOK_DEFAULT_BUNDLE;
#else
  return "bundle";
#endif
}

// The names of the bundle's single-colour pictures: "templates.txt", one a line.
std::unordered_set<std::string> readTemplateNames(const std::string& bundle) {
  std::unordered_set<std::string> names;
  std::ifstream in(bundle + "/templates.txt");
  // A missing list opens as a failed stream, so the loop never runs and the set stays empty: no
  // picture is then a template.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.insert(line);
  return names;
}

// The symbols the screens use; the renderer draws each from its name.
constexpr std::string_view kSymbols[] = {"xmark",
                                         "checkmark",
                                         "plus",
                                         "minus",
                                         "chevron.left",
                                         "chevron.right",
                                         "chevron.down",
                                         "chevron.up",
                                         "circle",
                                         "circle.fill",
                                         "square.and.arrow.up",
                                         "trash",
                                         "photo",
                                         "camera",
                                         "heart",
                                         "heart.fill",
                                         "star",
                                         "star.fill",
                                         "ellipsis",
                                         "gearshape",
                                         "arrow.clockwise",
                                         "crop",
                                         "text.alignleft",
                                         "text.aligncenter",
                                         "text.alignright",
                                         "lock",
                                         "lock.open",
                                         "plus.square.on.square",
                                         "arrow.up.right",
                                         "info.circle",
                                         "arrow.triangle.2.circlepath.camera"};
}  // namespace

std::shared_ptr<const Image> Image::make(int64_t w, int64_t h, std::vector<uint8_t> rgba,
                                         double scale, Orientation orientation) {
  // The byte count must match exactly: a 2 by 3 picture needs 24 bytes. Writing the scale test as
  // !(scale > 0) also turns away NaN, which scale <= 0 would let through.
  if (w <= 0 || h <= 0 || rgba.size() != size_t(w * h * 4) || !(scale > 0)) return nullptr;
  // The constructor is private, so std::make_shared could not reach it.
  auto img = std::shared_ptr<Image>(new Image());
  img->width_ = w, img->height_ = h;
  img->pixels_ = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
  img->scale_ = scale;
  img->orientation_ = orientation;
  return img;
}

std::shared_ptr<const Image> Image::make(const cg::Image& bitmap, double scale,
                                         Orientation orientation) {
  auto rgba = bitmap.converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  if (!rgba) return nullptr;
  const size_t row = rgba->width() * 4;
  std::vector<uint8_t> px(row * rgba->height());
  // Copying row by row packs the pixels tightly whatever the source's row stride, which the exact
  // size check in the other make() relies on.
  for (size_t y = 0; y < rgba->height(); ++y) std::copy_n(rgba->row(y), row, px.data() + y * row);
  return make(int64_t(rgba->width()), int64_t(rgba->height()), std::move(px), scale, orientation);
}

std::shared_ptr<const Image> Image::sharing(cg::ImageRef bitmap, double scale,
                                            Orientation orientation) {
  if (!bitmap || bitmap->width() == 0 || bitmap->height() == 0 || !(scale > 0)) return nullptr;
  auto img = std::shared_ptr<Image>(new Image());
  // The dimensions are read before the bitmap is moved into shared_ below; afterwards the
  // parameter can no longer be relied on.
  img->width_ = int64_t(bitmap->width()), img->height_ = int64_t(bitmap->height());
  img->scale_ = scale;
  img->orientation_ = orientation;
  img->shared_ = std::make_shared<Shared>();
  img->shared_->bitmap = std::move(bitmap);
  return img;
}

const std::shared_ptr<const std::vector<uint8_t>>& Image::rgba() const {
  if (!shared_) return pixels_;
  // Copies of this picture point to the same Shared block, so they share one conversion, and
  // threads arriving together wait for it. If the conversion throws, the flag stays unset and the
  // next call tries again.
  std::call_once(shared_->converted, [s = shared_.get()] {
    auto converted = s->bitmap->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
    std::vector<uint8_t> px;
    if (converted) {
      const size_t row = converted->width() * 4;
      px.resize(row * converted->height());
      for (size_t y = 0; y < converted->height(); ++y)
        std::copy_n(converted->row(y), row, px.data() + y * row);
    } else {
      // A failed conversion gives zeroed, fully transparent pixels of the full size, because
      // cgImage() wraps this vector with a stride of width * 4 and needs all its rows present.
      px.assign(s->bitmap->width() * s->bitmap->height() * 4, 0);
    }
    s->rgba = std::make_shared<const std::vector<uint8_t>>(std::move(px));
  });
  return shared_->rgba;
}

const std::vector<uint8_t>& Image::pixels() const { return *rgba(); }

cg::ImageRef Image::drawingBitmap() const {
  const auto srgb = cg::ColorSpace::sRGB();
  // A bitmap without a colour space fails this test and takes the conversion path.
  if (shared_ && shared_->bitmap->format() == cg::PixelFormat::bgra8() &&
      shared_->bitmap->colorSpace() && shared_->bitmap->colorSpace()->encodesLike(*srgb))
    return shared_->bitmap;
  // The RGBA wrapper is made only for the one conversion.
  std::call_once(forms_->bitmapOnce, [&] {
    // A shared bitmap is converted directly from its own format, which avoids building the RGBA
    // copy just to draw.
    const cg::ImageRef source = shared_ ? shared_->bitmap : cgImage();
    if (source) forms_->bitmap = source->converted(cg::PixelFormat::bgra8(), srgb);
  });
  if (forms_->bitmap) return forms_->bitmap;
  // Reached when the conversion gave nothing: the caller gets the unconverted bitmap, so check its
  // format before assuming BGRA. A symbol picture ends here with null.
  return shared_ ? shared_->bitmap : cgImage();
}

cg::ImageRef Image::templateMask() const {
  // The mask has its own flag because drawingBitmap() may run call_once on bitmapOnce inside this
  // one; nesting both on a single flag would deadlock.
  std::call_once(forms_->maskOnce, [&] {
    if (auto bitmap = drawingBitmap()) forms_->mask = cg::coverageOf(*bitmap);
  });
  return forms_->mask;
}

void Image::draw(cg::Context& context, const cg::Rect& rect) const {
  detail::drawImage(context, *this, rect, std::nullopt);
}

std::shared_ptr<const Image> Image::fromFile(const std::string& path, double scale) {
  std::error_code ec;
  // The error_code overload reports a missing path as false instead of throwing. Directories are
  // refused too, which matters when named() tries a bare name without a suffix.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  try {
    auto source = cg::ImageSource::createWithURL(path);
    auto decoded = source ? source->createImage(0) : nullptr;
    return decoded ? make(*decoded, scale) : nullptr;
  } catch (const fnd::Error&) {
    return nullptr;  // UIImage(contentsOfFile:) answers nil for a file it cannot decode
  }
}

cg::ImageRef Image::cgImage() const {
  // Symbol pictures have zero width and height, so they leave here.
  if (width_ <= 0 || height_ <= 0) return nullptr;
  if (shared_) {
    const auto& bitmap = shared_->bitmap;
    if (bitmap->format() == cg::PixelFormat::rgba8() && bitmap->colorSpace() &&
        bitmap->colorSpace()->encodesLike(*cg::ColorSpace::sRGB()))
      return bitmap;
  }
  // Other shared formats arrive here, and rgba() converts them on first use.
  return cg::Image::make(size_t(width_), size_t(height_), size_t(width_) * 4,
                         cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(), rgba());
}

std::shared_ptr<const Image> Image::named(std::string_view name) {
  // Refusing slashes and the two dot names keeps the lookup directly inside the bundle directory.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
    return nullptr;
  const std::string bundle = bundleDir();
  const std::string base = bundle + "/" + std::string(name);
  // Named pictures are kept once read, as screens ask for their icons every time they are
  // built; large ones are read anew each time.
  constexpr size_t kKeptBytes = 1 << 20, kKeptPictures = 256;
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const Image>> kept;
  static std::unordered_map<std::string, std::unordered_set<std::string>> templates;
  bool isTemplate = false;
  {
    std::lock_guard lock(mutex);
    // The key includes the bundle directory, so the same name under another bundle is a separate
    // entry.
    if (auto it = kept.find(base); it != kept.end()) return it->second;
    auto listed = templates.find(bundle);
    // The list is read once per bundle and then kept, so later edits to it go unseen while the
    // process runs. It is matched against the name as passed in, without a scale suffix.
    if (listed == templates.end()) listed = templates.emplace(bundle, readTemplateNames(bundle)).first;
    isTemplate = listed->second.count(std::string(name)) > 0;
  }
  // Tried in order, highest scale first: a 72 by 72 pixel "@3x" file measures 24 by 24 points. The
  // empty suffix comes last and serves names that already carry their extension.
  const std::pair<const char*, double> forms[] = {
      {"@3x.png", 3}, {"@2x.png", 2}, {".png", 1}, {".jpg", 1}, {"", 1}};
  for (const auto& [suffix, scale] : forms)
    if (auto read = fromFile(base + suffix, scale)) {
      // Files are decoded with the mutex released, so two threads may both read the same picture;
      // emplace() then keeps the first, and each caller still gets a usable one.
      const auto img = isTemplate ? read->withTintColor(*Color::named("label")) : read;
      std::lock_guard lock(mutex);
      // The limit is 1,048,576 bytes, so a 512 by 512 picture (exactly that at 4 bytes a pixel) is
      // still kept and a 513 by 512 one is not.
      if (size_t(img->width_ * img->height_ * 4) <= kKeptBytes) {
        // A full cache is emptied whole rather than trimmed. Pictures already handed out live on
        // through their callers' pointers.
        if (kept.size() >= kKeptPictures) kept.clear();
        kept.emplace(base, img);
      }
      return img;
    }
  // Misses are not remembered, so an absent name goes back to the disk on each call.
  return nullptr;
}

std::shared_ptr<const Image> Image::systemNamed(std::string_view name) {
  bool known = false;
  for (auto k : kSymbols) known = known || k == name;
  if (!known) return nullptr;
  auto img = std::shared_ptr<Image>(new Image());
  img->renderingMode_ = RenderingMode::alwaysTemplate;
  img->symbol_ = std::string(name);
  img->scale_ = 1;
  return img;
}

cg::Size Image::size() const {
  // Must come before the division, since a symbol's zero pixel size would otherwise measure 0 by
  // 0.
  if (!symbol_.empty()) return {24, 24};  // symbols: one body-text glyph
  // For example, 300 by 200 pixels at scale 2 is 150 by 100 points, or 100 by 150 when the
  // orientation is a quarter turn.
  const double w = double(width_) / scale_, h = double(height_) / scale_;
  switch (orientation_) {
    case Orientation::left:
    case Orientation::right:
    case Orientation::leftMirrored:
    case Orientation::rightMirrored:
      return {h, w};
    default:
      return {w, h};
  }
}

std::shared_ptr<const Image> Image::withRenderingMode(RenderingMode m) const {
  // The copy duplicates pointers, not pixels, and shares the once-made drawing forms. That holds
  // only while the fields changed on a copy have no effect on those forms, as with mode, tint and
  // cap insets here.
  auto img = std::shared_ptr<Image>(new Image(*this));
  img->renderingMode_ = m;
  return img;
}

std::shared_ptr<const Image> Image::withTintColor(std::optional<Color> color) const {
  auto img = std::shared_ptr<Image>(new Image(*this));
  // Passing nullopt removes the tint. The rendering mode is left as it was.
  img->tint_ = color;
  return img;
}

std::shared_ptr<const Image> Image::resizableImage(const EdgeInsets& capInsets) const {
  auto img = std::shared_ptr<Image>(new Image(*this));
  img->resizable_ = true;
  img->capInsets_ = capInsets;
  return img;
}

}  // namespace ui
