/*
 * Turns the open-panel flags of the edit state into views: each run of the body collects one view
 * per open panel and returns them as a group. Slider tools go through a lookup by tool id, which
 * picks the layout and the fields to bind. Panels edit the shared state directly through bindings,
 * while their close and done callbacks pass the panel's own key to closeVideoPanel or
 * finishVideoPanel.
 */
#include "editor/video/VideoToolPanelView.h"

#include "editor/photo/presets/EdgesOverlayView.h"
#include "editor/video/ChromaticOverlayView.h"
#include "editor/video/ColorToneOverlayView.h"
#include "editor/video/GrainOverlayView.h"
#include "editor/video/HSLOverlayView.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/VideoPanelRules.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

using namespace sui;

using OpenDetails = std::function<void(const std::string&)>;

// The closure holds a shared pointer, so the state lives at least as long as a view that can still
// call it.
std::function<void()> closing(const std::shared_ptr<VideoEditState>& state, VideoPanel panel) {
  return [state, panel] { closeVideoPanel(*state, panel); };
}

// Kept apart from closing so that every panel gets two distinct ways out, both tied to the same
// key.
std::function<void()> finishing(const std::shared_ptr<VideoEditState>& state, VideoPanel panel) {
  return [state, panel] { finishVideoPanel(*state, panel); };
}

// The help link only where the tool has a page.
OpenDetails detailsFor(const std::optional<std::string>& slug, const OpenDetails& open) {
  // Without a slug the result is an empty function, which tests as false and must not be called.
  return slug ? open : OpenDetails();
}

// The name gives a panel an identity that doesn't depend on its index in the group, which shifts
// as panels before it open or close.
AnyView slot(AnyView panel, const char* name) {
  return panel.transition(Transition::identity()).id(name);
}

}  // namespace

// An id without a description yields an empty view, so callers need not check it first.
AnyView videoToolPanel(const std::shared_ptr<VideoEditState>& state, const std::string& toolId,
                       const OpenDetails& onOpenToolDetails) {
  const auto panel = videoToolPanelDescription(toolId);
  if (!panel) return EmptyView();
  // All kinds share the one slider key, whichever tool is shown.
  const auto onClose = closing(state, VideoPanel::slider);
  const auto onDone = finishing(state, VideoPanel::slider);
  const OpenDetails open = detailsFor(panel->detailsSlug, onOpenToolDetails);
  switch (panel->kind) {
    case VideoToolPanelKind::oneSlider: {
      const VideoToolSlider& s = panel->sliders.at(0);
      return ToolSliderOverlayView{bind(state, s.value), panel->title, s.config, onClose, onDone,
                                   panel->detailsSlug, open};
    }
    case VideoToolPanelKind::twoSliders: {
      // The order in the description decides which slider comes first; at() throws if it lists
      // fewer than two.
      const VideoToolSlider& a = panel->sliders.at(0);
      const VideoToolSlider& b = panel->sliders.at(1);
      return ToolTwoSliderOverlayView{bind(state, a.value), bind(state, b.value), panel->title,
                                      a.config, b.config, onClose, onDone, panel->detailsSlug,
                                      open};
    }
    // Takes the whole state instead of single bindings, and gets no help link.
    case VideoToolPanelKind::hsl:
      return HSLOverlayView{state, onClose, onDone};
    case VideoToolPanelKind::colorTone:
      return ColorToneOverlayView{bind(state, &VideoEditState::colorToneID),
                                  bind(state, &VideoEditState::colorToneIntensity),
                                  onClose,
                                  onDone,
                                  panel->detailsSlug,
                                  open};
  }
  // Each case above returns, so this is reached only by a kind outside the listed ones.
  return EmptyView();
}

AnyView VideoToolPanelView::body(Context& ctx) const {
  ctx.observe(state);
  // The trim panel shows the time; while it is closed, the time's ticks leave this alone.
  ctx.observe(state->isTrimOverlayVisible() ? state : decltype(state)(),
              &VideoEditState::playbackTime);
  using S = VideoEditState;
  // The flags are tested one by one with no else, so several open panels would all be added, in
  // this order.
  std::vector<AnyView> panels;
  if (state->isGrainOverlayVisible())
    panels.push_back(slot(GrainOverlayView{
        bind(state, &S::grainAmount), bind(state, &S::grainSize), bind(state, &S::grainColor),
        closing(state, VideoPanel::grain), finishing(state, VideoPanel::grain), "Grain",
        onOpenToolDetails}, "grain"));
  if (state->isChromaticOverlayVisible())
    panels.push_back(slot(ChromaticOverlayView{
        bind(state, &S::chromatic), bind(state, &S::chromaticID),
        closing(state, VideoPanel::chromatic), finishing(state, VideoPanel::chromatic),
        "cromatic", onOpenToolDetails}, "chromatic"));
  // The view is built from the active id, but the slot name stays "slider" when the tool changes.
  if (const auto& id = state->activeSliderToolId())
    panels.push_back(slot(videoToolPanel(state, *id, onOpenToolDetails), "slider"));
  // trimPanel is a callback that may be empty; then nothing is added even while the trim flag is
  // set.
  if (state->isTrimOverlayVisible() && trimPanel) panels.push_back(slot(trimPanel(), "trim"));
  // Built on each run of the body, so the flags are current. The four pickers share one view and
  // differ only in category, key and slot name.
  const struct {
    bool open;
    FrameOverlayCategory category;
    VideoPanel panel;
    const char* name;
  } textures[] = {
      {state->isEdgesOverlayVisible(), FrameOverlayCategory::frames, VideoPanel::edges, "edges"},
      {state->isArchiveOverlayVisible(), FrameOverlayCategory::archive, VideoPanel::archive,
       "archive"},
      {state->isDistortionOverlayVisible(), FrameOverlayCategory::distortion,
       VideoPanel::distortion, "distortion"},
      {state->isDisplayOverlayVisible(), FrameOverlayCategory::display, VideoPanel::display,
       "display"},
  };
  for (const auto& t : textures)
    if (t.open)
      panels.push_back(slot(makeEdgesOverlayView(t.category, state, closing(state, t.panel),
                                                 finishing(state, t.panel)),
                            t.name));
  return Group(std::move(panels));
}

}  // namespace mirvok
