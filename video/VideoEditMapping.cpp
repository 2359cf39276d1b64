/*
 * Moves a video edit between the live state, the stored record and PresetParams. Two tables, one
 * for float values and one for integers, tie a record key to a member of the state and a member of
 * PresetParams, and the four functions loop over them. Values with rules of their own, such as the
 * look, trim and crop, are handled by hand outside the loops. A new plain number therefore needs
 * only a table row, which all four directions then pick up.
 */
#include "video/VideoEditMapping.h"

#include "Model/TextLayerModel.h"
#include "Model/MirvokVideo.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "render/photo/AllMirvokFilters.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

// The pointers to members let one loop reach a different field per row. The key must name a float
// attribute of the record, since load and save pass it to floatValue and setFloat.
struct FloatRow {
  const char* key;
  sui::Published<float> VideoEditState::*state;
  float PresetParams::*params;
};
struct IntRow {
  const char* key;
  sui::Published<int64_t> VideoEditState::*state;
  int64_t PresetParams::*params;
};

// Spells the record key, the state member and the PresetParams member from one name, so they
// cannot drift apart. Rows whose PresetParams member is named differently, such as cromatic for
// chromatic, have to be written out.
#define FLOAT_ROW(name) {#name, &VideoEditState::name, &PresetParams::name}

// The number attributes, in the order load and save write them.
const FloatRow kFloatRows[] = {
    FLOAT_ROW(brightness), FLOAT_ROW(contrast), FLOAT_ROW(whiteBalance), FLOAT_ROW(tint),
    FLOAT_ROW(highlight), FLOAT_ROW(shadow), FLOAT_ROW(saturation), FLOAT_ROW(vibrance),
    FLOAT_ROW(sharpen), FLOAT_ROW(skinTone), FLOAT_ROW(filmBlur), FLOAT_ROW(focus),
    FLOAT_ROW(smearRadius), FLOAT_ROW(smearIntensity),
    FLOAT_ROW(hslRedHue), FLOAT_ROW(hslRedSaturation), FLOAT_ROW(hslRedLightness),
    FLOAT_ROW(hslOrangeHue), FLOAT_ROW(hslOrangeSaturation), FLOAT_ROW(hslOrangeLightness),
    FLOAT_ROW(hslYellowHue), FLOAT_ROW(hslYellowSaturation), FLOAT_ROW(hslYellowLightness),
    FLOAT_ROW(hslGreenHue), FLOAT_ROW(hslGreenSaturation), FLOAT_ROW(hslGreenLightness),
    FLOAT_ROW(hslAquaHue), FLOAT_ROW(hslAquaSaturation), FLOAT_ROW(hslAquaLightness),
    FLOAT_ROW(hslBlueHue), FLOAT_ROW(hslBlueSaturation), FLOAT_ROW(hslBlueLightness),
    FLOAT_ROW(hslPurpleHue), FLOAT_ROW(hslPurpleSaturation), FLOAT_ROW(hslPurpleLightness),
    FLOAT_ROW(hslMagentaHue), FLOAT_ROW(hslMagentaSaturation), FLOAT_ROW(hslMagentaLightness),
    FLOAT_ROW(grainAmount), FLOAT_ROW(colorToneIntensity), FLOAT_ROW(vignette), FLOAT_ROW(loRes),
    {"chromatic", &VideoEditState::chromatic, &PresetParams::cromatic},
    FLOAT_ROW(halationSpread), FLOAT_ROW(halationAmount), FLOAT_ROW(exposurePulseIntensity),
    FLOAT_ROW(shoulder), FLOAT_ROW(frameRateStep),
    {"edgeInset", &VideoEditState::edgeInset, &PresetParams::videoEdgeInset},
    {"archiveIntensity", &VideoEditState::archiveIntensity, &PresetParams::videoArchiveIntensity},
    {"distortionIntensity", &VideoEditState::distortionIntensity,
     &PresetParams::videoDistortionIntensity},
    {"displayIntensity", &VideoEditState::displayIntensity, &PresetParams::videoDisplayIntensity},
};

// Integer kinds and sizes, kept apart from the floats because save has to fit them into a narrower
// record attribute.
const IntRow kIntRows[] = {
    {"grainSize", &VideoEditState::grainSize, &PresetParams::grainSize},
    {"grainColor", &VideoEditState::grainColor, &PresetParams::grainColor},
    {"colorToneID", &VideoEditState::colorToneID, &PresetParams::colorToneID},
    {"chromaticID", &VideoEditState::chromaticID, &PresetParams::videoChromaticID},
    {"frameID", &VideoEditState::frameID, &PresetParams::videoFrameID},
    {"archiveID", &VideoEditState::archiveID, &PresetParams::videoArchiveID},
    {"distortionID", &VideoEditState::distortionID, &PresetParams::videoDistortionID},
    {"displayID", &VideoEditState::displayID, &PresetParams::videoDisplayID},
};

#undef FLOAT_ROW

// The index of the look section holding `code`, none when no section does.
std::optional<int64_t> sectionIndex(const std::string& code) {
  // Sections are searched in order and the first match wins, so a look listed in two sections
  // gives the lower index. Null filters and filters without an id are passed over.
  const auto sections = AllMirvokFilters().filterSections({});
  for (size_t s = 0; s < sections.size(); ++s)
    for (const auto& filter : sections[s].filters)
      if (filter && filter->id && *filter->id == code) return int64_t(s);
  return std::nullopt;
}

}  // namespace

namespace VideoEditMapping {

void load(VideoEditState& state, const MirvokVideo& video) {
  // A missing or empty look leaves the one already in the state. This runs before the section
  // lookup below, which reads the look back from the state.
  if (auto code = video.selectedFilterId(); code && !code->empty()) state.selectedFilterId = *code;
  state.filterIntensity = video.filterIntensity();
  // A look that no section holds leaves the active section as it was.
  if (auto section = sectionIndex(state.selectedFilterId())) state.activeSectionIndex = *section;
  state.videoDuration = video.videoDurationSeconds();
  state.trimStart = video.trimStart();
  // Zero or less counts as no trim end and becomes the full duration: -1 with a duration of 12.5
  // gives 12.5. A positive end is taken as it is, even past the duration.
  state.trimEnd = video.trimEnd() > 0 ? video.trimEnd() : video.videoDurationSeconds();
  const auto bytes = video.cropperState();
  state.cropperState = bytes ? CropperState::decode(*bytes) : std::nullopt;
  for (const FloatRow& row : kFloatRows) state.*row.state = video.floatValue(row.key);
  for (const IntRow& row : kIntRows) state.*row.state = video.integerValue(row.key);
}

void save(const VideoEditState& state, MirvokVideo& video) {
  const auto& crop = state.cropperState();
  video.setSelectedFilterId(state.selectedFilterId());
  video.setFilterIntensity(state.filterIntensity());
  video.setVideoDurationSeconds(state.videoDuration());
  video.setTrimStart(state.trimStart());
  video.setTrimEnd(state.trimEnd());
  if (!crop) {
    video.setCropperState(std::nullopt);
  } else {
    // encoded() throws before setCropperState is entered, which is what leaves the old crop in
    // place. The exception is caught here so that the number values below are still written.
    try {
      video.setCropperState(crop->encoded());
    } catch (const fnd::JSONError& e) {
      fnd::print("MirvokVideo crop not saved, the stored one is kept: " + e.localizedDescription());
    }
  }
  // The parentheses are needed because a call binds tighter than .* does; the trailing () reads
  // the published value.
  for (const FloatRow& row : kFloatRows) video.setFloat(row.key, (state.*row.state)());
  // Clamping keeps the nearest value the attribute can hold: 70000 is stored as 32767 and -40000
  // as -32768.
  for (const IntRow& row : kIntRows)
    video.setInteger(row.key, clampedToInt16((state.*row.state)()));
}

// Fields that neither table names keep their PresetParams defaults. Integers pass through
// unclamped here, unlike in save.
PresetParams makePresetParams(const VideoEditState& state) {
  PresetParams params;
  params.selectedFilter = state.selectedFilterId();
  params.filterIntensity = state.filterIntensity();
  for (const FloatRow& row : kFloatRows) params.*row.params = (state.*row.state)();
  for (const IntRow& row : kIntRows) params.*row.params = (state.*row.state)();
  return params;
}

// Trim, duration, crop and the active section are left untouched, so a caller that shows the
// section has to update it separately.
void applyPresetParams(VideoEditState& state, const PresetParams& params) {
  state.selectedFilterId = params.selectedFilter;
  state.filterIntensity = params.filterIntensity;
  for (const FloatRow& row : kFloatRows) state.*row.state = params.*row.params;
  for (const IntRow& row : kIntRows) state.*row.state = params.*row.params;
}

}  // namespace VideoEditMapping
}  // namespace mirvok
