/*
 * Carries an edit between photos and videos in both directions. Tables tie a shared attribute key
 * to its member in the video state and in the photo editor's adjustments, so one list serves
 * stored rows, read by key, and live objects, read by member. The two apply functions fill a video
 * state and end by neutralizing what only videos have. applyVideoEdit goes the other way,
 * neutralizes what only photos have and then starts a save that finishes later.
 */
#include "video/VideoEditTransfer.h"

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/MirvokVideo.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

struct FloatValue {
  const char* key;  // the attribute of photo and video rows alike
  sui::Published<float> VideoEditState::*state;
  float LAdjustments::*adjustment;
};
struct IntValue {
  const char* key;
  sui::Published<int64_t> VideoEditState::*state;
  int64_t LAdjustments::*adjustment;
};

// Works only where the state and the adjustments spell the member alike. The chromatic amount is
// cromatic on the photo side, so each function copies it by hand.
#define SHARED(name) {#name, &VideoEditState::name, &LAdjustments::name}

const FloatValue kFloats[] = {
    SHARED(brightness), SHARED(contrast), SHARED(whiteBalance), SHARED(tint), SHARED(highlight),
    SHARED(shadow), SHARED(saturation), SHARED(vibrance), SHARED(sharpen), SHARED(skinTone),
    SHARED(filmBlur), SHARED(focus), SHARED(smearRadius), SHARED(smearIntensity),
    SHARED(halationSpread), SHARED(halationAmount), SHARED(shoulder), SHARED(vignette),
    SHARED(colorToneIntensity), SHARED(grainAmount),
};
// The video overlay and frame kinds are absent because photos have no matching value;
// resetVideoOnlyValues deals with them.
const IntValue kInts[] = {SHARED(colorToneID), SHARED(chromaticID), SHARED(grainSize), SHARED(grainColor)};
// Band by band, hue, saturation, lightness.
const FloatValue kHSL[] = {
    SHARED(hslRedHue), SHARED(hslRedSaturation), SHARED(hslRedLightness),
    SHARED(hslOrangeHue), SHARED(hslOrangeSaturation), SHARED(hslOrangeLightness),
    SHARED(hslYellowHue), SHARED(hslYellowSaturation), SHARED(hslYellowLightness),
    SHARED(hslGreenHue), SHARED(hslGreenSaturation), SHARED(hslGreenLightness),
    SHARED(hslAquaHue), SHARED(hslAquaSaturation), SHARED(hslAquaLightness),
    SHARED(hslBlueHue), SHARED(hslBlueSaturation), SHARED(hslBlueLightness),
    SHARED(hslPurpleHue), SHARED(hslPurpleSaturation), SHARED(hslPurpleLightness),
    SHARED(hslMagentaHue), SHARED(hslMagentaSaturation), SHARED(hslMagentaLightness),
};

#undef SHARED

constexpr const char* kNoFilter = "NO FILTER";

// Tells the two neutral HSL values apart by key: hslRedHue is neutral at 0, hslRedSaturation and
// hslRedLightness at 100.
bool isHue(const FloatValue& v) { return std::string_view(v.key).ends_with("Hue"); }

}  // namespace

namespace VideoEditTransfer {

// Neutral is not 0 throughout: the overlay intensities rest at 0.5 and the edge inset at 1. Trim,
// duration and crop are not touched, since they belong to the clip and not to the pasted look.
void resetVideoOnlyValues(VideoEditState& state) {
  state.loRes = 0;
  state.exposurePulseIntensity = 0;
  state.frameRateStep = 0;
  state.archiveID = 0;
  state.archiveIntensity = 0.5f;
  state.distortionID = 0;
  state.distortionIntensity = 0.5f;
  state.displayID = 0;
  state.displayIntensity = 0.5f;
  state.frameID = 0;
  state.edgeInset = 1.0f;
}

void apply(VideoEditState& state, const KivImage& photo) {
  // Only an absent code is replaced; an empty string is passed on as it is.
  state.selectedFilterId = photo.filter().value_or(kNoFilter);
  state.filterIntensity = photo.filterIntensity();
  for (const auto& v : kFloats) state.*v.state = photo.floatValue(v.key);
  state.chromatic = photo.cromatic();
  for (const auto& v : kInts) state.*v.state = photo.integerValue(v.key);
  const auto hsl = photo.hsl();
  // Without an HSL row the bands are still written, so that values from the video's previous edit
  // do not linger.
  for (const auto& v : kHSL) state.*v.state = hsl ? hsl->floatValue(v.key) : (isHue(v) ? 0.0f : 100.0f);
  resetVideoOnlyValues(state);
}

void apply(VideoEditState& state, const KivEditor& editor) {
  // The editor must have its adjustments set, as they are dereferenced without a test.
  const LAdjustments& a = *editor.adjustments;
  state.selectedFilterId = editor.selectedFilter;
  state.filterIntensity = editor.filterIntensity;
  for (const auto& v : kFloats) state.*v.state = a.*v.adjustment;
  state.chromatic = a.cromatic;
  for (const auto& v : kInts) state.*v.state = a.*v.adjustment;
  for (const auto& v : kHSL) state.*v.state = a.*v.adjustment;
  resetVideoOnlyValues(state);
}

// The video is read in full before the save starts and is not captured, so it need not outlive
// this call. The editor and its adjustments must not be null.
void applyVideoEdit(const std::shared_ptr<KivEditor>& editor, const MirvokVideo& video,
                    std::function<void()> completion) {
  LAdjustments& a = *editor->adjustments;
  for (const auto& v : kFloats) a.*v.adjustment = video.floatValue(v.key);
  a.cromatic = video.chromatic();
  for (const auto& v : kInts) a.*v.adjustment = video.integerValue(v.key);
  for (const auto& v : kHSL) a.*v.adjustment = video.floatValue(v.key);
  editor->selectedFilter = video.selectedFilterId().value_or(kNoFilter);
  editor->filterIntensity = video.filterIntensity();

  // The video's own lo-res is not carried over: a video with 5 leaves the photo at 0.
  a.loRes = a.motionRadius = a.motionAngle = a.straighten = a.hazy = 0;
  a.texturePaperID = a.textureLightID = a.textureDigitalID = a.textureDustID = a.textureEdgeID = 0;
  // Here the neutral intensity is 1, not 0; it is the zero IDs above that clear the textures.
  a.texturePaperIntensity = a.textureLightIntensity = a.textureDigitalIntensity =
      a.textureDustIntensity = 1.0f;
  a.textureEdgeInset = 0;

  editor->textOverlay.clear();
  editor->textPosition = 0;
  editor->textStyle = "none";
  editor->textSize = 1;
  editor->textColorPreset = 0;
  editor->textLayers.clear();

  // The completion keeps the editor alive until the save is done.
  editor->saveEdit([editor, completion = std::move(completion)](bool) {
    // The reset comes first, so the completion finds the editor already emptied. The bool is not
    // read, so both steps run whatever it holds, and an empty completion is allowed.
    editor->resetAll();
    if (completion) completion();
  });
}

}  // namespace VideoEditTransfer
}  // namespace mirvok
