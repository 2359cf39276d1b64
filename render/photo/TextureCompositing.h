#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/coreimage/Image.h"
#include "render/photo/ImageUtilities.h"

namespace mirvok {

class LAdjustments;
class TextureManager;

// The texture stack of an edit over `image`: light, digital, edge, paper, dust, with an edge
// whose texture is drawn after the others moved behind dust. `preview` picks the cached
// preview pictures; `lightSaturation` (below 1) desaturates light leaks.
ci::Image applyingTextures(const ci::Image& image, const LAdjustments& adjustments, bool preview,
                           float lightSaturation);
ci::Image applyingTextures(const ci::Image& image, const LAdjustments& adjustments, bool preview,
                           float lightSaturation, TextureManager& textures);

// One stage each: the input with its texture blended in, the input when the stage has no
// texture or picture, nothing without an input.
std::optional<ci::Image> applyLightTexture(const std::optional<ci::Image>& image,
                                           const LAdjustments& adjustments, int64_t rotation,
                                           bool preview, float lightSaturation,
                                           TextureManager& textures);
std::optional<ci::Image> applyDigitalTexture(const std::optional<ci::Image>& image,
                                             const LAdjustments& adjustments, int64_t rotation,
                                             bool preview, TextureManager& textures);
std::optional<ci::Image> applyEdgeTexture(const std::optional<ci::Image>& image,
                                          const LAdjustments& adjustments, int64_t rotation,
                                          bool preview, TextureManager& textures);
std::optional<ci::Image> applyPaperTexture(const std::optional<ci::Image>& image,
                                           const LAdjustments& adjustments, int64_t rotation,
                                           bool preview, TextureManager& textures);
std::optional<ci::Image> applyDustTexture(const std::optional<ci::Image>& image,
                                          const LAdjustments& adjustments, int64_t rotation,
                                          bool preview, TextureManager& textures);

// The named Core Image blend filter applied in sRGB light (texture as input, background as
// background) and converted back to linear; nothing for an unknown name or no output.
std::optional<ci::Image> blendTextureInSRGB(const std::string& blendMode,
                                            const ci::Image& background, const ci::Image& texture);

// The scale factor of the edge inset: 1 + inset × -0.7 in 32-bit floats, never below 0.
float edgeInsetFactor(float textureEdgeInset);
// The picture shrunk by the edge-inset factor inside a white border; the picture itself when
// the factor is above 0.99 or the picture is empty.
UIImageRef applyingEdgeInset(const UIImageRef& image, const LAdjustments& adjustments);

}  // namespace mirvok
