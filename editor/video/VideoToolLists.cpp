/*
 * Decides which tools the video editor's strips show, which of them count as changed, and what
 * happens when one is picked. Tools are told apart by their id strings, so the lists, the two
 * tables and the branches on ids have to agree letter for letter. Picking an entry records the
 * selection, copies the live values into start values and then opens the matching panel through a
 * flag or an active slider id. The active checks only read the edit state and compare it with
 * neutral values. The scroll rule at the end is separate and works from its arguments alone.
 */
#include "editor/video/VideoToolLists.h"

#include <algorithm>
#include <string_view>

#include "editor/photo/ToolBadges.h"
#include "editor/video/VideoEditorScreenState.h"
#include "editor/video/VideoPanelRules.h"
#include "render/photo/GetLTool.h"

namespace mirvok {
namespace {

using S = VideoEditState;

constexpr double kTrimTolerance = 0.05;  // seconds of trim that still count as untrimmed
constexpr double kMinimumKnownSide = 1;  // a display size at most this is not known yet

// Makes a new object on each call, so two lists built one after the other hold different pointers
// for the same tool. Compare tools by id.
std::shared_ptr<LTool> made(const char* id, const char* shortName, const char* longName,
                            const char* icon) {
  auto t = std::make_shared<LTool>();
  t->id = id;
  t->shortName = shortName;
  t->longName = longName;
  t->icon = ui::Image::named(icon);
  return t;
}

// For tools whose id is also what the user reads, in its short and its long form.
std::shared_ptr<LTool> made(const char* name, const char* icon) {
  return made(name, name, name, icon);
}

// A tool whose panel edits one published value: its start field takes that value.
struct SingleTool {
  const char* id;
  // Member pointers let one loop serve all these tools. The live value is published and read by
  // calling it, while the start value is a plain float.
  sui::Published<float> S::*live;
  float S::*start;
};

// Ids are matched exactly, including case: "vibrance" and "filmBlur" start with a small letter.
// Tools with several values, such as Grain or Temperature, are not listed because they have
// branches of their own in selectVideoTool. A tool found in neither place can be selected but
// opens no panel.
constexpr SingleTool kSingleTools[] = {
    {"Brightness", &S::brightness, &S::brightnessStartValue},
    {"Contrast", &S::contrast, &S::contrastStartValue},
    {"Highlights", &S::highlight, &S::highlightStartValue},
    {"Shadows", &S::shadow, &S::shadowStartValue},
    {"Saturation", &S::saturation, &S::saturationStartValue},
    {"vibrance", &S::vibrance, &S::vibranceStartValue},
    {"Sharpen", &S::sharpen, &S::sharpenStartValue},
    {"Skin tone", &S::skinTone, &S::skinToneStartValue},
    {"filmBlur", &S::filmBlur, &S::filmBlurStartValue},
    {"OOF", &S::focus, &S::focusStartValue},
    {"ExposurePulse", &S::exposurePulseIntensity, &S::exposurePulseIntensityStartValue},
    {"Shoulder", &S::shoulder, &S::shoulderStartValue},
    {"Resolution", &S::loRes, &S::loResStartValue},
    {"vignette", &S::vignette, &S::vignetteStartValue},
    {"FrameRate", &S::frameRateStep, &S::frameRateStepStartValue},
};

// A tool that is active while one published value is away from its neutral value.
struct NeutralValue {
  const char* id;
  sui::Published<float> S::*value;
  float neutral;
};

// Neutral is not zero for all of them: contrast, highlights and saturation rest at 1, so contrast
// 1 is inactive and contrast 0 is active. For tools with several values one of them decides, so a
// smear radius or a halation spread alone does not mark the tool as active.
constexpr NeutralValue kNeutralValues[] = {
    {"Brightness", &S::brightness, 0},
    {"Contrast", &S::contrast, 1},
    {"Skin tone", &S::skinTone, 0},
    {"Shadows", &S::shadow, 0},
    {"Highlights", &S::highlight, 1},
    {"Saturation", &S::saturation, 1},
    {"vibrance", &S::vibrance, 0},
    {"Sharpen", &S::sharpen, 0},
    {"Grain", &S::grainAmount, 0},
    {"filmBlur", &S::filmBlur, 0},
    {"OOF", &S::focus, 0},
    {"vignette", &S::vignette, 0},
    {"Smear", &S::smearIntensity, 0},
    {"Halation", &S::halationAmount, 0},
    {"ExposurePulse", &S::exposurePulseIntensity, 0},
    {"Shoulder", &S::shoulder, 0},
    {"FrameRate", &S::frameRateStep, 0},
    {"Resolution", &S::loRes, 0},
    {"cromatic", &S::chromatic, 0},
};


// Selects the entry and marks its badge seen, asking for a redraw when it was new.
void selectEntry(VideoEditorScreenState& screen, const std::string& id) {
  // Marking happens inside the condition, so it takes place on each selection, but the token moves
  // only when the badge was still new.
  if (markToolBadgeSeen(EditMedia::video, id)) screen.newToolBadgeToken = screen.newToolBadgeToken() + 1;
}

void openCropper(VideoEditState& state, VideoEditorScreenState& screen) {
  // Written as a negated comparison so that a duration that is not a number is turned away along
  // with zero and negative ones.
  if (!(state.videoDurationSeconds() > 0)) return;
  // The size may not have been recorded yet when the tool is picked. The player's current item is
  // then asked, and its answer is kept only if both sides are known: with nothing recorded and an
  // item of 1920 by 1080, that size is stored and the cropper can open. A player without an item
  // leaves things as they are.
  if (screen.sourceDisplaySize().width <= kMinimumKnownSide) {
    const auto& player = screen.player();
    if (player && player->currentItem()) {
      const cg::Size size = player->currentItem()->presentationSize();
      if (size.width > kMinimumKnownSide && size.height > kMinimumKnownSide)
        screen.sourceDisplaySize = size;
    }
  }
  // The cropper needs the picture's size: without one it is not asked for.
  const cg::Size known = screen.sourceDisplaySize();
  if (known.width <= kMinimumKnownSide || known.height <= kMinimumKnownSide) return;
  // A counter and not a flag, so that each request is a change of its own and nobody has to reset
  // it before the next.
  screen.presentCropperToken = screen.presentCropperToken() + 1;
}

}  // namespace

// Built once and then shared, so this tool, unlike the others made here, is the same object in
// every list and for every caller.
const std::shared_ptr<LTool>& resolutionTool() {
  static const std::shared_ptr<LTool> tool = made("Resolution", "icon-LOWRES");
  return tool;
}

VideoToolList videoBasicTools() {
  // The catalogue lasts only for this call; the list keeps shared pointers to its tools, which
  // stay alive without it.
  const GetLTool catalogue;
  return {made("Trim", "icon-TRIM"),
          made("Crop", "icon-ADJUST"),
          catalogue.brightness,
          catalogue.contrast,
          catalogue.temperature,
          catalogue.skintone,
          catalogue.shadows,
          catalogue.highlights,
          catalogue.saturation,
          catalogue.vibrance,
          catalogue.hsl,
          catalogue.sharpen};
}

VideoToolList videoEffectTools() {
  const GetLTool catalogue;
  return {catalogue.grain,
          catalogue.filmBlur,
          catalogue.OOF,
          catalogue.colorTone,
          catalogue.vignette,
          catalogue.smear,
          made("Halation", "icon-HALATION"),
          made("ExposurePulse", "Frame Pulse", "Frame Pulse", "icon-PULSE"),
          made("Shoulder", "icon-SHOULDER"),
          made("FrameRate", "Frame Rate", "Frame Rate", "icon-FPS"),
          resolutionTool(),
          catalogue.cromatic};
}

VideoToolList currentToolList(VideoEditTab tab) {
  if (tab == VideoEditTab::tools) return videoBasicTools();
  if (tab == VideoEditTab::effects) return videoEffectTools();
  // The other tabs have no strip of tools. An empty list is a normal result, which stripScroll
  // allows for.
  return {};
}

VideoToolList textureCategoryList() {
  return {made("Edges", "icon-EDGES"), made("Archive", "icon-ARCHIVE"),
          made("Distortion", "icon-DISTORTION"), made("Display", "icon-DISPLAY")};
}

bool isVideoToolActive(const VideoEditState& state, const LTool& tool) {
  // An entry without an id cannot be matched to a value, so it never counts as active.
  if (!tool.id) return false;
  const std::string_view id = *tool.id;
  if (id == "Trim") {
    const double duration = state.videoDurationSeconds();
    // With a 10-second clip an end at 9.96 still counts as untrimmed, being above 9.95, while 9.9
    // counts as trimmed. While the duration is unknown the end is ignored, since there is nothing
    // to measure it against, and only the start decides.
    return state.trimStart() > kTrimTolerance ||
           (duration > 0 && state.trimEnd() < duration - kTrimTolerance);
  }
  if (id == "Crop") return state.cropperState().has_value();
  // 6500 and 0 are the neutral pair; moving either one is enough.
  if (id == "Temperature") return state.whiteBalance() != 6500 || state.tint() != 0;
  if (id == "hsl")
    return std::any_of(videoHSLFields().begin(), videoHSLFields().end(),
                       [&](const VideoHSLField& f) { return (state.*f.live)() != f.neutral; });
  if (id == "colortone") return state.colorToneID() != 0;
  for (const NeutralValue& n : kNeutralValues)
    if (id == n.id) return (state.*n.value)() != n.neutral;
  return false;
}

// Only the chosen id counts here, with 0 meaning none. A texture stays active even when its
// intensity is turned all the way down.
bool isTextureCategoryActive(const VideoEditState& state, const LTool& category) {
  if (!category.id) return false;
  const std::string_view id = *category.id;
  if (id == "Edges") return state.frameID() != 0;
  if (id == "Archive") return state.archiveID() != 0;
  if (id == "Distortion") return state.distortionID() != 0;
  if (id == "Display") return state.displayID() != 0;
  return false;
}

// Gives nothing for a missing id and for a tool without a badge, so the caller needs no check of
// its own.
std::optional<std::string> videoToolBadgeImageName(const std::optional<std::string>& toolId) {
  if (!toolId) return std::nullopt;
  const auto badge = newToolBadge(EditMedia::video, *toolId);
  if (!badge) return std::nullopt;
  return toolBadgeImageName(*badge);
}

// Every branch copies the live values first and opens its panel last. Whatever reacts to the panel
// opening then finds start values from this selection and not from an earlier one.
void selectVideoTool(VideoEditState& state, VideoEditorScreenState& screen, const LTool& tool) {
  if (!tool.id) return;
  const std::string id = *tool.id;
  // Set before any branch can return, so a tool shows as selected even when its panel cannot open,
  // as with Trim before the duration is known.
  state.selectedToolId = id;
  selectEntry(screen, id);

  if (id == "Trim") {
    if (!(state.videoDurationSeconds() > 0)) return;
    state.trimStartStartValue = state.trimStart();
    state.trimEndStartValue = state.trimEnd();
    state.isTrimOverlayVisible = true;
  } else if (id == "Crop") {
    openCropper(state, screen);
  } else if (id == "Grain") {
    state.grainAmountStartValue = state.grainAmount();
    state.grainSizeStartValue = state.grainSize();
    state.grainColorStartValue = state.grainColor();
    state.isGrainOverlayVisible = true;
  } else if (id == "cromatic") {
    // With the effect at zero the choice goes back to id 1, whatever was picked before. This has
    // to come before the start values are copied, so that the start id is 1 too.
    if (state.chromatic() == 0) {
      state.chromaticID = 1;
      state.currentChromaticID = 1;
    }
    state.chromaticStartValue = state.chromatic();
    state.chromaticIDStartValue = state.chromaticID();
    state.isChromaticOverlayVisible = true;
  } else if (id == "colortone") {
    state.colorToneIDStartValue = state.colorToneID();
    // With a tone chosen, its present intensity is the starting point. With none, an intensity
    // left over from before, say 0.3, is replaced by full strength in both the live and the start
    // value, so a tone picked next begins at 1.
    if (state.colorToneID() != 0) {
      state.colorToneIntensityStartValue = state.colorToneIntensity();
    } else {
      state.colorToneIntensity = 1.0f;
      state.colorToneIntensityStartValue = 1.0f;
    }
    state.activeSliderToolId = id;
  } else if (id == "Temperature") {
    state.whiteBalanceStartValue = state.whiteBalance();
    state.tintStartValue = state.tint();
    state.activeSliderToolId = id;
  } else if (id == "Smear") {
    state.smearRadiusStartValue = state.smearRadius();
    state.smearIntensityStartValue = state.smearIntensity();
    state.activeSliderToolId = id;
  } else if (id == "Halation") {
    state.halationSpreadStartValue = state.halationSpread();
    state.halationAmountStartValue = state.halationAmount();
    state.activeSliderToolId = id;
  } else if (id == "hsl") {
    // The state copies all its HSL start values itself, as there are too many fields to list here.
    state.captureHSLStartValues();
    state.activeSliderToolId = id;
  } else {
    // The remaining tools have one value each: with brightness at 0.2, its start value becomes 0.2
    // and the slider opens. An id that is not in the table ends the loop with the tool selected
    // and no slider changed.
    for (const SingleTool& t : kSingleTools) {
      if (id != t.id) continue;
      state.*t.start = (state.*t.live)();
      state.activeSliderToolId = id;
      return;
    }
  }
}

// Follows the same order as selectVideoTool, but each category opens an overlay of its own and the
// active slider id is left alone. An unknown category is only marked as selected.
void selectTextureCategory(VideoEditState& state, VideoEditorScreenState& screen,
                           const LTool& category) {
  if (!category.id) return;
  const std::string id = *category.id;
  state.selectedTextureCategoryId = id;
  selectEntry(screen, id);
  if (id == "Edges") {
    state.edgeInsetStartValue = state.edgeInset();
    state.frameIDStartValue = state.frameID();
    state.isEdgesOverlayVisible = true;
  } else if (id == "Archive") {
    state.archiveIntensityStartValue = state.archiveIntensity();
    state.archiveIDStartValue = state.archiveID();
    state.isArchiveOverlayVisible = true;
  } else if (id == "Distortion") {
    state.distortionIntensityStartValue = state.distortionIntensity();
    state.distortionIDStartValue = state.distortionID();
    state.isDistortionOverlayVisible = true;
  } else if (id == "Display") {
    state.displayIntensityStartValue = state.displayIntensity();
    state.displayIDStartValue = state.displayID();
    state.isDisplayOverlayVisible = true;
  }
}

// Works out where the strip should scroll, or nothing when it should stay put. Only the id of the
// target is returned; the scrolling is left to the caller.
std::optional<StripScroll> stripScroll(StripEvent event, bool stripTabActive,
                                       const VideoToolList& list,
                                       const std::optional<std::string>& id) {
  constexpr double kReselectScroll = 0.25, kFocusScroll = 0.3;
  // Empty for an empty list and also when the first tool has no id, so one check below covers
  // both.
  const auto first = list.empty() ? std::optional<std::string>() : list.front()->id;
  // An id from another tab, or none at all, is not in the list, and scrolling to it would have no
  // target.
  const auto listed = [&](const std::optional<std::string>& wanted) {
    return wanted && std::any_of(list.begin(), list.end(),
                                 [&](const auto& t) { return t->id == wanted; });
  };
  switch (event) {
    case StripEvent::tabChanged:
      // The only case that does not ask whether the strip's tab is active; it needs just a first
      // entry to go to.
      if (!first) return std::nullopt;
      return StripScroll{*first, true, std::nullopt};
    case StripEvent::tabReselected:
      if (!stripTabActive || !first) return std::nullopt;
      return StripScroll{*first, false, kReselectScroll};
    // This case and the next accept the same ids. They differ in the last field, which is left
    // empty for a plain selection and is 0.3 when focus is asked for.
    case StripEvent::selectionChanged:
      if (!stripTabActive || !listed(id)) return std::nullopt;
      return StripScroll{*id, false, std::nullopt};
    case StripEvent::focusRequested:
      if (!stripTabActive || !listed(id)) return std::nullopt;
      return StripScroll{*id, false, kFocusScroll};
  }
  // Reached only for a value outside the named events, as each case above returns. Leaving out a
  // default lets the compiler warn when a new event is added without a case.
  return std::nullopt;
}

}  // namespace mirvok
