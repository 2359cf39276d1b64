#include "render/photo/TextureCompositing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"
#include "platform/graphics/Context.h"
#include "render/photo/KeptLayers.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/Texture.h"
#include "render/photo/TextureManager.h"

namespace mirvok {
namespace {

struct Stage {
  const std::vector<Texture>& list;
  int64_t id;
  std::optional<float> intensity;  // none: always full (edges)
};

// The texture picture of a stage as a Core Image image, oriented, with the cached picture it
// reads (previews only); nothing when missing.
struct TexturePicture {
  ci::Image image;
  TextureManager::ImageRef cached;
};

std::optional<TexturePicture> texturePicture(const std::string& asset, int64_t rotation,
                                             bool preview, const cg::Rect& extent,
                                             TextureManager& textures) {
  const int64_t turns = rotation & 3;
  if (preview) {
    auto picture = std::max(extent.size.width, extent.size.height) <= 640
                       ? textures.thumbnail(asset, rotation)
                       : textures.rotatedTexture(asset, rotation, true, 1200);
    if (!picture) return std::nullopt;
    return TexturePicture{ciImage(*picture), std::move(picture)};
  }
  if (turns == 0) {
    const auto picture = textures.rotatedTexture(asset, 0, false, 1200);
    if (!picture) return std::nullopt;
    return TexturePicture{ciImage(*picture), nullptr};
  }
  const auto picture = textures.texture(asset, false, 1200);
  if (!picture) return std::nullopt;
  static constexpr int kOrientation[] = {1, 6, 3, 8};  // right, down, left
  ci::Image turned = ciImage(*picture).oriented(kOrientation[turns]);
  const cg::Rect e = turned.extent();
  return TexturePicture{
      turned.transformed(cg::AffineTransform::translation(-e.origin.x, -e.origin.y)), nullptr};
}

// The blend of an sRGB-encoded texture over the background, in sRGB, back to linear.
std::optional<ci::Image> blendEncodedTexture(const std::string& blendMode,
                                             const ci::Image& background,
                                             const ci::Image& encodedTexture) {
  auto filter = ci::Filter::make(blendMode);
  if (!filter) return std::nullopt;
  filter->setValue(encodedTexture, "inputImage");
  filter->setValue(background.applyingFilter("CILinearToSRGBToneCurve"), "inputBackgroundImage");
  auto out = filter->outputImage();
  if (!out) return std::nullopt;
  ci::Image linear = out->applyingFilter("CISRGBToneCurveToLinear");
  if (linear.isEmpty() && !out->isEmpty()) return std::nullopt;
  return linear;
}

std::optional<ci::Image> applyStage(const std::optional<ci::Image>& input, const Stage& stage,
                                    int64_t rotation, bool preview,
                                    std::optional<float> lightSaturation,
                                    TextureManager& textures) {
  if (!input) return std::nullopt;
  const ci::Image& x = *input;
  const auto row = Texture::find(stage.id, stage.list);
  if (!row || row->id == 0) return x;
  const cg::Rect extent = x.extent();
  const auto picture = texturePicture(row->assetName, rotation, preview, extent, textures);
  if (!picture) return x;
  const bool grey = lightSaturation && *lightSaturation < 1;
  const double saturation = grey ? double(std::max(*lightSaturation, 0.0f)) : 1.0;
  // The texture stretched over the extent and encoded for the blend: the same for every
  // picture of the extent, so previews keep it.
  auto make = [&]() -> std::optional<ci::Image> {
    ci::Image t = picture->image;
    if (grey) {
      ci::Image g = t.applyingFilter("CIColorControls", {{"inputSaturation", saturation}});
      if (!g.isEmpty()) t = g;
    }
    const cg::Rect te = t.extent();
    if (!(te.size.width > 0) || !(te.size.height > 0)) return std::nullopt;
    t = t.transformed(cg::AffineTransform::scale(extent.size.width / te.size.width,
                                                 extent.size.height / te.size.height));
    return t.applyingFilter("CILinearToSRGBToneCurve");
  };
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(picture->cached.get()));
  const auto encoded =
      picture->cached
          ? KeptLayers::shared().layer(std::string("texture ") + address + " saturation " +
                                           std::to_string(saturation),
                                       extent, make, picture->cached)
          : make();
  if (!encoded) return x;
  auto blended = blendEncodedTexture(row->blendMode, x, *encoded);
  if (!blended) return x;
  if (!stage.intensity || *stage.intensity >= 1) return *blended;
  const double i = *stage.intensity;
  auto mix = ci::Filter::make("CIBlendWithMask");
  if (!mix) return *blended;
  mix->setValue(*blended, "inputImage");
  mix->setValue(x, "inputBackgroundImage");
  mix->setValue(ci::Image::constantColor({i, i, i, 1}).cropped(extent), "inputMaskImage");
  auto out = mix->outputImage();
  return out ? *out : *blended;
}

}  // namespace

std::optional<ci::Image> blendTextureInSRGB(const std::string& blendMode,
                                            const ci::Image& background, const ci::Image& texture) {
  return blendEncodedTexture(blendMode, background,
                             texture.applyingFilter("CILinearToSRGBToneCurve"));
}

std::optional<ci::Image> applyLightTexture(const std::optional<ci::Image>& image,
                                           const LAdjustments& a, int64_t rotation, bool preview,
                                           float lightSaturation, TextureManager& textures) {
  return applyStage(image, {Texture::lightTextures(), a.textureLightID, a.textureLightIntensity},
                    rotation, preview, lightSaturation, textures);
}

std::optional<ci::Image> applyDigitalTexture(const std::optional<ci::Image>& image,
                                             const LAdjustments& a, int64_t rotation, bool preview,
                                             TextureManager& textures) {
  return applyStage(image,
                    {Texture::digitalTextures(), a.textureDigitalID, a.textureDigitalIntensity},
                    rotation, preview, std::nullopt, textures);
}

std::optional<ci::Image> applyEdgeTexture(const std::optional<ci::Image>& image,
                                          const LAdjustments& a, int64_t rotation, bool preview,
                                          TextureManager& textures) {
  return applyStage(image, {Texture::edgeTextures(), a.textureEdgeID, std::nullopt}, rotation,
                    preview, std::nullopt, textures);
}

std::optional<ci::Image> applyPaperTexture(const std::optional<ci::Image>& image,
                                           const LAdjustments& a, int64_t rotation, bool preview,
                                           TextureManager& textures) {
  return applyStage(image, {Texture::paperTextures(), a.texturePaperID, a.texturePaperIntensity},
                    rotation, preview, std::nullopt, textures);
}

std::optional<ci::Image> applyDustTexture(const std::optional<ci::Image>& image,
                                          const LAdjustments& a, int64_t rotation, bool preview,
                                          TextureManager& textures) {
  return applyStage(image, {Texture::dustTextures(), a.textureDustID, a.textureDustIntensity},
                    rotation, preview, std::nullopt, textures);
}

ci::Image applyingTextures(const ci::Image& image, const LAdjustments& adjustments, bool preview,
                           float lightSaturation) {
  return applyingTextures(image, adjustments, preview, lightSaturation, TextureManager::shared());
}

ci::Image applyingTextures(const ci::Image& image, const LAdjustments& a, bool preview,
                           float lightSaturation, TextureManager& textures) {
  ci::Image r = image;
  if (a.textureLightID != 0)
    r = applyLightTexture(image, a, a.textureLightRotation, preview, lightSaturation, textures)
            .value_or(image);
  if (a.textureDigitalID != 0)
    if (auto out = applyDigitalTexture(r, a, a.textureDigitalRotation, preview, textures)) r = *out;
  bool edgeAfter = false;
  if (a.textureEdgeID != 0)
    if (auto edge = Texture::find(a.textureEdgeID, Texture::edgeTextures()))
      edgeAfter = edge->afterTextures;
  if (a.textureEdgeID != 0 && !edgeAfter)
    if (auto out = applyEdgeTexture(r, a, a.textureEdgeRotation, preview, textures)) r = *out;
  if (a.texturePaperID != 0)
    if (auto out = applyPaperTexture(r, a, a.texturePaperRotation, preview, textures)) r = *out;
  if (a.textureDustID != 0)
    if (auto out = applyDustTexture(r, a, a.textureDustRotation, preview, textures)) r = *out;
  if (a.textureEdgeID != 0 && edgeAfter)
    if (auto out = applyEdgeTexture(r, a, a.textureEdgeRotation, preview, textures)) r = *out;
  return r;
}

float edgeInsetFactor(float textureEdgeInset) {
  const float f = 1.0f + textureEdgeInset * -0.7f;
  // A large inset would give an empty or negative rectangle, drawing the picture inverted.
  return std::isnan(f) ? 1.0f : std::max(f, 0.0f);
}

UIImageRef applyingEdgeInset(const UIImageRef& image, const LAdjustments& adjustments) {
  if (!image) return image;
  const cg::Size s = image->size();
  if (!(s.width > 0) || !(s.height > 0)) return image;
  const double f = edgeInsetFactor(adjustments.textureEdgeInset);
  if (f > 0.99) return image;
  cg::ImageRenderer renderer(s, {image->scale(), false});
  cg::ImageRef out = renderer.image([&](cg::Context& ctx) {
    ctx.setFillColor(cg::Color::white(1));
    ctx.fill(cg::Rect(0, 0, s.width, s.height));
    const double w = s.width * f, h = s.height * f;
    if (w > 0 && h > 0)
      drawImage(ctx, *image, cg::Rect((s.width - w) / 2, (s.height - h) / 2, w, h));
  });
  if (!out) return image;
  auto result = uiImage(*out, image->scale());
  return result ? result : image;
}

}  // namespace mirvok
