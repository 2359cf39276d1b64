#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"

namespace ui {
class Image;
}

namespace mirvok {

// What the adjustment chain and the save read of the editor's brush-mask view.
class DrawingViewMask {
 public:
  virtual ~DrawingViewMask() = default;
  // The painted mask; null when nothing is painted.
  virtual std::shared_ptr<const ui::Image> maskImage() const = 0;
  // The tinted overlay the view shows of that mask; saved beside it so a reopened edit shows it.
  virtual std::shared_ptr<const ui::Image> visibleMaskImage() const = 0;
  virtual bool inverted() const = 0;
};

// The adjustment values of one photo edit, apart from the film look, and the chain of image
// stages that applies them. Plain values: no validation, no clamping. One instance per editor;
// holders share it and keep it unchanged while it renders.
class LAdjustments {
 public:
  static std::shared_ptr<LAdjustments> make() { return std::make_shared<LAdjustments>(); }

  // The chain (LAdjustmentsChain.cpp): the image with every stage applied; the very image
  // given when every value is neutral.
  ci::Image apply(const ci::Image& image) const;
  // The motion-flow rendering of the image for the current motion mode, or nothing.
  std::optional<ci::Image> motionFlowLayer(const ci::Image& image) const;

  std::shared_ptr<const ui::Image> inputImage;
  cg::Size inputImageSize{0, 0};
  double scale = 1.0;

  float brightness = 0;
  float contrast = 1.0f;
  float whiteBalance = 6500.0f;
  float tint = 0;
  float skinTone = 0;
  float smearRadius = 10.0f;
  float smearIntensity = 0;
  float halationSpread = 25.0f;
  float halationAmount = 0;
  bool isBlackAndWhiteFilterActive = false;
  float shoulder = 0;
  float saturation = 1.0f;
  float vibrance = 0;
  float highlight = 1.0f;
  float shadow = 0;
  float sharpen = 0;
  float motionRadius = 0;
  float motionAngle = 0;
  int64_t motionMode = 0;
  cg::Point motionCenter{0.5, 0.5};
  std::vector<cg::Point> motionPath;
  std::shared_ptr<const DrawingViewMask> drawingView;
  float hazy = 0;
  float vignette = 0;
  float filmBlur = 0;
  float focus = 0;
  float straighten = 0;
  float grainAmount = 0;
  int64_t grainSize = 1;
  int64_t grainColor = 0;
  float grainRotation = 0;
  float loRes = 0;
  float cromatic = 0;
  int64_t chromaticID = 1;

  float hslRedHue = 0, hslRedSaturation = 100.0f, hslRedLightness = 100.0f;
  float hslOrangeHue = 0, hslOrangeSaturation = 100.0f, hslOrangeLightness = 100.0f;
  float hslYellowHue = 0, hslYellowSaturation = 100.0f, hslYellowLightness = 100.0f;
  float hslGreenHue = 0, hslGreenSaturation = 100.0f, hslGreenLightness = 100.0f;
  float hslAquaHue = 0, hslAquaSaturation = 100.0f, hslAquaLightness = 100.0f;
  float hslBlueHue = 0, hslBlueSaturation = 100.0f, hslBlueLightness = 100.0f;
  float hslPurpleHue = 0, hslPurpleSaturation = 100.0f, hslPurpleLightness = 100.0f;
  float hslMagentaHue = 0, hslMagentaSaturation = 100.0f, hslMagentaLightness = 100.0f;

  int64_t texturePaperID = 0;
  float texturePaperIntensity = 1.0f;
  int64_t texturePaperRotation = 0;
  int64_t textureLightID = 0;
  float textureLightIntensity = 1.0f;
  int64_t textureLightRotation = 0;
  int64_t textureDigitalID = 0;
  float textureDigitalIntensity = 1.0f;
  int64_t textureDigitalRotation = 0;
  int64_t textureDustID = 0;
  float textureDustIntensity = 1.0f;
  int64_t textureDustRotation = 0;
  int64_t textureEdgeID = 0;
  float textureEdgeInset = 0;
  int64_t textureEdgeRotation = 0;

  int64_t colorToneID = 0;
  float colorToneIntensity = 1.0f;
};

}  // namespace mirvok
