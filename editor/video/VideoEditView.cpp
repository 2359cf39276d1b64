/*
 * Builds the video editor screen as a declarative view tree: a header, the preview with its
 * playback controls, and a bottom area with tabs, pages and panels. VideoEditView::body observes
 * the shared state objects and makes a short-lived Screen whose methods build the parts. Taps and
 * bindings write back to those objects, and the tree is rebuilt from the new values. What must
 * outlast a rebuild, such as scroll proxies and observer tokens, is kept in a ScreenBox. The
 * section shortcuts and the look strip reach each other through the active section index and a
 * scroll notification.
 */
#include "editor/video/VideoEditView.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "Model/UserDefaultsFlags.h"
#include "editor/photo/presets/VideoStackEdits.h"
#include "editor/video/ToolSliderOverlayView.h"
#include "editor/video/TrimOverlayView.h"
#include "editor/video/VideoEditsHosting.h"
#include "editor/video/VideoPanelRules.h"
#include "editor/video/VideoToolPanelView.h"
#include "editor/video/VideoToolStrip.h"
#include "platform/av/Player.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/swiftui/Task.h"
#include "ui/HorizontalScrollEdgeFadeModifier.h"
#include "ui/KitRepresentables.h"
#include "ui/NoTapEffectButtonStyle.h"
#include "video/VideoFilterThumbnailCache.h"
#include "video/VideoPlayerViews.h"

namespace mirvok {
namespace {

using namespace sui;
namespace R = VideoEditScreenRules;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr const char* kLookSpace = "filterScroll";
constexpr UnitPoint kCentre{0.5, 0.5};
constexpr VideoEditTab kTabs[] = {VideoEditTab::edits, VideoEditTab::filters, VideoEditTab::tools,
                                  VideoEditTab::effects, VideoEditTab::textures};

// The fallback keeps the screen readable when the named colour cannot be found.
ui::Color asset(std::string_view name, ui::Color fallback) {
  return ui::Color::named(name).value_or(fallback);
}
ui::Color backgroundColor() { return asset("ColorBackground", ui::Color::white(1)); }
ui::Color textColor() { return asset("ColorText", ui::Color::black()); }
ui::Color mutedColor() { return asset("ColorMuted", ui::Color(0.5, 0.5, 0.5, 1)); }
ui::Color neonColor() { return asset("ColorNEON", ui::Color(1, 0.8, 0, 1)); }
ui::Color white(double alpha = 1) { return ui::Color(1, 1, 1, alpha); }
ui::Color black(double alpha = 1) { return ui::Color(0, 0, 0, alpha); }

std::string upper(std::string s) {
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which
  // bytes of non-ASCII text would be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// The title doubles as the scroll id and as the tail of the accessibility identifier, so rewording
// a tab title changes those as well.
std::string tabId(VideoEditTab tab) { return R::tabTitle(tab); }

AnyView noTapEffect(AnyView view) { return buttonStyle(view, NoTapEffectButtonStyle::make()); }

AnyView placeholder(const std::string& id, const std::string& text) {
  return AnyView(Text(text).font(customFont("Geist-Regular", 10)).foregroundColor(mutedColor()))
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
      .accessibilityIdentifier(id);
}

struct NavBarWidthKey {
  using Value = double;
  static Value defaultValue() { return 0; }
  // Merging keeps the widest report, and the default of 0 means "not measured yet".
  static void reduce(Value& value, const Value& next) { value = std::max(value, next); }
};

// The view's own state that changes without a redraw: the shortcut row's centring, the look
// strip's scroll proxy and its notification observers.
struct ScreenBox {
  // The latest pending centring, kept so that the next one can cancel it.
  std::optional<Task> shortcutCenterTask;
  // Off until 0.3 s after the shortcut bar appears, so the first placement jumps instead of
  // gliding.
  bool shortcutAnimationsEnabled = false;
  // Set again whenever the scroll readers build their content. Both are empty before that, so
  // users test them first.
  std::optional<ScrollViewProxy> shortcutProxy, lookProxy;
  // Registered when the look strip appears and removed when it disappears.
  fnd::ObserverToken scrollToSection, centerSelected;
};

// Made anew in every body call. The State members are handles to storage kept elsewhere, so a copy
// captured by a callback still writes to the same slot.
struct Screen {
  const VideoEditView& v;
  VideoEditState& s;
  State<bool> isCurrentFavorite;
  State<double> navBarWidth;
  State<bool> didSetInitialTab;
  State<VideoEditTab> displayedTab;
  std::shared_ptr<ScreenBox> box;

  bool anyPanel() const { return isAnyPanelVisible(s); }
  double tabPageHeight() const {
    // Uses the displayed tab, not the active one, so the height changes together with the page
    // that is actually shown.
    return videoTabPageHeight(v.useNewEditsTab, displayedTab(), v.bottomSafeAreaInset);
  }

  // Header.
  AnyView header() const {
    // While a panel is open the buttons turn transparent but keep their place, so the header does
    // not change size. Hit testing goes off too, so that an unseen CLOSE or SAVE cannot be tapped.
    const bool hidden = anyPanel();
    const double width = navBarWidth();
    AnyView buttons =
        HStack({AnyView(ZButtonLinkView{"CLOSE", v.onClose})
                    .accessibilityIdentifier("videoEdit.close")
                    .onExitCommand(v.onClose),
                Spacer(),
                AnyView(ZButtonLinkView{"SAVE", v.onSave}).accessibilityIdentifier("videoEdit.save")})
            .padding(edges::horizontal, R::headerPadding(width))
            .opacity(hidden ? 0 : 1)
            .allowsHitTesting(!hidden);
    // The measured width feeds back into the header's own height and padding. The first pass runs
    // with 0 and gets the compact 60 and 20; a measured width of 600 or more then gives 80 and 40.
    auto width_ = navBarWidth;
    return ZStack({Color(backgroundColor()), buttons,
                   AnyView(Image::named("mirvok-nav-video-beta").resizable())
                       .aspectRatio(std::nullopt, ContentMode::fit)
                       .frame(80, 40)})
        .frame(std::nullopt, R::headerHeight(width))
        .background(GeometryReader([](const GeometryProxy& p) {
          return AnyView(Color(ui::Color::clear())).preference<NavBarWidthKey>(p.size().width);
        }))
        .onPreferenceChange<NavBarWidthKey>([width_](const double& w) {
          // Writing an unchanged width would ask for another pass for nothing, and the measuring
          // could keep itself going.
          if (w != width_()) width_.set(w);
        })
        .accessibilityIdentifier("videoEdit.header");
  }

  // Preview.
  AnyView previewArea() const {
    const auto player = v.screen->player();
    // The clear layer reports the size of the area even while there is no player, so previewArea
    // works before a video is loaded.
    std::vector<AnyView> layers = {
        Color(backgroundColor()),
        GeometryReader([](const GeometryProxy& p) {
          return AnyView(Color(ui::Color::clear())).preference<PreviewAreaSizeKey>(p.size());
        })};
    // The video layer and the controls exist only with a player; the animation below is keyed on
    // its presence, so the layer fades in once when the player arrives.
    if (player) {
      auto layer = std::make_shared<VideoPlayerLayerView>();
      layer->player = player;
      layer->onLongPressBegan = v.onLongPressBegan;
      layer->onLongPressEnded = v.onLongPressEnded;
      layer->onPreviewTap = v.onPreviewTap;
      layers.push_back(Representable(layer)
                           .transition(Transition::opacity())
                           .accessibilityIdentifier("videoEdit.preview"));
      layers.push_back(VStack({Spacer(), controlsRow()}));
    }
    auto screen = v.screen;
    return ZStack(std::move(layers))
        .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
        .animation(Animation::easeIn(0.25), player != nullptr)
        .onPreferenceChange<PreviewAreaSizeKey>([screen](const cg::Size& size) {
          // Compared first so that an unchanged size does not publish and trigger another redraw.
          if (!(size == screen->previewAreaSize())) screen->previewAreaSize = size;
        });
  }

  AnyView controlsRow() const {
    // Hidden controls keep their space in the row, so the pill beside them does not move when they
    // fade.
    const bool visible = v.screen->areControlsVisible();
    std::vector<AnyView> row = {
        AnyView(VideoPlayerControlsView{v.state, v.screen, v.onSeek, v.onControlsInteraction})
            .frame(FlexibleFrame{.maxWidth = kInfinity})
            .opacity(visible ? 1 : 0)
            .allowsHitTesting(visible)
            .animation(Animation::easeInOut(0.3), visible)};
    // The pill needs at least one applied edit and no open panel.
    if (!anyPanel() && !makeVideoStackEdits(s, s.collections()).empty())
      row.push_back(VideoStackPillView{v.state, v.onStack});
    return HStack(VerticalAlignment::center, 12, std::move(row))
        .padding(edges::horizontal, 20)
        .padding(edges::bottom, 16);
  }

  // Bottom area.
  AnyView bottomArea() const {
    // The height comes from the open panel or the tab page, and the content is aligned to the
    // bottom edge. The animation is keyed on the panel height, so other height changes, such as
    // switching tabs, do not start it.
    return ZStack(Alignment::bottom(), {panelStack()})
        .frame(std::nullopt, videoBottomAreaHeight(s, tabPageHeight()))
        .animation(Animation::easeOut(0.1), videoPanelHeight(s))
        .background(Color(backgroundColor()))
        .accessibilityIdentifier("videoEdit.bottomArea");
  }

  AnyView panelStack() const {
    // The tab bar and pages stay in the tree beneath the panels, so closing a panel reveals them
    // with their scroll positions kept.
    std::vector<AnyView> entries = {
        VStack(HorizontalAlignment::center, 0,
               {tabBar().frame(std::nullopt, kVideoTabBarHeight),
                tabPages().frame(std::nullopt, tabPageHeight(), Alignment::top())})};
    if (s.isIntensityViewVisible()) entries.push_back(intensityPanel());
    // The copy lets the tool panel ask for the trim panel later, when it needs it, instead of
    // having it built here each time.
    auto self = *this;
    entries.push_back(VideoToolPanelView{v.state, v.onOpenToolDetails, [self] { return self.trimPanel(); }});
    return ZStack(Alignment::bottom(), std::move(entries));
  }

  AnyView trimPanel() const {
    auto state = v.state;
    // The bindings write straight to the shared state, so moving a handle changes the trim range
    // at once and not just when the panel is finished.
    return TrimOverlayView{bind(v.state, &VideoEditState::trimStart),
                           bind(v.state, &VideoEditState::trimEnd),
                           bind(v.screen, &VideoEditorScreenState::isTrimHandleDragging),
                           s.videoDurationSeconds(),
                           s.playbackTime(),
                           s.videoFrameRate(),
                           v.screen->trimThumbnails(),
                           [state] { closeVideoPanel(*state, VideoPanel::trim); },
                           [state] { finishVideoPanel(*state, VideoPanel::trim); }};
  }

  AnyView intensityPanel() const {
    auto fav = isCurrentFavorite;
    auto state = v.state;
    auto store = v.favorites;
    // The heart reads the local flag, not the store. The flag is loaded when a second tap on a
    // look opens the panel, and each toggle sets it before favoriteChanged updates the store and
    // the sections.
    Binding<bool> favorite([fav] { return fav(); },
                           [fav, state, store](bool on) {
                             fav.set(on);
                             R::favoriteChanged(*state, on, store);
                           });
    return AnyView(IntensityOverlayView{v.state,
                                        R::selectedFilterLongName(s), favorite,
                                        [state] { closeVideoPanel(*state, VideoPanel::intensity); },
                                        [state] { finishVideoPanel(*state, VideoPanel::intensity); }})
        .frame(std::nullopt, R::kIntensityPanelHeight)
        .accessibilityIdentifier("videoEdit.intensity");
  }

  // Tab bar.
  AnyView tabBar() const {
    std::vector<AnyView> items;
    for (VideoEditTab tab : kTabs)
      items.push_back((tab == VideoEditTab::edits ? editsTabItem() : tabItem(tab)).id(tabId(tab)));
    // Taken by value into the reader's closures; the next rebuild hands them the new tab.
    const VideoEditTab active = s.activeTab();
    AnyView row = HStack(VerticalAlignment::center, 0, std::move(items))
                      .background(ScrollEdgeFadeContentFrameReporter());
    return ScrollViewReader([row, active](const ScrollViewProxy& proxy) {
      AnyView scroll = ScrollView(row, {.axis = Axis::horizontal, .showsIndicators = false});
      // Centred again once laid out at a new width: a centring during the first passes is
      // measured against a narrower strip.
      return AnyView(HorizontalScrollEdgeFadeModifier{scroll, 56})
          .background(GeometryReader([proxy, active](const GeometryProxy& p) {
            return AnyView(Color(ui::Color::clear()))
                .onChange<double>(p.size().width, [proxy, active](const double&, const double&) {
                  // Not animated, because this corrects the position after a width change. The
                  // animated scroll further down is for a change of tab.
                  proxy.scrollTo(tabId(active), kCentre);
                });
          }))
          .onChange<VideoEditTab>(active, [proxy](const VideoEditTab&, const VideoEditTab& now) {
            withAnimation(Animation::easeInOut(0.25),
                          [&] { proxy.scrollTo(tabId(now), kCentre); });
          });
    });
  }

  std::function<void()> tapAction(VideoEditTab tab) const {
    // The action holds the shared pointers instead of this, since a tap can come long after this
    // Screen is gone.
    auto state = v.state;
    auto screen = v.screen;
    return [state, screen, tab] { R::tabTapped(*state, *screen, tab); };
  }

  AnyView tabItem(VideoEditTab tab) const {
    const bool selected = s.activeTab() == tab;
    const ui::Color border =
        selected ? asset("ColorBorder", ui::Color::black()) : textColor();
    // The box is 24 high inside a 60 high item. The border takes no touches, as it lies on top of
    // the button and would otherwise catch the taps meant for it.
    return AnyView(ZButtonMenuBoxView{R::tabTitle(tab), selected, tapAction(tab)})
        .fixedSize(true, false)
        .frame(std::nullopt, 24)
        .overlay(Rectangle().strokeBorder(border, 1).allowsHitTesting(false))
        .padding(edges::horizontal, 10)
        .frame(std::nullopt, 60)
        .accessibilityIdentifier("videoEdit.tab." + tabId(tab));
  }

  AnyView editsTabItem() const {
    // The icon form belongs to the older edits tab; with the new one the tab looks like its
    // neighbours.
    if (v.useNewEditsTab) return tabItem(VideoEditTab::edits);
    const bool selected = s.activeTab() == VideoEditTab::edits;
    return noTapEffect(Button(AnyView(Image::named(selected ? "menu-preset-tint" : "menu-preset"))
                                  .frame(std::nullopt, 24),
                              tapAction(VideoEditTab::edits)))
        .padding(edges::horizontal, 10)
        .frame(std::nullopt, 60)
        .accessibilityIdentifier("videoEdit.tab.EDITS");
  }

  // Pages: all built, only the shown one visible and touchable.
  AnyView tabPages() const {
    // Follows displayedTab, which activeTabChanged sets with animations off, so pages swap at once
    // even when the tab change itself is animated.
    const VideoEditTab shown = displayedTab();
    auto page = [](AnyView view, bool visible) {
      return view.opacity(visible ? 1 : 0).allowsHitTesting(visible);
    };
    // One strip serves both tools and effects, so moving between those two tabs leaves the same
    // page visible.
    AnyView tools = VideoToolStripView{v.state, v.screen};
    AnyView textures = VideoTextureStripView{v.state, v.screen};
    return ZStack(
        Alignment::top(),
        {page(filtersPage(), shown == VideoEditTab::filters)
             .accessibilityIdentifier("videoEdit.page.filters"),
         page(editsPage(), shown == VideoEditTab::edits).accessibilityIdentifier("videoEdit.page.edits"),
         page(tools.frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
                  .frame(std::nullopt, VideoToolStripView::kHeight),
              shown == VideoEditTab::tools || shown == VideoEditTab::effects)
             .accessibilityIdentifier("videoEdit.page.tools"),
         page(textures.frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
                  .frame(std::nullopt, VideoToolStripView::kHeight),
              shown == VideoEditTab::textures)
             .accessibilityIdentifier("videoEdit.page.textures")});
  }

  AnyView editsPage() const {
    const double height = v.useNewEditsTab ? (v.bottomSafeAreaInset > 0 ? 178 : 180)
                                           : VideoToolStripView::kHeight;
    // With the new tab enabled the host supplies the page, and the older list is not tried even
    // when there is no host. With it disabled, the list is used if it returns a panel. Either way
    // a miss ends at the placeholder, at the same height.
    if (v.useNewEditsTab && v.editsHost) return v.editsHost->editsTab().frame(std::nullopt, height);
    if (!v.useNewEditsTab)
      if (auto panel = VideoEditsHosting::editsPanel(v.state, v.screen, v.presetThumbnails))
        return panel->frame(std::nullopt, height);
    // Without the tab's host or the older list installed, the page says so.
    return placeholder("videoEdit.page.editsPlaceholder", "EDITS").frame(std::nullopt, height);
  }

  AnyView filtersPage() const {
    return VStack(HorizontalAlignment::center, 0,
                  {sectionShortcutBar().frame(std::nullopt, 30), lookStrip().frame(std::nullopt, 90)});
  }

  // Section shortcuts.
  AnyView sectionShortcutBar() const {
    const auto sections = s.collections();
    const int64_t active = s.activeSectionIndex();
    std::vector<AnyView> buttons;
    auto state = v.state;
    // Section 0 holds the entry that removes the look and has no heading, so shortcuts start at 1.
    // The index is also the scroll id, so it must count sections and not buttons.
    for (size_t i = 1; i < sections.size(); ++i) {
      const int64_t index = int64_t(i);
      AnyView label = Text(upper(sections[i].section))
                          .font(customFont("Geist-Regular", 10))
                          .foregroundColor(index == active ? textColor() : mutedColor())
                          .lineLimit(1)
                          .fixedSize()
                          .padding(edges::horizontal, 10)
                          .frame(std::nullopt, 30)
                          .offset(0, -3);
      buttons.push_back(noTapEffect(Button(label, [state, index] {
                                      // Setting the index highlights and centres the shortcut at
                                      // once; the notification then makes the look strip scroll to
                                      // that section's first cell. The index travels as int64_t, a
                                      // type requestedSection accepts.
                                      state->activeSectionIndex = index;
                                      fnd::NotificationCenter::defaultCenter().post(
                                          VideoEditView::kScrollToSection, nullptr,
                                          {{"section", index}});
                                    }))
                            .id(std::to_string(index))
                            .accessibilityIdentifier("videoEdit.shortcut." + std::to_string(index)));
    }
    AnyView row = HStack(VerticalAlignment::center, 0, std::move(buttons))
                      .padding(edges::horizontal, 20)
                      .background(ScrollEdgeFadeContentFrameReporter());
    auto b = box;
    return ScrollViewReader([row, b, state, active](const ScrollViewProxy& proxy) {
      // Kept for centring that runs later from the main queue, outside this closure.
      b->shortcutProxy = proxy;
      AnyView scroll = ScrollView(row, {.axis = Axis::horizontal, .showsIndicators = false});
      return AnyView(HorizontalScrollEdgeFadeModifier{scroll, 56})
          .onChange<int64_t>(active,
                             [b](const int64_t&, const int64_t& now) { centerSectionShortcut(b, now); })
          .onAppear([b, state] {
            // Index 0 has no shortcut to centre on. The scroll waits for the next main queue turn
            // so that the row can be laid out first.
            if (const int64_t index = state->activeSectionIndex(); index > 0) {
              fnd::DispatchQueue::main()->async([b, index] {
                if (b->shortcutProxy) b->shortcutProxy->scrollTo(std::to_string(index), kCentre);
              });
            }
            fnd::DispatchQueue::main()->asyncAfter(0.3, [b] { b->shortcutAnimationsEnabled = true; });
          })
          .accessibilityIdentifier("videoEdit.shortcuts");
    });
  }

  // Centres the shortcut for the active section, replacing a request that has not run yet. Once
  // animations are on, it waits 0.15 s: swiping the looks quickly through sections 2, 3 and 4
  // cancels the first two and glides once, to 4.
  static void centerSectionShortcut(const std::shared_ptr<ScreenBox>& b, int64_t index) {
    if (b->shortcutCenterTask) b->shortcutCenterTask->cancel();
    Task task;
    // The box and the closure hold copies of the same task, so cancelling through the box is seen
    // by the isCancelled check below.
    b->shortcutCenterTask = task;
    // A strong pointer would form a cycle, with the box holding the task and the task holding a
    // closure that holds the box.
    std::weak_ptr<ScreenBox> weak = b;
    auto scroll = [weak, index, task](bool animated) {
      auto box = weak.lock();
      // A block already queued on the main queue still runs after a cancel, so the check has to be
      // made here too.
      if (!box || task.isCancelled() || !box->shortcutProxy) return;
      if (animated) {
        withAnimation(Animation::easeInOut(0.25), [&] {
          box->shortcutProxy->scrollTo(std::to_string(index), kCentre);
        });
      } else {
        box->shortcutProxy->scrollTo(std::to_string(index), kCentre);
      }
    };
    if (b->shortcutAnimationsEnabled) {
      task.sleep(0.15, [scroll] { scroll(true); });
    } else {
      fnd::DispatchQueue::main()->async([scroll] { scroll(false); });
    }
  }

  // Look strip.
  AnyView lookStrip() const {
    const auto sections = s.collections();
    const std::string selected = s.selectedFilterId();
    // Without a cache the map is empty, and the cells fall back to their plain grey square.
    const auto tiles = v.thumbnails ? v.thumbnails->thumbnails() : VideoFilterThumbnailCache::Tiles{};
    auto state = v.state;
    auto fav = isCurrentFavorite;
    auto store = v.favorites;
    auto b = box;
    std::vector<AnyView> items;
    for (size_t si = 0; si < sections.size(); ++si) {
      const int64_t section = int64_t(si);
      if (si > 0) {
        // Rotation does not affect layout, so the text is fixed at its natural size and then given
        // the narrow upright frame of 18 by 84.
        items.push_back(AnyView(Text(upper(sections[si].section))
                                    .font(customFont("Geist-Regular", 10))
                                    .foregroundColor(textColor())
                                    .lineLimit(1)
                                    .fixedSize()
                                    .rotationEffect(-90))
                            .frame(18, 84));
      }
      const auto& filters = sections[si].filters;
      for (size_t ii = 0; ii < filters.size(); ++ii) {
        const auto& filter = filters[ii];
        // Skipped entries still use up their index: if filters[1] has no id, the next cell is item
        // 2. Scroll ids therefore match positions in the collection, not the count of cells shown.
        if (!filter || !filter->id) continue;
        const int64_t item = int64_t(ii);
        const std::string id = *filter->id;
        const auto tile = tiles.find(id);
        // Built from the position and not the look's id, because a look can appear both in
        // Favorites and in its own section and the ids must differ.
        const std::string scrollId = R::lookScrollId(section, item);
        AnyView cell = FilterCellView{filter, tile == tiles.end() ? nullptr : tile->second,
                                      id == selected, section == 0};
        auto tap = [state, fav, store, b, id, section, scrollId] {
          // The first tap selects the look and a second one opens its intensity panel. The
          // favourite flag is loaded before the panel is shown, so the heart is right from its
          // first draw. Either tap then centres the cell.
          if (R::selectLook(*state, id, section)) {
            fav.set(store.isFavorite(id));
            state->isIntensityViewVisible = true;
          }
          withAnimation(Animation::easeInOut(0.25), [&] {
            if (b->lookProxy) b->lookProxy->scrollTo(scrollId, kCentre);
          });
        };
        // Section 2, item 5 becomes 2005, and updateActiveSection reads the section back from the
        // key. The midpoint is measured in the scroll view's own space, so it shifts as the strip
        // scrolls.
        const int64_t key = R::lookCellKey(section, item);
        items.push_back(noTapEffect(Button(cell, tap))
                            .background(GeometryReader([key](const GeometryProxy& p) {
                              return AnyView(Color(ui::Color::clear()))
                                  .preference<FilterCellMidXKey>(
                                      {{key, p.frame(CoordinateSpace::named(kLookSpace)).midX()}});
                            }))
                            .id(scrollId)
                            .accessibilityIdentifier("videoEdit.look." + scrollId));
      }
    }
    AnyView row = HStack(VerticalAlignment::center, 6, std::move(items)).padding(edges::horizontal, 8);
    // Tapping the active tab raises this token, and the rebuilt strip sees the change and may
    // scroll back to its start.
    const int64_t reselect = v.screen->tabReselectToken();
    return ScrollViewReader([=](const ScrollViewProxy& proxy) {
      b->lookProxy = proxy;
      return GeometryReader([=](const GeometryProxy& geometry) {
        const double width = geometry.size().width;
        return ScrollView(row, {.axis = Axis::horizontal, .showsIndicators = false})
            .coordinateSpace(kLookSpace)
            .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
            .onPreferenceChange<FilterCellMidXKey>([state, width](const FilterCellMidXKey::Value& v) {
              // Scrolling moves the cell midpoints and so leads here: the section whose cell lies
              // nearest half the width becomes active, which in turn highlights and centres its
              // shortcut.
              R::updateActiveSection(*state, v, width);
            })
            .onChange<int64_t>(reselect,
                               [state, b](const int64_t&, const int64_t&) {
                                 // The token is raised for whichever tab is tapped twice, so the
                                 // strip reacts just when the filters tab is the active one.
                                 if (state->activeTab() != VideoEditTab::filters || !b->lookProxy)
                                   return;
                                 withAnimation(Animation::easeInOut(0.25), [&] {
                                   b->lookProxy->scrollTo(R::lookScrollId(0, 0), kCentre);
                                 });
                               })
            .onAppear([state, b] { lookStripAppeared(state, b); })
            .onDisappear([b] {
              // The observers are added again on the next appearance, so they are dropped here;
              // otherwise callbacks would go on scrolling a strip that is off screen.
              b->scrollToSection.remove();
              b->centerSelected.remove();
            })
            .accessibilityIdentifier("videoEdit.looks");
      });
    });
  }

  static void centerSelectedLook(VideoEditState& state, ScreenBox& b) {
    // Yields nothing when no section holds the selected look, and the strip then stays where it
    // is.
    const auto at = state.position(state.selectedFilterId());
    if (at && b.lookProxy) b.lookProxy->scrollTo(R::lookScrollId(at->first, at->second), kCentre);
  }

  static void lookStripAppeared(const std::shared_ptr<VideoEditState>& state,
                                const std::shared_ptr<ScreenBox>& b) {
    // The box owns the observer tokens, so a callback holding it strongly could keep both alive
    // after the screen is gone.
    std::weak_ptr<ScreenBox> weakBox = b;
    std::weak_ptr<VideoEditState> weakState = state;
    auto& center = fnd::NotificationCenter::defaultCenter();
    b->scrollToSection = center.addObserver(
        VideoEditView::kScrollToSection, nullptr, nullptr, [weakBox](const fnd::Notification& n) {
          auto box = weakBox.lock();
          const auto section = R::requestedSection(n.userInfo);
          // A notification without an integer section, or one that arrives before the proxy is
          // known, is ignored.
          if (!box || !section || !box->lookProxy) return;
          withAnimation(Animation::easeInOut(0.25), [&] {
            box->lookProxy->scrollTo(R::lookScrollId(*section, 0), kCentre);
          });
        });
    b->centerSelected = center.addObserver(
        VideoEditView::kCenterSelectedFilter, nullptr, nullptr,
        [weakBox, weakState](const fnd::Notification&) {
          auto box = weakBox.lock();
          auto state = weakState.lock();
          if (box && state) centerSelectedLook(*state, *box);
        });
    // Waits one main queue turn so that the cells are laid out before the selected look is
    // scrolled to the centre.
    fnd::DispatchQueue::main()->async([weakBox, weakState] {
      auto box = weakBox.lock();
      auto state = weakState.lock();
      if (box && state) centerSelectedLook(*state, *box);
    });
  }

  AnyView feedbackOverlay(const std::string& text) const {
    // Covers the whole screen but lets touches through, so the controls beneath keep working while
    // the text shows.
    return ZStack({Color(asset("ColorFadedBackground", black(0.6))),
                   Text(text)
                       .font(customFont("InstrumentSerif-Regular", 34))
                       .foregroundColor(textColor())
                       .multilineTextAlignment(ui::TextAlignment::center)})
        .allowsHitTesting(false)
        .transition(Transition::opacity())
        .accessibilityIdentifier("videoEdit.feedback");
  }

  // First appearance and tab changes.
  void setInitialTab() const {
    // onAppear can run more than once; without this flag a later appearance would throw away the
    // tab the user had chosen.
    if (didSetInitialTab()) return;
    didSetInitialTab.set(true);
    const bool newEditsTab = userDefaultsBool("newEditsTab", true);
    // For example, a video with two stacked edits opens on filters when the new edits tab is off,
    // and on edits when it is on.
    const VideoEditTab tab =
        R::initialTab(makeVideoStackEdits(s, s.collections()).size(), newEditsTab);
    s.activeTab = tab;
    if (v.thumbnails) v.thumbnails->setOnScreen(tab == VideoEditTab::filters);
    // Set here directly, so when the change of activeTab is reported the two already agree and
    // activeTabChanged has just the host left to inform.
    displayedTab.set(tab);
    if (v.editsHost) v.editsHost->setEditsTabVisible(tab == VideoEditTab::edits);
  }

  static void activeTabChanged(const State<VideoEditTab>& displayed,
                               const std::shared_ptr<VideoEditsHosting>& host, VideoEditTab tab) {
    // Turning animations off in this transaction stops an animation already running for the tab
    // change from cross-fading the pages.
    if (displayed() != tab)
      withTransaction({.disablesAnimations = true}, [&] { displayed.set(tab); });
    if (host) host->setEditsTabVisible(tab == VideoEditTab::edits);
  }
};

AnyView image(const std::string& name, double w, double h) {
  return AnyView(Image::named(name).resizable()).aspectRatio(std::nullopt, ContentMode::fit).frame(w, h);
}

// The icon is drawn at the given side, then centred in a 20 by 20 frame. The content shape comes
// last so that the whole frame takes taps, not just the drawn pixels.
AnyView templateIcon(const std::string& name, double side) {
  return AnyView(Image::named(name).renderingModeTemplate().resizable())
      .aspectRatio(std::nullopt, ContentMode::fit)
      .foregroundColor(white())
      .frame(side, side)
      .frame(20, 20)
      .contentShape();
}

AnyView capsuleBackground() {
  return ZStack({Capsule().fill(black(0.3)), Capsule().stroke(white(), {.lineWidth = 1})});
}

}  // namespace

// Observing the objects makes a change to any of them rebuild the tree. The box comes from a
// factory kept by the context, so it survives rebuilds while the Screen around it does not.
AnyView VideoEditView::body(Context& ctx) const {
  ctx.observe(state);
  ctx.observe(screen);
  ctx.observe(thumbnails);
  Screen sc{*this,
            *state,
            ctx.state(false),
            ctx.state(0.0),
            ctx.state(false),
            ctx.state(state->activeTab()),
            ctx.stateWith<std::shared_ptr<ScreenBox>>([] { return std::make_shared<ScreenBox>(); })()};

  std::vector<AnyView> layers = {
      Color(backgroundColor()),
      VStack(HorizontalAlignment::center, 0, {sc.header(), sc.previewArea(), sc.bottomArea()})};
  // Added last so that it lies above the header, the preview and the panels.
  if (const auto text = state->feedbackText()) layers.push_back(sc.feedbackOverlay(*text));
  auto displayed = sc.displayedTab;
  auto host = editsHost;
  return ZStack(std::move(layers))
      .animation(Animation::easeInOut(0.15), state->feedbackText())
      .onChange<VideoEditTab>(state->activeTab(),
                              [displayed, host](const VideoEditTab&, const VideoEditTab& now) {
                                Screen::activeTabChanged(displayed, host, now);
                              })
      .onAppear([sc] { sc.setInitialTab(); })
      .accessibilityIdentifier("videoEdit.screen");
}

AnyView FilterCellView::body(Context&) const {
  std::vector<AnyView> layers;
  AnyView thumb = Rectangle().fill(ui::Color::white(0.145)).frame(kWidth, 60);
  if (thumbnail) {
    // The picture is laid over the grey square and clipped, since an aspect fill can spill past
    // the 60 high area.
    thumb = ZStack({thumb, AnyView(KitPictureView{thumbnail, ui::ContentMode::scaleAspectFill})
                               .frame(kWidth, 60)
                               .clipped()});
  }
  layers.push_back(AnyView(thumb).frame(kWidth, kHeight, Alignment::top()));
  // The no-filter cell gets neither the neon frame nor the intensity icon, matching the rule that
  // tapping it again opens no panel. It shows selection by whiter text alone.
  const bool framed = isSelected && !isNoFilterSection;
  if (framed) {
    layers.push_back(ZStack({Rectangle().fill(black(0.2)), Rectangle().strokeBorder(neonColor(), 4)})
                         .frame(kWidth, 70)
                         .frame(kWidth, kHeight, Alignment::top()));
    layers.push_back(image("icon-INTENSITY", 34, 9).offset(0, -8.4));
  }
  ui::Color strip, ink;
  if (isNoFilterSection) {
    strip = black();
    ink = isSelected ? white() : asset("ColorGray", ui::Color(0.56, 0.56, 0.58, 1));
  } else if (isSelected) {
    strip = neonColor();
    ink = black();
  } else {
    // An unselected look uses its own colour when it has one and a light grey otherwise; selection
    // overrides both with neon.
    strip = filter && filter->color ? *filter->color : ui::Color(0.82, 0.82, 0.84, 1);
    ink = black();
  }
  const std::string name = filter && filter->shortName ? upper(*filter->shortName) : "";
  layers.push_back(ZStack({Rectangle().fill(strip),
                           AnyView(ZLabelSubHeaderSmallView{name, ink}).padding(edges::horizontal, 2)})
                       .frame(kWidth, 24)
                       .frame(kWidth, kHeight, Alignment::bottom()));
  return ZStack(std::move(layers))
      .frame(kWidth, kHeight)
      .clipped()
      .overlay(Rectangle().strokeBorder(black(), 1).allowsHitTesting(false));
}

AnyView IntensityOverlayView::body(Context& ctx) const {
  const float intensity = ctx.observe(state, &VideoEditState::filterIntensity);
  auto favorite = isFavorite;
  // The slider writes through this binding straight to the state, so the preview's value changes
  // during the drag and not just on the check button.
  auto value = bind(state, &VideoEditState::filterIntensity);
  // Toggling goes through the binding made in intensityPanel, which updates the store as well as
  // the picture.
  AnyView heart = noTapEffect(Button(image(favorite() ? "favorite-fill" : "favorite-empty", 25, 22),
                                     [favorite] { favorite.set(!favorite()); }))
                      .padding(EdgeInsets{20, 20, 0, 0})
                      .accessibilityIdentifier("videoEdit.intensity.favorite");
  AnyView valueRow =
      HStack(VerticalAlignment::center, 4,
             {ZLabelSubHeaderView{"INTENSITY", std::nullopt},
              AnyView(ZLabelSubHeaderView{VideoEditScreenRules::intensityText(intensity),
                                          toolPanel::valueColor()})
                  .accessibilityIdentifier("videoEdit.intensity.value")});
  // Runs from 0 to 1 in steps of 0.01, one per percent shown. The last callback puts the value
  // back to full, the same intensity a newly selected look gets.
  AnyView slider = AnyView(LSliderView{value, 0, 1, 0.01f, std::nullopt, nullptr,
                                       [value] { value.set(1.0f); }})
                       .padding(EdgeInsets{4, 20, 0, 20})
                       .accessibilityIdentifier("videoEdit.intensity.slider");
  AnyView bar =
      ZStack({ZLabelHeader2View{filterLongName, false},
              HStack({AnyView(LButtonLinkIconView{"icon-cross", onClose})
                          .frame(34, 34)
                          .accessibilityIdentifier("videoEdit.intensity.close")
                          .onExitCommand(onClose),
                      Spacer(),
                      AnyView(LButtonLinkIconView{"icon-check", onDone})
                          .frame(34, 34)
                          .accessibilityIdentifier("videoEdit.intensity.done")})
                  .padding(edges::horizontal, 20)})
          .padding(EdgeInsets{37, 0, 10, 0});
  return ZStack(Alignment::topLeading(),
                {Color(backgroundColor()), heart,
                 VStack(HorizontalAlignment::center, 0, {Spacer(0), valueRow, slider, bar})})
      .frame(std::nullopt, VideoEditScreenRules::kIntensityPanelHeight)
      .background(Color(backgroundColor()));
}

AnyView VideoPlayerControlsView::body(Context& ctx) const {
  ctx.observe(state);
  struct Drag {
    bool isDragging = false, resumeAfterDrag = false;
  };
  // Shared and kept across rebuilds: playback time changes rebuild this view in the middle of a
  // drag, and a local value would forget that one is under way.
  auto drag = ctx.stateWith<std::shared_ptr<Drag>>([] { return std::make_shared<Drag>(); })();
  auto st = state;
  auto sc = screen;
  auto interact = onInteraction;
  auto seek = onSeek;

  auto togglePlayback = [st, sc, interact] {
    // Reported before the player is checked, so a tap counts as an interaction even with nothing
    // to play.
    if (interact) interact();
    const auto player = sc->player();
    if (!player) return;
    if (st->isPlaying()) {
      // The player and the isPlaying flag are changed together, since the icon and the next tap go
      // by the flag.
      player->pause();
      st->isPlaying = false;
    } else {
      player->play();
      st->isPlaying = true;
    }
  };
  auto toggleMute = [sc, interact] {
    if (interact) interact();
    // The choice is stored even without a player, while the player is told only if there is one.
    sc->isPreviewMuted = !sc->isPreviewMuted;
    if (const auto player = sc->player()) player->setMuted(sc->isPreviewMuted);
  };

  const auto range = VideoEditScreenRules::trimRange(st->trimStart(), st->trimEnd());
  const double time = ctx.observe(state, &VideoEditState::playbackTime);
  AnyView bar = GeometryReader([=](const GeometryProxy& geometry) {
    const double width = geometry.size().width;
    // With a trim of 2 to 8 s, a time of 5 s fills half the bar; times outside the trim are
    // clamped to its ends.
    const double fill = VideoEditScreenRules::progressWidth(time, range, width);
    // The capsules are 4 high, but the frame and content shape make the bar's full height respond
    // to touches.
    AnyView track = ZStack(Alignment::leading(),
                           {Capsule().fill(white(0.35)).frame(width, 4),
                            AnyView(Capsule().fill(white()))
                                .frame(fill, 4)
                                .accessibilityIdentifier("videoEdit.controls.progress")})
                        .frame(width, geometry.size().height, Alignment::leading())
                        .contentShape();
    // With no minimum distance a plain touch already counts as a drag, so a tap on the bar seeks
    // too.
    DragGesture gesture{.minimumDistance = 0};
    gesture.onChanged = [=](const DragValue& v) {
      if (interact) interact();
      const auto t = VideoEditScreenRules::scrubTime(v.location.x, width, range);
      // No time comes back for an empty trim range or a bar without width. Leaving before the drag
      // is marked means onEnded has nothing to undo.
      if (!t) return;
      if (!drag->isDragging) {
        // Runs on the first change alone: it notes whether the video was playing and pauses it.
        // isPlaying is left as it was, so the button does not flip to the play icon while
        // scrubbing.
        drag->isDragging = true;
        drag->resumeAfterDrag = st->isPlaying();
        sc->isScrubbing = true;
        if (drag->resumeAfterDrag)
          if (const auto player = sc->player()) player->pause();
      }
      if (seek) seek(*t);
    };
    gesture.onEnded = [=](const DragValue&) {
      // A touch that started no drag ends here. Otherwise scrubbing is cleared before playback
      // resumes, and playback resumes only if this drag had paused it.
      if (!drag->isDragging) return;
      drag->isDragging = false;
      sc->isScrubbing = false;
      if (drag->resumeAfterDrag) {
        drag->resumeAfterDrag = false;
        if (const auto player = sc->player()) player->play();
      }
      if (interact) interact();
    };
    return sui::gesture(track, gesture).accessibilityIdentifier("videoEdit.controls.scrub");
  });

  AnyView play = buttonStyle(Button(templateIcon(st->isPlaying() ? "icon-pause" : "icon-play", 12),
                                    togglePlayback),
                             ButtonStyle::plain())
                     .accessibilityIdentifier("videoEdit.controls.play");
  AnyView mute = buttonStyle(Button(templateIcon(sc->isPreviewMuted ? "icon-sound-off" : "icon-sound-on", 18),
                                    toggleMute),
                             ButtonStyle::plain())
                     .accessibilityIdentifier("videoEdit.controls.mute");
  return HStack(VerticalAlignment::center, 10, {play, bar.frame(std::nullopt, 30), mute})
      .padding(edges::horizontal, 10)
      .frame(std::nullopt, 30)
      .background(capsuleBackground())
      .accessibilityIdentifier("videoEdit.controls");
}

AnyView VideoStackPillView::body(Context& ctx) const {
  ctx.observe(state);
  // The same list decides in controlsRow whether the pill is shown, so the number and the pill's
  // presence follow one source.
  const auto count = makeVideoStackEdits(*state, state->collections()).size();
  AnyView label =
      HStack(VerticalAlignment::center, 5,
             {templateIcon("icon-stack-symbol", 14).frame(14, 14),
              ZStack({Circle().fill(white()),
                      AnyView(ZLabelSubHeaderSmallView{std::to_string(count), black()})
                          .accessibilityIdentifier("videoEdit.pill.count")})
                  .frame(18, 18)})
          .padding(EdgeInsets{0, 8, 0, 5})
          .frame(std::nullopt, 30)
          .background(capsuleBackground());
  return buttonStyle(Button(label, onTap), ButtonStyle::plain()).accessibilityIdentifier("videoEdit.pill");
}

}  // namespace mirvok
