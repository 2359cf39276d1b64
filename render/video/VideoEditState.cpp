/*
 * Holds the logic that moves values in and out of the video edit state. Each tool has a live
 * value, a committed one and a start value: apply fills the first two from a preset, opening a row
 * of the applied-edits list stores the third, and effectValues reads the live ones for rendering.
 * openStackItem finds its row in one of two static tables, stores the start values, switches the
 * tab at once and leaves the tool, slider and overlay to a later main-queue turn. Delayed blocks
 * hold a weak reference to alive_, so they do nothing once the state is gone.
 */
#include "render/video/VideoEditState.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

namespace mirvok {

VideoEditState::VideoEditState(std::shared_ptr<VideoFilterThumbnailsOnScreen> thumbnails)
    : thumbnails_(std::move(thumbnails)) {}

void VideoEditState::selectTab(VideoEditTab tab) {
  activeTab = tab;
  // Runs on every call, even when the tab is unchanged. Without a thumbnail cache, which is the
  // constructor's default, only the tab is set.
  if (thumbnails_) thumbnails_->setOnScreen(activeTab() == VideoEditTab::filters);
}

std::optional<std::pair<std::int64_t, std::int64_t>> VideoEditState::position(
    const std::string& filterId) const {
  // A local copy, so the indices found all refer to one version of the list.
  const auto sections = collections();
  for (size_t s = 0; s < sections.size(); ++s) {
    const auto& filters = sections[s].filters;
    // Null entries are skipped but still counted, so the index fits the unfiltered list: for
    // {null, A}, looking up A gives item 1.
    for (size_t i = 0; i < filters.size(); ++i)
      if (filters[i] && filters[i]->id == filterId) return std::pair{std::int64_t(s), std::int64_t(i)};
  }
  return std::nullopt;
}

// Reads the live values, not the committed ones, so a value still being dragged is already in the
// result.
VideoEffectValues VideoEditState::effectValues() const {
  VideoEffectValues v;
  v.grainAmount = grainAmount();
  v.grainSize = static_cast<int>(grainSize());
  v.grainColor = static_cast<int>(grainColor());
  v.brightness = brightness();
  v.contrast = contrast();
  v.saturation = saturation();
  v.vibrance = vibrance();
  v.highlight = highlight();
  v.shadow = shadow();
  v.sharpen = sharpen();
  v.vignette = vignette();
  v.whiteBalance = whiteBalance();
  v.tint = tint();
  v.colorToneID = static_cast<int>(colorToneID());
  v.colorToneIntensity = colorToneIntensity();
  v.skinTone = skinTone();
  // Hue, saturation and lightness for each colour, in the same order as hslBands; all are plain
  // floats, so the compiler would not notice a swap.
  v.hsl = {hslRedHue(), hslRedSaturation(), hslRedLightness(),
           hslOrangeHue(), hslOrangeSaturation(), hslOrangeLightness(),
           hslYellowHue(), hslYellowSaturation(), hslYellowLightness(),
           hslGreenHue(), hslGreenSaturation(), hslGreenLightness(),
           hslAquaHue(), hslAquaSaturation(), hslAquaLightness(),
           hslBlueHue(), hslBlueSaturation(), hslBlueLightness(),
           hslPurpleHue(), hslPurpleSaturation(), hslPurpleLightness(),
           hslMagentaHue(), hslMagentaSaturation(), hslMagentaLightness()};
  v.filmBlur = filmBlur();
  v.focus = focus();
  v.smearRadius = smearRadius();
  v.smearIntensity = smearIntensity();
  v.halationSpread = halationSpread();
  v.halationAmount = halationAmount();
  // Looks whose id starts with "BW" get no glow colour. Otherwise the glow follows the saturation
  // up to 1: 0.6 stays 0.6, and 1.4 becomes 1.0.
  v.glowSaturation = selectedFilterId().starts_with("BW") ? 0.0f : std::min(saturation(), 1.0f);
  v.shoulder = shoulder();
  v.exposurePulse = exposurePulseIntensity();
  v.loRes = loRes();
  v.chromatic = chromatic();
  v.chromaticID = static_cast<int>(chromaticID());
  v.frameID = static_cast<int>(frameID());
  v.edgeInset = edgeInset();
  v.archiveID = static_cast<int>(archiveID());
  v.archiveIntensity = archiveIntensity();
  v.distortionID = static_cast<int>(distortionID());
  v.distortionIntensity = distortionIntensity();
  v.displayID = static_cast<int>(displayID());
  v.displayIntensity = displayIntensity();
  return v;
}


// The pointers lead into this object and are valid only as long as it lives. The index is 3 ×
// colour + part, so 10 is green (3) saturation (1); presetHSL has to keep the same order because
// apply pairs the two by index.
std::array<VideoEditState::HSLValue, 24> VideoEditState::hslBands() {
  return {{{&hslRedHue, &currentHslRedHue, &hslRedHueStartValue},
           {&hslRedSaturation, &currentHslRedSaturation, &hslRedSaturationStartValue},
           {&hslRedLightness, &currentHslRedLightness, &hslRedLightnessStartValue},
           {&hslOrangeHue, &currentHslOrangeHue, &hslOrangeHueStartValue},
           {&hslOrangeSaturation, &currentHslOrangeSaturation, &hslOrangeSaturationStartValue},
           {&hslOrangeLightness, &currentHslOrangeLightness, &hslOrangeLightnessStartValue},
           {&hslYellowHue, &currentHslYellowHue, &hslYellowHueStartValue},
           {&hslYellowSaturation, &currentHslYellowSaturation, &hslYellowSaturationStartValue},
           {&hslYellowLightness, &currentHslYellowLightness, &hslYellowLightnessStartValue},
           {&hslGreenHue, &currentHslGreenHue, &hslGreenHueStartValue},
           {&hslGreenSaturation, &currentHslGreenSaturation, &hslGreenSaturationStartValue},
           {&hslGreenLightness, &currentHslGreenLightness, &hslGreenLightnessStartValue},
           {&hslAquaHue, &currentHslAquaHue, &hslAquaHueStartValue},
           {&hslAquaSaturation, &currentHslAquaSaturation, &hslAquaSaturationStartValue},
           {&hslAquaLightness, &currentHslAquaLightness, &hslAquaLightnessStartValue},
           {&hslBlueHue, &currentHslBlueHue, &hslBlueHueStartValue},
           {&hslBlueSaturation, &currentHslBlueSaturation, &hslBlueSaturationStartValue},
           {&hslBlueLightness, &currentHslBlueLightness, &hslBlueLightnessStartValue},
           {&hslPurpleHue, &currentHslPurpleHue, &hslPurpleHueStartValue},
           {&hslPurpleSaturation, &currentHslPurpleSaturation, &hslPurpleSaturationStartValue},
           {&hslPurpleLightness, &currentHslPurpleLightness, &hslPurpleLightnessStartValue},
           {&hslMagentaHue, &currentHslMagentaHue, &hslMagentaHueStartValue},
           {&hslMagentaSaturation, &currentHslMagentaSaturation, &hslMagentaSaturationStartValue},
           {&hslMagentaLightness, &currentHslMagentaLightness, &hslMagentaLightnessStartValue}}};
}

namespace {

// A preset's 24 HSL values in the order of hslBands.
std::array<float, 24> presetHSL(const PresetParams& p) {
  return {p.hslRedHue,       p.hslRedSaturation,     p.hslRedLightness,
          p.hslOrangeHue,    p.hslOrangeSaturation,  p.hslOrangeLightness,
          p.hslYellowHue,    p.hslYellowSaturation,  p.hslYellowLightness,
          p.hslGreenHue,     p.hslGreenSaturation,   p.hslGreenLightness,
          p.hslAquaHue,      p.hslAquaSaturation,    p.hslAquaLightness,
          p.hslBlueHue,      p.hslBlueSaturation,    p.hslBlueLightness,
          p.hslPurpleHue,    p.hslPurpleSaturation,  p.hslPurpleLightness,
          p.hslMagentaHue,   p.hslMagentaSaturation, p.hslMagentaLightness};
}

}  // namespace

// The step runs after the current main-queue work has returned, even when called on the main
// thread.
void VideoEditState::later(std::function<void(VideoEditState&)> step) {
  fnd::DispatchQueue::main()->async(
      [alive = std::weak_ptr<const bool>(alive_), self = this, step = std::move(step)] {
        // The raw pointer is used only after the token proves the state still exists. The token
        // goes away with the state, so locking it fails from then on.
        if (alive.lock()) step(*self);
      });
}

void VideoEditState::showFeedback(const std::string& text) {
  // Drops the hide still pending for the previous text, which would otherwise clear the new one
  // early: with calls at 0 s and 1 s, the text goes at 2.1 s, not at 1.1 s.
  if (feedbackHideWorkItem_) feedbackHideWorkItem_->cancel();
  feedbackText = text;
  feedbackHideWorkItem_ =
      fnd::DispatchWorkItem::make([alive = std::weak_ptr<const bool>(alive_), self = this] {
        if (alive.lock()) self->feedbackText = std::nullopt;
      });
  fnd::DispatchQueue::main()->asyncAfter(1.1, feedbackHideWorkItem_);
}

void VideoEditState::apply(const LightweightPreset& preset) {
  // Everything below reads this limited copy; the raw values in preset.params are not used.
  const PresetParams p = preset.params.heldToLinkRanges();
  selectedFilterId = p.selectedFilter;
  // Live and committed look intensity are both set here, so the block of committed values further
  // down leaves them out.
  filterIntensity = p.filterIntensity;
  currentFilterIntensity = p.filterIntensity;
  brightness = p.brightness;
  contrast = p.contrast;
  whiteBalance = p.whiteBalance;
  tint = p.tint;
  highlight = p.highlight;
  shadow = p.shadow;
  saturation = p.saturation;
  vibrance = p.vibrance;
  sharpen = p.sharpen;
  skinTone = p.skinTone;
  filmBlur = p.filmBlur;
  focus = p.focus;
  smearRadius = p.smearRadius;
  smearIntensity = p.smearIntensity;
  // Kept to whole steps from 0 to 6: 2.6 becomes 3, and 7.4 becomes 6.
  loRes = std::clamp(std::round(p.loRes), 0.0f, 6.0f);
  chromatic = p.cromatic;
  chromaticID = p.videoChromaticID;
  vignette = p.vignette;
  colorToneID = p.colorToneID;
  colorToneIntensity = p.colorToneIntensity;
  grainAmount = p.grainAmount;
  grainSize = p.grainSize;
  grainColor = p.grainColor;
  archiveID = p.videoArchiveID;
  archiveIntensity = p.videoArchiveIntensity;
  distortionID = p.videoDistortionID;
  distortionIntensity = p.videoDistortionIntensity;
  displayID = p.videoDisplayID;
  displayIntensity = p.videoDisplayIntensity;
  frameID = p.videoFrameID;
  edgeInset = p.videoEdgeInset;
  // Fetched once and used again below for the committed values.
  const auto bands = hslBands();
  const auto values = presetHSL(p);
  for (std::size_t i = 0; i < bands.size(); ++i) *bands[i].live = values[i];
  halationSpread = p.halationSpread;
  halationAmount = p.halationAmount;
  exposurePulseIntensity = p.exposurePulseIntensity;
  frameRateStep = p.frameRateStep;
  shoulder = p.shoulder;

  // The committed values are read back from the live ones, not from the preset, so both agree even
  // where a value was adjusted on the way in, as with loRes. Start values stay as they are, since
  // they are stored when a tool opens. Trim and crop are not part of a preset and keep their
  // values.
  currentBrightness = brightness();
  currentContrast = contrast();
  currentWhiteBalance = whiteBalance();
  currentTint = tint();
  currentHighlight = highlight();
  currentShadow = shadow();
  currentSaturation = saturation();
  currentVibrance = vibrance();
  currentSharpen = sharpen();
  currentSkinTone = skinTone();
  currentFilmBlur = filmBlur();
  currentFocus = focus();
  currentSmearRadius = smearRadius();
  currentSmearIntensity = smearIntensity();
  currentLoRes = loRes();
  currentChromatic = chromatic();
  currentChromaticID = chromaticID();
  currentVignette = vignette();
  currentColorToneID = colorToneID();
  currentColorToneIntensity = colorToneIntensity();
  currentGrainAmount = grainAmount();
  currentGrainSize = grainSize();
  currentGrainColor = grainColor();
  for (const auto& band : bands) *band.committed = (*band.live)();
  currentHalationSpread = halationSpread();
  currentHalationAmount = halationAmount();
  currentExposurePulseIntensity = exposurePulseIntensity();
  currentFrameRateStep = frameRateStep();
  currentShoulder = shoulder();
  currentArchiveID = archiveID();
  currentArchiveIntensity = archiveIntensity();
  currentDistortionID = distortionID();
  currentDistortionIntensity = distortionIntensity();
  currentDisplayID = displayID();
  currentDisplayIntensity = displayIntensity();
  currentFrameID = frameID();
  currentEdgeInset = edgeInset();

  lastAppliedPresetName = preset.name;
  lastAppliedPresetKey = preset.stableKey();
  // Goes up on every call, so applying the same preset twice is still visible as a change although
  // name and key stay the same. It comes last, when all values are already in place.
  presetApplyToken = presetApplyToken() + 1;
}

// Copies the live values, not the committed ones; openStackItem reaches this through the "hsl"
// row.
void VideoEditState::captureHSLStartValues() {
  for (const auto& band : hslBands()) *band.start = (*band.live)();
}

void VideoEditState::showOverlay(BoolOverlayFlag flag) {
  // Only the one flag is raised, and panels that are already open stay open. There is no default
  // case, so a new enumerator needs its own line here.
  switch (flag) {
    case BoolOverlayFlag::grain: isGrainOverlayVisible = true; break;
    case BoolOverlayFlag::trim: isTrimOverlayVisible = true; break;
    case BoolOverlayFlag::edges: isEdgesOverlayVisible = true; break;
    case BoolOverlayFlag::archive: isArchiveOverlayVisible = true; break;
    case BoolOverlayFlag::distortion: isDistortionOverlayVisible = true; break;
    case BoolOverlayFlag::display: isDisplayOverlayVisible = true; break;
    case BoolOverlayFlag::chromatic: isChromaticOverlayVisible = true; break;
  }
}

void VideoEditState::openTextureCategory(const std::string& category, BoolOverlayFlag overlay) {
  selectTab(VideoEditTab::textures);
  // The category is captured by value because the block outlives this call and the caller's string
  // may not.
  later([category, overlay](VideoEditState& s) {
    s.selectedTextureCategoryId = category;
    s.showOverlay(overlay);
  });
}

namespace {

using Flag = VideoEditState::BoolOverlayFlag;

// One row of the applied-edits list that opens a tool.
struct StackRow {
  // The text findRow compares: the row's title in titleRows, the tool's id in toolRows.
  const char* key;
  // Runs before the tab changes. Some rows also adjust live values here, so it can do more than
  // copy.
  std::function<void(VideoEditState&)> storeStartValues;
  VideoEditTab tab;
  // An empty sliderID leaves the active slider as it was. An empty toolID occurs only in texture
  // rows, which never reach the code that selects a tool.
  std::optional<std::string> toolID, sliderID;
  // Must be set whenever textureCategory is, because openStackItem dereferences it there without a
  // check.
  std::optional<Flag> overlay;
  std::optional<std::string> textureCategory;  // texture rows open their category instead
};

template <class T>
std::function<void(VideoEditState&)> starts(T fn) {
  // Turns the lambda into the std::function that StackRow stores.
  return fn;
}

const std::vector<StackRow>& titleRows() {
  // Built on first use and never changed, so the row pointers findRow hands out stay valid.
  static const std::vector<StackRow> rows{
      {"Archive Texture", starts([](VideoEditState& s) {
         s.archiveIntensityStartValue = s.archiveIntensity();
         s.archiveIDStartValue = s.archiveID();
       }), VideoEditTab::textures, {}, {}, Flag::archive, "Archive"},
      {"Distortion Texture", starts([](VideoEditState& s) {
         s.distortionIntensityStartValue = s.distortionIntensity();
         s.distortionIDStartValue = s.distortionID();
       }), VideoEditTab::textures, {}, {}, Flag::distortion, "Distortion"},
      {"Display Texture", starts([](VideoEditState& s) {
         s.displayIntensityStartValue = s.displayIntensity();
         s.displayIDStartValue = s.displayID();
       }), VideoEditTab::textures, {}, {}, Flag::display, "Display"},
      {"Halation", starts([](VideoEditState& s) {
         s.halationSpreadStartValue = s.halationSpread();
         s.halationAmountStartValue = s.halationAmount();
       }), VideoEditTab::effects, "Halation", "Halation", {}, {}},
      {"Frame Pulse", starts([](VideoEditState& s) {
         s.exposurePulseIntensityStartValue = s.exposurePulseIntensity();
       }), VideoEditTab::effects, "ExposurePulse", "ExposurePulse", {}, {}},
      {"Shoulder", starts([](VideoEditState& s) { s.shoulderStartValue = s.shoulder(); }),
       VideoEditTab::effects, "Shoulder", "Shoulder", {}, {}},
      {"Frame Rate", starts([](VideoEditState& s) { s.frameRateStepStartValue = s.frameRateStep(); }),
       VideoEditTab::effects, "FrameRate", "FrameRate", {}, {}},
      {"Trim", starts([](VideoEditState& s) {
         // Both ends are stored together, since the one panel edits the pair.
         s.trimStartStartValue = s.trimStart();
         s.trimEndStartValue = s.trimEnd();
       }), VideoEditTab::tools, "Trim", {}, Flag::trim, {}},
  };
  return rows;
}

// A tool row whose start value is one published value.
template <auto Live, auto Start>
StackRow one(const char* id, VideoEditTab tab) {
  // The id serves as lookup key, tool id and slider id at once, so all three must be the same
  // text. The members are template arguments, so the lambda captures nothing.
  return {id, [](VideoEditState& s) { s.*Start = (s.*Live)(); }, tab, id, id, {}, {}};
}

const std::vector<StackRow>& toolRows() {
  using S = VideoEditState;
  const VideoEditTab tools = VideoEditTab::tools, effects = VideoEditTab::effects;
  static const std::vector<StackRow> rows{
      one<&S::brightness, &S::brightnessStartValue>("Brightness", tools),
      one<&S::contrast, &S::contrastStartValue>("Contrast", tools),
      {"Temperature", starts([](S& s) {
         // One tool covers two values, so the single-value helper does not fit and both are stored
         // here.
         s.whiteBalanceStartValue = s.whiteBalance();
         s.tintStartValue = s.tint();
       }), tools, "Temperature", "Temperature", {}, {}},
      one<&S::skinTone, &S::skinToneStartValue>("Skin tone", tools),
      one<&S::shadow, &S::shadowStartValue>("Shadows", tools),
      one<&S::highlight, &S::highlightStartValue>("Highlights", tools),
      one<&S::saturation, &S::saturationStartValue>("Saturation", tools),
      one<&S::vibrance, &S::vibranceStartValue>("vibrance", tools),
      {"hsl", starts([](S& s) { s.captureHSLStartValues(); }), tools, "hsl", "hsl", {}, {}},
      one<&S::sharpen, &S::sharpenStartValue>("Sharpen", tools),
      {"Grain", starts([](S& s) {
         // This row has no slider id; amount, size and colour are edited in the grain overlay it
         // opens.
         s.grainAmountStartValue = s.grainAmount();
         s.grainSizeStartValue = s.grainSize();
         s.grainColorStartValue = s.grainColor();
       }), effects, "Grain", {}, Flag::grain, {}},
      {"colortone", starts([](S& s) {
         // With no tone chosen, the intensity returns to full strength before the start values are
         // taken, so the stored start is 1.0 and not a leftover such as 0.3.
         if (s.colorToneID() == 0) s.colorToneIntensity = 1.0f;
         s.colorToneIDStartValue = s.colorToneID();
         s.colorToneIntensityStartValue = s.colorToneIntensity();
       }), effects, "colortone", "colortone", {}, {}},
      one<&S::filmBlur, &S::filmBlurStartValue>("filmBlur", effects),
      one<&S::focus, &S::focusStartValue>("OOF", effects),
      {"Smear", starts([](S& s) {
         s.smearRadiusStartValue = s.smearRadius();
         s.smearIntensityStartValue = s.smearIntensity();
       }), effects, "Smear", "Smear", {}, {}},
      one<&S::loRes, &S::loResStartValue>("Resolution", effects),
      {"cromatic", starts([](S& s) {
         // At zero strength the variant goes back to 1 in both the live and the committed value.
         // This has to precede the copies below: a leftover variant 3 would otherwise become the
         // start value.
         if (s.chromatic() == 0) {
           s.chromaticID = 1;
           s.currentChromaticID = 1;
         }
         s.chromaticStartValue = s.chromatic();
         s.chromaticIDStartValue = s.chromaticID();
       }), effects, "cromatic", {}, Flag::chromatic, {}},
      one<&S::vignette, &S::vignetteStartValue>("vignette", effects),
      {"Edge", starts([](S& s) {
         // The key is "Edge" while the category it opens is "Edges"; the two strings are not
         // interchangeable.
         s.edgeInsetStartValue = s.edgeInset();
         s.frameIDStartValue = s.frameID();
       }), VideoEditTab::textures, {}, {}, Flag::edges, "Edges"},
  };
  return rows;
}

const StackRow* findRow(const std::vector<StackRow>& rows, const std::string& key) {
  // The match is exact and case-sensitive, so "vibrance" finds its row and "Vibrance" does not.
  for (const StackRow& r : rows)
    if (key == r.key) return &r;
  return nullptr;
}

}  // namespace

bool VideoEditState::openStackItem(const StackEdits& item) {
  // A tool without an id counts as no id, and its row is then looked up by title.
  const bool hasID = item.tool && item.tool->id;
  // Looks have no tool, so they are recognised by how the row's text begins. This comes before the
  // table search because neither table has a row for them.
  if (!item.tool && item.edits.starts_with("Filter")) {
    selectTab(VideoEditTab::filters);
    // Posted one turn after the tab switch, so the filters tab is already the active one when
    // observers are told.
    later([](VideoEditState&) {
      fnd::NotificationCenter::defaultCenter().post("videoEditCenterSelectedFilter");
    });
    return true;
  }
  const StackRow* row = hasID ? findRow(toolRows(), *item.tool->id) : findRow(titleRows(), item.edits);
  // Returns before anything is written, which keeps the promise that an unknown row changes
  // nothing.
  if (!row) return false;
  // Trimming needs a known length. The negated comparison also turns down NaN, which a test for <=
  // 0 would let through, and it runs before any start value is stored.
  if (std::string_view(row->key) == "Trim" && !hasID && !(videoDurationSeconds() > 0)) return false;
  row->storeStartValues(*this);
  // Texture rows leave here, so their tab and tool fields are not read; openTextureCategory
  // selects the textures tab itself.
  if (row->textureCategory) {
    openTextureCategory(*row->textureCategory, *row->overlay);
    return true;
  }
  selectTab(row->tab);
  // The row's fields are copied into the block, which runs after this function has returned.
  later([tool = row->toolID, slider = row->sliderID, overlay = row->overlay](VideoEditState& s) {
    s.selectedToolId = tool;
    // Grain, cromatic and Trim have no slider, so the previously active slider id stays set while
    // their overlay opens.
    if (slider) s.activeSliderToolId = slider;
    if (overlay) s.showOverlay(*overlay);
  });
  return true;
}

}  // namespace mirvok
