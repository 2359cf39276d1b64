/*
 * Renders the edited picture at preview or full size, as an image or straight into a JPEG file. A
 * source is first shrunk to the GPU's texture limit, then applyEdit gives it the look and
 * adjustments, and composeTexturesAndText adds textures, edge inset and text. Both sizes share the
 * editor's adjustments and its preview flag, so each entry point sets the scale and the flag
 * before it renders. Many steps that fail fall back to the picture they were given, but a render
 * the engine refuses gives no picture.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "Model/PictureBitmaps.h"
#include "platform/coreimage/Errors.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/Logger.h"
#include "platform/gpu/Device.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/services/CrashReporter.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KeptLayers.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/LFilter.h"
#include "render/photo/RenderContext.h"
#include "render/photo/TextureCompositing.h"

namespace mirvok {
namespace {

bool hasPixels(const KivEditor::ImageRef& image) {
  return image && image->pixelWidth() > 0 && image->pixelHeight() > 0;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool isBlackAndWhiteLook(const std::string& code) { return code.rfind("BW", 0) == 0; }

// An ID of 0 means that no texture of that kind is chosen.
bool hasTextures(const LAdjustments& a) {
  return a.textureDustID != 0 || a.textureLightID != 0 || a.texturePaperID != 0 ||
         a.textureDigitalID != 0 || a.textureEdgeID != 0;
}

// Whether a picture rendered into `space` comes out as sRGB's pixels.
bool rendersAsSRGB(const cg::ColorSpaceRef& space) {
  // A null space counts as sRGB. ITU-R 2100 spaces are turned away before encodings are compared,
  // because makeCGImage renders those into Display P3.
  return !space ||
         (!space->usesITUR2100TransferFunction() && space->encodesLike(*cg::ColorSpace::sRGB()));
}

// The render's picture, or nothing when the engine refuses it (a tile past its limit): the
// caller keeps its placeholder or the picture it shows.
template <class F>
KivEditor::ImageRef unlessRefused(const char* what, F&& render) {
  // Only the engine's own refusal becomes a null picture; other exceptions go on to the caller.
  try {
    return render();
  } catch (const ci::RenderError& error) {
    const std::string line = std::string(what) + ": " + error.localizedDescription();
    fnd::print(line);
    svc::CrashReporter::log(line);
    return nullptr;
  }
}

}  // namespace

int64_t KivEditor::maxTextureSize() {
  // Function-local static: made once, safely against concurrent first use.
  static const int64_t size = [] {
    // Without a device the smaller limit applies.
    const auto& device = RenderContext::device();
    return device && device->supportsFamily(gpu::GPUFamily::apple3) ? int64_t(16384)
                                                                    : int64_t(8192);
  }();
  return size;
}

std::optional<std::pair<int64_t, int64_t>> KivEditor::textureLimitedSize(int64_t w, int64_t h,
                                                                         int64_t maxTextureSize) {
  // No value means that the size already fits. Otherwise both sides shrink by one ratio and are
  // rounded down: 16384 x 12288 with a limit of 8192 has the ratio 0.5 and gives 8192 x 6144. The
  // floor of 1 matters for thin pictures: in 20000 x 1 the short side would come to 0.4096 and
  // vanish.
  const int64_t m = std::max(w, h);
  if (maxTextureSize >= m) return std::nullopt;
  const double ratio = double(maxTextureSize) / double(m);
  return std::pair{std::max<int64_t>(int64_t(std::floor(double(w) * ratio)), 1),
                   std::max<int64_t>(int64_t(std::floor(double(h) * ratio)), 1)};
}

std::string KivEditor::textureLimitLogLine(int64_t w, int64_t h, int64_t toW, int64_t toH) {
  return "applyEdit: downscaling " + std::to_string(w) + "x" + std::to_string(h) + " -> " +
         std::to_string(toW) + "x" + std::to_string(toH) + " for Metal texture limit";
}

KivEditor::ImageRef KivEditor::downscaleForMetalTextureLimit(const ImageRef& image) {
  return downscaleForMetalTextureLimit(image, maxTextureSize());
}

KivEditor::ImageRef KivEditor::downscaleForMetalTextureLimit(const ImageRef& image, int64_t limit) {
  if (!hasPixels(image)) return image;
  const int64_t w = image->pixelWidth(), h = image->pixelHeight();
  const auto target = textureLimitedSize(w, h, limit);
  if (!target) return image;
  const auto [toW, toH] = *target;
  const std::string line = textureLimitLogLine(w, h, toW, toH);
  fnd::print(line);
  svc::CrashReporter::log(line);

  // From here on a step that fails hands back the unscaled image, so a picture that came in with
  // pixels does not turn into null.
  auto bitmap = cgImage(*image);
  if (!bitmap) return image;
  const auto format = cg::PixelFormat::rgba8(cg::AlphaInfo::PremultipliedLast);
  const auto space = bitmap->colorSpace() ? bitmap->colorSpace() : cg::ColorSpace::sRGB();
  auto context = cg::Context::makeBitmap(size_t(toW), size_t(toH), format, space);
  // The first try keeps the picture's own colour space. If no context can be made in it, sRGB
  // takes its place and drawing converts the colours.
  if (!context)
    context = cg::Context::makeBitmap(size_t(toW), size_t(toH), format, cg::ColorSpace::sRGB());
  if (!context) return image;
  context->setInterpolationQuality(cg::InterpolationQuality::High);
  context->drawImage({0, 0, double(toW), double(toH)}, *bitmap);
  auto scaled = context->makeImage();
  if (!scaled) return image;
  // The bitmap carries neither scale nor orientation, so both are taken over from the source.
  auto result = uiImage(*scaled, image->scale(), image->orientation());
  return result ? result : image;
}

cg::ImageRef KivEditor::makeCGImage(const ci::Image& image, const cg::Rect& rect,
                                    const cg::ColorSpaceRef& colorSpace) {
  const auto& context = RenderContext::sharedContext();
  if (!context) return nullptr;
  if (!colorSpace) return context->createCGImage(image, rect);
  // The bitmap holds 8 bits a channel, while ITU-R 2100 encodings are defined for 10 or 12, so a
  // picture in one of those spaces is rendered into Display P3.
  const auto space =
      colorSpace->usesITUR2100TransferFunction() ? cg::ColorSpace::displayP3() : colorSpace;
  return context->createCGImage(image, rect, ci::Format::RGBA8, space);
}

KivEditor::ImageRef KivEditor::applyEdit(const ImageRef& image,
                                         const cg::ColorSpaceRef& colorSpace) {
  if (!hasPixels(image)) return image;
  const ImageRef working = downscaleForMetalTextureLimit(image);
  const auto input = ciImageOf(*working);
  if (!input) return working;
  // Sets the black-and-white flag, and prints "Nothing to render" for an unknown code.
  const ci::Image result = renderLook(selectedFilter, working, filterIntensity, *adjustments);
  ImageRef picture;
  cg::ImageRef bitmap;
  // The call waits for the block, so the locals it captures by reference are filled in when it
  // returns. The bitmap is made only when renderedPicture declines, for instance because the space
  // does not encode like sRGB.
  RenderContext::queue()->sync([&] {
    picture = renderedPicture(result, input->extent(), colorSpace);
    if (!picture) bitmap = makeCGImage(result, input->extent(), colorSpace);
  });
  if (!picture && bitmap) picture = makePicture(std::move(bitmap));
  // If both ways fail, the caller gets the source without its look, possibly already shrunk.
  return picture ? picture : working;
}

// The same pixels makeCGImage's bitmap would hold, without that bitmap beside the picture.
KivEditor::ImageRef KivEditor::renderedPicture(const ci::Image& image, const cg::Rect& rect,
                                               const cg::ColorSpaceRef& colorSpace) {
  const auto& context = RenderContext::sharedContext();
  if (!context || rect.isInfinite() || rect.isEmpty()) return nullptr;
  // A null space stands for the context's own output space. It is looked up first so that the sRGB
  // test judges the space really rendered into.
  const auto space = colorSpace ? colorSpace : context->options().outputColorSpace;
  if (!rendersAsSRGB(space)) return nullptr;
  const cg::Rect r = rect.integral();
  const size_t w = size_t(r.size.width), h = size_t(r.size.height);
  // Only a rectangle on whole pixels is handled here: a width of 100.5 grows to at least 101 in
  // `r`, no longer equals `rect`, and is left to makeCGImage. The size is checked before its
  // product is used for an allocation.
  if (r != rect || !cg::imageSizeAllowed(w, h, 4)) return nullptr;
  // Pixel memory, which a fresh mapping gives zeroed with no pass over it: the render's workers
  // fault its pages in side by side as they write them.
  const size_t bytes = w * h * 4;
  auto pixels = cg::makeZeroedPixelStorage(bytes);
  if (!pixels) return nullptr;
  context->render(image, pixels.get(), w * 4, r, ci::Format::RGBA8, space);
  // The pixels were rendered into `space` but are labelled sRGB, which holds only because of the
  // rendersAsSRGB test above. The picture takes over the storage, so `pixels` must not be used
  // afterwards.
  return ui::Image::sharing(cg::Image::make(w, h, w * 4, cg::PixelFormat::rgba8(),
                                            cg::ColorSpace::sRGB(), std::move(pixels), bytes));
}

KivEditor::ImageRef KivEditor::composeTexturesAndText(const ImageRef& image, bool isFullResolution,
                                                      bool includeText,
                                                      const cg::ColorSpaceRef& colorSpace) {
  if (!hasPixels(image)) return image;
  const LAdjustments& a = *adjustments;
  const float edgeInset = a.textureEdgeInset;
  // This is a copy, so the sorting below leaves the editor's own order of layers alone.
  std::vector<TextLayerModel> layers = includeText ? textLayers : std::vector<TextLayerModel>{};

  ImageRef base = image;
  std::optional<ci::Image> pending;
  if (hasTextures(a)) {
    const ci::Image source = ciImage(*image);
    // Under a black-and-white look the textures get saturation 0, to bring no colour into the grey
    // picture. Otherwise the value is capped: 1.4 counts as 1, and 0.6 stays.
    const float saturation =
        isBlackAndWhiteLook(selectedFilter) ? 0.0f : std::min(a.saturation, 1.0f);
    const ci::Image textured = applyingTextures(source, a, isPreviewRendering, saturation);
    // Textures may stay unrendered only if the text compositor is sure to run, which takes at
    // least one layer. The edge inset works on a finished picture, so it rules this out, and the
    // extents must agree for the textured image to stand in for `base`. While `pending` is set,
    // `base` is still the picture without textures.
    if (!isFullResolution && edgeInset == 0 && !layers.empty() &&
        textured.extent() == source.extent()) {
      pending = textured;  // the text compositor draws on it: one bitmap render less
    } else {
      base = rendered(image, textured, colorSpace);
    }
  }
  if (edgeInset != 0 && !pending) {
    // An inset that fails leaves the picture as it was.
    if (auto inset = applyingEdgeInset(base, a)) base = inset;
  }
  if (layers.empty()) return base;

  const double size = baseTextSize();
  sortTextLayersByZIndex(layers);
  std::vector<TextOverlayConfig> configs;
  // The configurations follow the sorted order of the layers; a layer that yields none is left
  // out.
  for (const auto& layer : layers)
    if (auto config = renderTextLayer(layer, size)) configs.push_back(std::move(*config));
  // Unless textRenderScale is set, text is drawn at the scale the entry point stored in the
  // adjustments: the preview's own scale, or 1 at full resolution.
  const double bitmapScale = textRenderScale.value_or(a.scale);
  auto composite = compositeTextLayers(base, pending, configs, colorSpace, bitmapScale);
  return composite ? composite : base;
}

KivEditor::ImageRef KivEditor::renderPreviewImage(bool includeText) {
  isPreviewRendering = true;
  ImageRef source;
  // Picture and scale must come from the same place, since the scale tells how large this copy is
  // against the photo: a copy 660 wide of a photo 8000 wide has 0.0825.
  if (croppedImage) {
    source = croppedImage->previewImage;
    adjustments->scale = croppedImage->scale;
  } else {
    source = previewImage;
    adjustments->scale = scale;
  }
  fnd::print("renderPreviewImage Rendering textLayers: " + std::to_string(textLayers.size()));
  auto result = unlessRefused("renderPreviewImage", [&] {
    auto edited = applyEdit(source, nullptr);
    return composeTexturesAndText(edited, false, includeText, nullptr);
  });
  // A refused render returns normally from unlessRefused, so the flag is cleared after it too.
  isPreviewRendering = false;
  return result;
}

// Besides picking the source, this readies the shared state for full size: preview flag off, scale
// 1. On return `space` is the source bitmap's colour space, or sRGB if it has none. It may load
// the original, so callers note beforehand whether that was in memory.
KivEditor::ImageRef KivEditor::fullResolutionSource(cg::ColorSpaceRef& space) {
  isPreviewRendering = false;
  const ImageRef source = croppedImage ? croppedImage->originalImage : loadOriginalImageIfNeeded();
  adjustments->scale = 1;
  space = nullptr;
  if (hasPixels(source))
    if (auto bitmap = cgImage(*source)) space = bitmap->colorSpace();
  if (!space) space = cg::ColorSpace::sRGB();
  return source;
}

KivEditor::ImageRef KivEditor::renderFullResolutionImage(bool includeText) {
  const bool wasLoaded = originalImage && originalImage->size().width > 0;
  cg::ColorSpaceRef space;
  const ImageRef source = fullResolutionSource(space);
  auto result = unlessRefused("renderFullResolutionImage", [&] {
    const KeptLayers::OneShot once;  // no later render reads this size's layers
    auto edited = applyEdit(source, space);
    return composeTexturesAndText(edited, true, includeText, space);
  });
  // An original that was in memory before the render stays there for later use.
  if (!wasLoaded) releaseOriginal();
  // The render's working memory, and soon what its caller encodes from it, goes back to the
  // system once they are done with it.
  fnd::returnFreedMemory(kFreedMemoryDelay);
  return result;
}

std::optional<cg::Size> KivEditor::writeFullResolutionJPEG(const std::string& path,
                                                           const cg::PropertyDictionary& properties,
                                                           std::string& error) {
  // The destination comes first, so a path that cannot be opened costs no render.
  const auto destination = cg::ImageDestination::createWithURL(path, "public.jpeg", 1);
  if (!destination) {
    error = "cannot write a JPEG to \"" + path + "\"";
    return std::nullopt;
  }
  const bool wasLoaded = originalImage && originalImage->size().width > 0;
  cg::ColorSpaceRef space;
  const ImageRef source = fullResolutionSource(space);
  // The shrinking that applyEdit would do is done here, because the strips below bypass applyEdit
  // and call renderLook themselves.
  const ImageRef working = hasPixels(source) ? downscaleForMetalTextureLimit(source) : nullptr;
  const auto input = working ? ciImageOf(*working) : std::nullopt;
  const auto& context = RenderContext::sharedContext();
  const LAdjustments& a = *adjustments;
  // Strips work only if the picture is finished after renderLook: textures, edge inset and text
  // are added to a whole picture by composeTexturesAndText. The remaining conditions match those
  // of renderedPicture, so that both ways lead to the same sRGB pixels.
  const bool streamed = input && context && rendersAsSRGB(space) && !hasTextures(a) &&
                        a.textureEdgeInset == 0 && textLayers.empty() &&
                        input->extent().integral() == input->extent() &&
                        !input->extent().isInfinite() && !input->extent().isEmpty();
  bool written = false;
  cg::Size size;
  if (streamed) {
    try {
      const KeptLayers::OneShot once;  // no later render reads this size's layers
      const ci::Image result = renderLook(selectedFilter, working, filterIntensity, *adjustments);
      const cg::Rect rect = input->extent();
      size = rect.size;
      // Strips pass to the destination through `sink` as they are rendered, so no bitmap of the
      // full picture is built here. Each request runs on the render queue and waits for it, which
      // keeps the captured references valid.
      destination->addImageInStrips(
          size_t(rect.size.width), size_t(rect.size.height), cg::ColorSpace::sRGB(),
          [&](size_t rows, const cg::StripSink& sink) {
            RenderContext::queue()->sync(
                [&] { context->renderStrips(result, rect, ci::Format::RGBA8, space, rows, sink); });
          },
          properties);
      written = destination->finalize();
      if (!written) error = destination->errorMessage();
    } catch (const ci::RenderError& e) {
      // A refusal skips finalize, so `written` stays false and the method reports failure after
      // the clean-up below.
      error = e.localizedDescription();
    }
    if (!wasLoaded) releaseOriginal();
    fnd::returnFreedMemory(kFreedMemoryDelay);
  } else {
    const auto picture = renderFullResolutionImage(true);
    const auto bitmap = picture ? cgImage(*picture) : nullptr;
    // A refused render ends up here as well, because renderFullResolutionImage turns it into a
    // null picture.
    if (!bitmap) {
      error = "the picture could not be rendered";
      return std::nullopt;
    }
    // The size is read from the finished bitmap, since the texture limit may have made it smaller
    // than the source.
    size = cg::Size{double(bitmap->width()), double(bitmap->height())};
    destination->addImage(bitmap, properties);
    written = destination->finalize();
    if (!written) error = destination->errorMessage();
  }
  if (!written) return std::nullopt;
  return size;
}

}  // namespace mirvok
