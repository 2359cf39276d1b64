#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Model/CropperState.h"
#include "Model/LightweightPreset.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/DispatchWorkItem.h"
#include "render/photo/AllMirvokFilters.h"
#include "render/photo/StackEdits.h"
#include "render/video/VideoEffect.h"

namespace mirvok {

enum class VideoEditTab { edits, filters, tools, effects, textures };

// The look-thumbnail cache as the edit state uses it: its on-screen flag, read by the cache's
// own render queue.
class VideoFilterThumbnailsOnScreen {
 public:
  virtual ~VideoFilterThumbnailsOnScreen() = default;
  virtual void setOnScreen(bool onScreen) = 0;  // takes the cache's lock
};

// The whole edit of one open video. Each tool value P is published (the live value), with a
// committed `currentP` and the `PStartValue` it had when its panel opened. Main thread only.
class VideoEditState final : public sui::ObservableObject {
 public:
  explicit VideoEditState(std::shared_ptr<VideoFilterThumbnailsOnScreen> thumbnails = nullptr);

  // The overlay panels a tool can open.
  enum class BoolOverlayFlag { grain, trim, edges, archive, distortion, display, chromatic };

  // Sets the open tab; the look thumbnails are on screen only on the filters tab.
  void selectTab(VideoEditTab tab);
  // Shows `text` over the editor for 1.1 s after the last call.
  void showFeedback(const std::string& text);
  // Puts a saved or catalog edit into the live and committed values, held to what a link may
  // set (a non-finite value keeps its default), and records which preset it was.
  void apply(const LightweightPreset& preset);
  // Opens the tool behind a row of the applied-edits list: its start values, its tab, then one
  // main-queue turn later its tool, slider and overlay. False, with nothing changed, for a row
  // the video editor has no tool for.
  bool openStackItem(const StackEdits& item);
  // Every HSL value into its start value.
  void captureHSLStartValues();
  // The textures tab, then one main-queue turn later the category and its overlay panel.
  void openTextureCategory(const std::string& category, BoolOverlayFlag overlay);
  // Shows one overlay panel; panels hide themselves.
  void showOverlay(BoolOverlayFlag flag);
  // The values the frame effects read.
  VideoEffectValues effectValues() const;
  // The first (section, item) of the look in `collections`: sections in order, looks in order.
  std::optional<std::pair<std::int64_t, std::int64_t>> position(const std::string& filterId) const;

  // The player's time and the look intensity's live value change all the time (player ticks,
  // slider drags): they are not announced as changes of the state, and the views that show them
  // observe them on their own.
  sui::Published<double> playbackTime{0};
  sui::Published<double> videoDuration{this, 0};
  sui::Published<bool> isPlaying{this, false};
  sui::Published<double> videoFrameRate{this, 30};
  sui::Published<std::string> selectedFilterId{this, "NO FILTER"};
  sui::Published<std::int64_t> activeSectionIndex{this, 0};
  sui::Published<float> filterIntensity{1.0f};
  sui::Published<float> currentFilterIntensity{this, 1.0f};
  sui::Published<bool> isIntensityViewVisible{this, false};
  sui::Published<VideoEditTab> activeTab{this, VideoEditTab::filters};
  // The look strip's sections, favourites included.
  sui::Published<std::vector<LFilterCollection>> collections{this, {}};
  sui::Published<std::optional<std::string>> selectedToolId{this, std::string("Grain")};
  sui::Published<std::optional<std::string>> selectedTextureCategoryId{this, std::nullopt};
  sui::Published<std::optional<std::string>> activeSliderToolId{this, std::nullopt};

  sui::Published<float> edgeInset{this, 1.0f};
  float currentEdgeInset = 1.0f;
  float edgeInsetStartValue = 1.0f;
  sui::Published<std::int64_t> frameID{this, 0};
  std::int64_t currentFrameID = 0;
  std::int64_t frameIDStartValue = 0;
  sui::Published<float> archiveIntensity{this, 0.5f};
  float currentArchiveIntensity = 0.5f;
  float archiveIntensityStartValue = 0.5f;
  sui::Published<std::int64_t> archiveID{this, 0};
  std::int64_t currentArchiveID = 0;
  std::int64_t archiveIDStartValue = 0;
  sui::Published<float> distortionIntensity{this, 0.5f};
  float currentDistortionIntensity = 0.5f;
  float distortionIntensityStartValue = 0.5f;
  sui::Published<std::int64_t> distortionID{this, 0};
  std::int64_t currentDistortionID = 0;
  std::int64_t distortionIDStartValue = 0;
  sui::Published<float> displayIntensity{this, 0.5f};
  float currentDisplayIntensity = 0.5f;
  float displayIntensityStartValue = 0.5f;
  sui::Published<std::int64_t> displayID{this, 0};
  std::int64_t currentDisplayID = 0;
  std::int64_t displayIDStartValue = 0;
  sui::Published<bool> isEdgesOverlayVisible{this, false};
  sui::Published<bool> isArchiveOverlayVisible{this, false};
  sui::Published<bool> isDistortionOverlayVisible{this, false};
  sui::Published<bool> isDisplayOverlayVisible{this, false};

  sui::Published<float> brightness{this, 0};
  float currentBrightness = 0;
  float brightnessStartValue = 0;
  sui::Published<float> contrast{this, 1.0f};
  float currentContrast = 1.0f;
  float contrastStartValue = 1.0f;
  sui::Published<float> highlight{this, 1.0f};
  float currentHighlight = 1.0f;
  float highlightStartValue = 1.0f;
  sui::Published<float> shadow{this, 0};
  float currentShadow = 0;
  float shadowStartValue = 0;
  sui::Published<float> saturation{this, 1.0f};
  float currentSaturation = 1.0f;
  float saturationStartValue = 1.0f;
  sui::Published<float> vibrance{this, 0};
  float currentVibrance = 0;
  float vibranceStartValue = 0;
  sui::Published<float> sharpen{this, 0};
  float currentSharpen = 0;
  float sharpenStartValue = 0;
  sui::Published<float> skinTone{this, 0};
  float currentSkinTone = 0;
  float skinToneStartValue = 0;
  sui::Published<float> filmBlur{this, 0};
  float currentFilmBlur = 0;
  float filmBlurStartValue = 0;
  sui::Published<float> focus{this, 0};
  float currentFocus = 0;
  float focusStartValue = 0;
  sui::Published<std::int64_t> colorToneID{this, 0};
  sui::Published<float> colorToneIntensity{this, 1.0f};
  std::int64_t currentColorToneID = 0;
  float currentColorToneIntensity = 1.0f;
  std::int64_t colorToneIDStartValue = 0;
  float colorToneIntensityStartValue = 1.0f;
  sui::Published<float> whiteBalance{this, 6500};
  sui::Published<float> tint{this, 0};
  float currentWhiteBalance = 6500;
  float currentTint = 0;
  float whiteBalanceStartValue = 6500;
  float tintStartValue = 0;
  sui::Published<float> smearRadius{this, 10.0f};
  sui::Published<float> smearIntensity{this, 0};
  float currentSmearRadius = 10.0f;
  float currentSmearIntensity = 0;
  float smearRadiusStartValue = 10.0f;
  float smearIntensityStartValue = 0;
  sui::Published<float> halationSpread{this, 25.0f};
  sui::Published<float> halationAmount{this, 0};
  float currentHalationSpread = 25.0f;
  float currentHalationAmount = 0;
  float halationSpreadStartValue = 25.0f;
  float halationAmountStartValue = 0;
  sui::Published<float> exposurePulseIntensity{this, 0};
  float currentExposurePulseIntensity = 0;
  float exposurePulseIntensityStartValue = 0;
  sui::Published<float> shoulder{this, 0};
  float currentShoulder = 0;
  float shoulderStartValue = 0;
  sui::Published<float> grainAmount{this, 0};
  sui::Published<std::int64_t> grainSize{this, 1};
  sui::Published<std::int64_t> grainColor{this, 0};
  float currentGrainAmount = 0;
  std::int64_t currentGrainSize = 1;
  std::int64_t currentGrainColor = 0;
  float grainAmountStartValue = 0;
  std::int64_t grainSizeStartValue = 1;
  std::int64_t grainColorStartValue = 0;
  sui::Published<float> loRes{this, 0};
  float currentLoRes = 0;
  float loResStartValue = 0;
  sui::Published<float> chromatic{this, 0};
  float currentChromatic = 0;
  float chromaticStartValue = 0;
  sui::Published<std::int64_t> chromaticID{this, 1};
  std::int64_t currentChromaticID = 1;
  std::int64_t chromaticIDStartValue = 1;
  sui::Published<float> vignette{this, 0};
  float currentVignette = 0;
  float vignetteStartValue = 0;
  sui::Published<bool> isGrainOverlayVisible{this, false};
  sui::Published<bool> isChromaticOverlayVisible{this, false};

  sui::Published<float> hslRedHue{this, 0};
  sui::Published<float> hslRedSaturation{this, 100};
  sui::Published<float> hslRedLightness{this, 100};
  sui::Published<float> hslOrangeHue{this, 0};
  sui::Published<float> hslOrangeSaturation{this, 100};
  sui::Published<float> hslOrangeLightness{this, 100};
  sui::Published<float> hslYellowHue{this, 0};
  sui::Published<float> hslYellowSaturation{this, 100};
  sui::Published<float> hslYellowLightness{this, 100};
  sui::Published<float> hslGreenHue{this, 0};
  sui::Published<float> hslGreenSaturation{this, 100};
  sui::Published<float> hslGreenLightness{this, 100};
  sui::Published<float> hslAquaHue{this, 0};
  sui::Published<float> hslAquaSaturation{this, 100};
  sui::Published<float> hslAquaLightness{this, 100};
  sui::Published<float> hslBlueHue{this, 0};
  sui::Published<float> hslBlueSaturation{this, 100};
  sui::Published<float> hslBlueLightness{this, 100};
  sui::Published<float> hslPurpleHue{this, 0};
  sui::Published<float> hslPurpleSaturation{this, 100};
  sui::Published<float> hslPurpleLightness{this, 100};
  sui::Published<float> hslMagentaHue{this, 0};
  sui::Published<float> hslMagentaSaturation{this, 100};
  sui::Published<float> hslMagentaLightness{this, 100};
  float currentHslRedHue = 0;
  float currentHslRedSaturation = 100;
  float currentHslRedLightness = 100;
  float currentHslOrangeHue = 0;
  float currentHslOrangeSaturation = 100;
  float currentHslOrangeLightness = 100;
  float currentHslYellowHue = 0;
  float currentHslYellowSaturation = 100;
  float currentHslYellowLightness = 100;
  float currentHslGreenHue = 0;
  float currentHslGreenSaturation = 100;
  float currentHslGreenLightness = 100;
  float currentHslAquaHue = 0;
  float currentHslAquaSaturation = 100;
  float currentHslAquaLightness = 100;
  float currentHslBlueHue = 0;
  float currentHslBlueSaturation = 100;
  float currentHslBlueLightness = 100;
  float currentHslPurpleHue = 0;
  float currentHslPurpleSaturation = 100;
  float currentHslPurpleLightness = 100;
  float currentHslMagentaHue = 0;
  float currentHslMagentaSaturation = 100;
  float currentHslMagentaLightness = 100;
  float hslRedHueStartValue = 0;
  float hslRedSaturationStartValue = 100;
  float hslRedLightnessStartValue = 100;
  float hslOrangeHueStartValue = 0;
  float hslOrangeSaturationStartValue = 100;
  float hslOrangeLightnessStartValue = 100;
  float hslYellowHueStartValue = 0;
  float hslYellowSaturationStartValue = 100;
  float hslYellowLightnessStartValue = 100;
  float hslGreenHueStartValue = 0;
  float hslGreenSaturationStartValue = 100;
  float hslGreenLightnessStartValue = 100;
  float hslAquaHueStartValue = 0;
  float hslAquaSaturationStartValue = 100;
  float hslAquaLightnessStartValue = 100;
  float hslBlueHueStartValue = 0;
  float hslBlueSaturationStartValue = 100;
  float hslBlueLightnessStartValue = 100;
  float hslPurpleHueStartValue = 0;
  float hslPurpleSaturationStartValue = 100;
  float hslPurpleLightnessStartValue = 100;
  float hslMagentaHueStartValue = 0;
  float hslMagentaSaturationStartValue = 100;
  float hslMagentaLightnessStartValue = 100;
  sui::Published<std::int64_t> hslSelectedColorIndex{this, 0};

  sui::Published<float> frameRateStep{this, 0};
  float currentFrameRateStep = 0;
  float frameRateStepStartValue = 0;
  sui::Published<double> trimStart{this, 0};
  sui::Published<double> trimEnd{this, 0};
  double currentTrimStart = 0;
  double currentTrimEnd = 0;
  double trimStartStartValue = 0;
  double trimEndStartValue = 0;
  sui::Published<bool> isTrimOverlayVisible{this, false};
  sui::Published<double> videoDurationSeconds{this, 0};
  sui::Published<std::optional<CropperState>> cropperState{this, std::nullopt};

  sui::Published<std::optional<std::string>> lastAppliedPresetName{this, std::nullopt};
  sui::Published<std::optional<std::string>> lastAppliedPresetKey{this, std::nullopt};
  sui::Published<std::int64_t> presetApplyToken{this, 0};
  sui::Published<std::optional<std::string>> feedbackText{this, std::nullopt};

 private:
  // The 24 HSL values band by band (hue, saturation, lightness): live, committed and start.
  struct HSLValue {
    sui::Published<float>* live;
    float* committed;
    float* start;
  };
  std::array<HSLValue, 24> hslBands();
  // Runs `step` on the main queue unless the state is gone by then.
  void later(std::function<void(VideoEditState&)> step);

  std::shared_ptr<VideoFilterThumbnailsOnScreen> thumbnails_;
  std::shared_ptr<fnd::DispatchWorkItem> feedbackHideWorkItem_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace mirvok
