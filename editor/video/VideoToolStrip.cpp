/*
 * Builds the two horizontally scrolling cell rows of the bottom area, one for tools and effects
 * and one for texture categories. Both bodies hand their list, rules and identifier prefix to one
 * shared builder, which makes a button for each tool and watches four values. When one changes,
 * stripScroll picks the target, if there is one, and `scroll` carries it out. The watched values
 * are compared from one body pass to the next, so both views have to observe the state and the
 * screen state.
 */
#include "editor/video/VideoToolStrip.h"

#include "editor/video/ToolCellView.h"
#include "editor/video/VideoEditorScreenState.h"
#include "editor/video/VideoToolLists.h"
#include "ui/NoTapEffectButtonStyle.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kCellSpacing = 4;
// Used at the top and at both ends of the row; the bottom has no inset.
constexpr double kRowInset = 8;

using IsActive = bool (*)(const VideoEditState&, const LTool&);
using Select = void (*)(VideoEditState&, VideoEditorScreenState&, const LTool&);

// Without a target the strip stays where it is. The target goes to the leading edge or, with the
// default point, to the centre. Without a duration the jump runs in a transaction that carries no
// animation.
void scroll(const ScrollViewProxy& proxy, const std::optional<StripScroll>& to) {
  if (!to) return;
  const UnitPoint anchor = to->toLeadingEdge ? UnitPoint::leading() : UnitPoint{};
  if (to->animation)
    withAnimation(Animation::easeInOut(*to->animation), [&] { proxy.scrollTo(to->id, anchor); });
  else
    withTransaction(Transaction{std::nullopt, true}, [&] { proxy.scrollTo(to->id, anchor); });
}

// The row of one list with its four scroll reactions. `listFor` gives the list for a tab and
// `isShown` whether the row's tab is the active one.
AnyView strip(const std::shared_ptr<VideoEditState>& state,
              const std::shared_ptr<VideoEditorScreenState>& screen, const VideoToolList& list,
              IsActive isActive, Select select, const char* prefix,
              VideoToolList (*listFor)(VideoEditTab), bool (*isShown)(VideoEditTab),
              std::optional<std::string> selection) {
  const VideoEditTab tab = state->activeTab();
  // Capturing by value copies the list behind the reference; the callers pass temporaries that are
  // gone once their body returns.
  return ScrollViewReader([=](const ScrollViewProxy& proxy) {
    std::vector<AnyView> cells;
    for (const auto& tool : list) {
      const std::string id = tool->id.value_or("");
      AnyView cell = AnyView(ToolCellView{tool, isActive(*state, *tool),
                                          videoToolBadgeImageName(tool->id)});
      // The button keeps its own copy of the tool for later taps. The plain id is what scrollTo
      // looks for, while the identifier adds the prefix, as in videoTool.Grain.
      cells.push_back(buttonStyle(Button(cell, [state, screen, tool, select] {
                                    select(*state, *screen, *tool);
                                  }),
                                  NoTapEffectButtonStyle::make())
                          .id(id)
                          .accessibilityIdentifier(std::string(prefix) + id));
    }
    ScrollOptions horizontal;
    horizontal.axis = Axis::horizontal;
    horizontal.showsIndicators = false;
    AnyView row = HStack(VerticalAlignment::top, kCellSpacing, std::move(cells))
                      .padding(EdgeInsets{kRowInset, kRowInset, 0, kRowInset});
    return ScrollView(row, horizontal)
        .onChange<VideoEditTab>(tab,
                                [proxy, listFor](const VideoEditTab&, const VideoEditTab& now) {
                                  // The list is taken for the new tab, since the tools and the
                                  // effects share a strip. Passing true makes the reaction
                                  // independent of whether this row is the one shown.
                                  scroll(proxy, stripScroll(StripEvent::tabChanged, true,
                                                            listFor(now), std::nullopt));
                                })
        .onChange<int64_t>(screen->tabReselectToken(),
                           [proxy, state, listFor, isShown](const int64_t&, const int64_t&) {
                             // The tab is read when the event comes, so both the list and the
                             // shown test go by the state of that moment.
                             const VideoEditTab t = state->activeTab();
                             scroll(proxy, stripScroll(StripEvent::tabReselected, isShown(t),
                                                       listFor(t), std::nullopt));
                           })
        .onChange<std::optional<std::string>>(
            selection,
            [proxy, state, listFor, isShown](const std::optional<std::string>&,
                                             const std::optional<std::string>& now) {
              const VideoEditTab t = state->activeTab();
              scroll(proxy,
                     stripScroll(StripEvent::selectionChanged, isShown(t), listFor(t), now));
            })
        .onChange<int64_t>(screen->focusToolToken(),
                           [proxy, state, screen, listFor, isShown](const int64_t&,
                                                                    const int64_t&) {
                             const VideoEditTab t = state->activeTab();
                             // The watched token only says that a request was made; the wanted id
                             // is read here and so has to be set before the token changes.
                             scroll(proxy, stripScroll(StripEvent::focusRequested, isShown(t),
                                                       listFor(t), screen->focusToolId()));
                           });
  });
}

// One row serves both tabs, and currentToolList decides which of the two lists it holds.
bool toolTabShown(VideoEditTab t) { return t == VideoEditTab::tools || t == VideoEditTab::effects; }
bool textureTabShown(VideoEditTab t) { return t == VideoEditTab::textures; }
// The tab is ignored, as there is one texture list; the parameter is there to fit the `listFor`
// pointer type.
VideoToolList texturesFor(VideoEditTab) { return textureCategoryList(); }

}  // namespace

AnyView VideoToolStripView::body(Context& ctx) const {
  // The state supplies the tab, the selection and the cells' active marks, the screen state the
  // reselect and focus tokens; a change in either has to run the body again.
  ctx.observe(state);
  ctx.observe(screen);
  return strip(state, screen, currentToolList(state->activeTab()), isVideoToolActive,
               selectVideoTool, "videoTool.", currentToolList, toolTabShown,
               state->selectedToolId());
}

AnyView VideoTextureStripView::body(Context& ctx) const {
  ctx.observe(state);
  ctx.observe(screen);
  // Selection is tracked apart from the tools' own, so choosing a texture category does not scroll
  // the tool strip.
  return strip(state, screen, textureCategoryList(), isTextureCategoryActive,
               selectTextureCategory, "videoTexture.", texturesFor, textureTabShown,
               state->selectedTextureCategoryId());
}

}  // namespace mirvok
