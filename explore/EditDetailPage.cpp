/*
 * Builds the page for one catalog edit: a split preview, credits, similar edits and two buttons.
 * The host turns the edit into a preset, whose stable key then finds the edited picture and names
 * the pin in the comparison store. Appearing, switching to another edit and a new source each
 * request that comparison and load the clip; the two player layers report back when they can show
 * a frame, and the clip then starts both sides. Drags, taps and the delayed hint all write one
 * split fraction, from which every part of the preview is placed. Disappearing pauses the clip and
 * gives up the page's own pin.
 */
#include "explore/EditDetailPage.h"

#include <algorithm>

#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "explore/CatalogEditSave.h"
#include "explore/EditClipPlayer.h"
#include "explore/EditClipPlayerLayer.h"
#include "explore/EditPageRules.h"
#include "explore/ExploreEditCell.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreSession.h"
#include "explore/ExploreStyle.h"
#include "explore/SimilarEdits.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Screen.h"

namespace mirvok {
namespace {

// The drag gesture and the preview stack must use the same name, or drag locations would not be
// measured from the preview's left edge.
constexpr const char* kPreviewSpace = "preview";

// Secondary texts: 4.5:1 on the page in both appearances.
ui::Color gray() { return ui::Color::named("ColorMuted").value_or(ui::Color::white(0.46)); }

// Loads the host's open video into the clip and starts it; nothing for a photo host or a
// video that is not ready.
void loadClip(EditsHost& host, EditClipPlayer& clip, const LightweightPreset& preset) {
  // A host that can supply video also implements EditClipSourcing; the cast finds out which kind
  // this is.
  auto* sourcing = dynamic_cast<EditClipSourcing*>(&host);
  if (!sourcing) return;
  const auto source = sourcing->clipSource();
  if (!source) return;
  const cg::Size screen = ui::Screen::main().bounds.size;
  // The shorter screen side stays the same when the device turns: 390 × 844 and 844 × 390 both
  // pass 390.
  clip.load(source->url, preset, source->crop, true, std::min(screen.width, screen.height),
            source->trimStart, source->trimEnd);
  // A load can fail and leave no player; the clip is then not marked as playing, and the still
  // pictures remain.
  if (clip.player()) {
    // Set before the start, and also what triggers the page's change handler that pauses the
    // host's own playback.
    clip.isPlaying = true;
    clip.startSynchronized();
  }
}

// The part of a W × H picture right (or left) of the divider at x.
sui::AnyView side(sui::AnyView content, double W, double H, double x, bool left) {
  // The content is first laid out at the full W × H and then clipped by a narrower frame, so
  // moving the divider uncovers the picture without scaling it.
  if (left)
    return content.frame(W, H).frame(std::max(x, 0.0), H, sui::Alignment::leading()).clipped();
  // With W = 300 and x = 100 the frame is 200 wide, trailing alignment shows the picture's points
  // 100 to 300, and the offset puts them back where they belong. The max keeps the width from
  // going negative when x passes W.
  return content.frame(W, H)
      .frame(std::max(W - x, 0.0), H, sui::Alignment::trailing())
      .clipped()
      .offset(x, 0);
}

}  // namespace

sui::AnyView EditDetailPage::body(sui::Context& ctx) const {
  ctx.observe(host);
  ctx.observe(thumbnails);
  ctx.observe(catalog);
  // Whether the edit is saved is read afresh in each body call; observing the changes is what
  // brings that call about after a save or removal.
  ctx.observe(savedEditsChanges());
  auto comparisons = ctx.observe(host->comparisons().shared_from_this());
  // Created once and kept across body calls, so a rebuild of the page does not restart the video.
  auto clip = ctx.stateObject<EditClipPlayer>([] { return EditClipPlayer::make(); });
  // A fraction of the width, not points, so it holds when the preview changes size. At 0 the
  // edited side fills the preview; at 1 the original does.
  auto split = ctx.state(0.0);
  auto backRowWidth = ctx.state(0.0);
  auto hasMovedSplit = ctx.state(false);
  // Starts out as the current id, so the first body call skips the restart below and leaves the
  // first start to onAppear.
  auto shownEdit = ctx.state(edit.id);
  const auto& env = ctx.environment();
  const auto dismiss = env.dismiss;
  const auto openURL = env.openURL;
  const bool dark = env.colorScheme == sui::ColorScheme::dark;
  const double w = backRowWidth.get();

  // A local copy for the closures below, which outlive this call and so must hold the host
  // themselves instead of reaching through the page.
  const auto host = this->host;
  const LightweightPreset preset = host->preset(edit);
  const std::string key = preset.stableKey();
  const auto similar = similarEdits(edit, catalog->activeEdits(host->media()));

  // The start routine: the pinned comparison, the clip, and the first similar edits'.
  const auto start = [host, clip, preset](const std::vector<CatalogEdit>& prefetch) {
    // True asks for the pin, which this page gives up by key when it disappears; the prefetched
    // edits below are requested without one.
    host->comparisons().request(preset, true);
    loadClip(*host, *clip, preset);
    for (size_t i = 0; i < prefetch.size() && i < kPrefetchedSimilar; ++i)
      host->comparisons().request(host->preset(prefetch[i]), false);
  };
  // When the page is handed another edit in place, its state survives and onAppear does not run
  // again, so the reset and the start happen here. The id is stored first, so the body calls that
  // follow do not start over.
  if (shownEdit.get() != edit.id) {
    shownEdit.set(edit.id);
    split.set(0);
    hasMovedSplit.set(false);
    start(similar);
  }

  // The top bar.
  auto topBar =
      sui::HStack(sui::VerticalAlignment::center, 0.0,
                  {sui::Button(sui::AnyView(sui::Image::system("chevron.left"))
                                   .font(ui::Font::systemFont(17, ui::Font::Weight::light))
                                   .foregroundColor(exploreColor::text())
                                   .frame(44, 44)
                                   .contentShape(),
                               dismiss)
                       .padding(sui::edges::leading, pageValue(w, 22, 2))
                       .accessibilityIdentifier("detail.back"),
                   sui::Spacer(0)})
          .padding(sui::edges::top, pageValue(w, 34, 14))
          .background(sui::GeometryReader([](const sui::GeometryProxy& geo) {
            // A clear view behind the bar measures its width and passes it up as a preference.
            // Until the first measurement the width is 0, which gives the compact insets.
            return sui::Color(ui::Color::clear()).preference<PageWidthKey>(geo.size().width);
          }))
          .onPreferenceChange<PageWidthKey>([backRowWidth](const double& width) {
            // Setting the state causes a rebuild, which measures again; writing only a changed
            // width lets that cycle end.
            if (width != backRowWidth.get()) backRowWidth.set(width);
          })
          .background(sui::ignoresSafeArea(sui::Color(exploreColor::background())));

  // The preview.
  const auto original = comparisons->original();
  std::shared_ptr<const ui::Image> edited;
  // The comparison picture wins; the thumbnail under the same key fills in until it arrives. With
  // neither, the edited side stays empty.
  if (auto e = comparisons->edited(); e.count(key)) edited = e.at(key);
  else if (auto t = thumbnails->thumbnails(); t.count(key)) edited = t.at(key);
  const double fraction = split.get();
  const bool showsVideo = clip->showsVideo();
  auto preview = sui::GeometryReader([=](const sui::GeometryProxy& geo) -> sui::AnyView {
    // With W = 300 and the hint's 0.1, the divider stands at 30 points.
    const double W = geo.size().width, H = geo.size().height, x = W * fraction;
    const auto image = [](const std::shared_ptr<const ui::Image>& picture) {
      return picture ? pictureView(picture) : sui::AnyView(sui::EmptyView());
    };
    const auto player = [clip](bool editedSide) {
      return sui::AnyView(EditClipPlayerLayer{
          editedSide ? clip->player() : clip->originalPlayer(),
          [weak = std::weak_ptr<EditClipPlayer>(clip), editedSide](bool ready) {
            // The layer's callback holds the clip weakly, so it does not keep the clip alive and a
            // report that comes after the clip is gone is dropped.
            if (auto c = weak.lock()) {
              if (editedSide) c->setEditedLayerReady(ready);
              else c->setOriginalLayerReady(ready);
            }
          }});
    };
    sui::DragGesture drag;
    // With no minimum distance the drag begins at the touch itself, so merely pressing the strip
    // moves the split and cancels the hint.
    drag.minimumDistance = 0;
    // The strip being dragged moves with the divider, so locations in its own space would shift
    // under the finger.
    drag.coordinateSpace = sui::CoordinateSpace::named(kPreviewSpace);
    drag.onChanged = [split, hasMovedSplit, W](const sui::DragValue& v) {
      hasMovedSplit.set(true);
      split.set(splitFraction(v.location.x, W));
    };
    // The circle is 36 points across, so the offsets of 18 centre it on the divider and at half
    // height. It ignores touches, which are left to the wider strip above it.
    auto handle =
        sui::ZStack({sui::Circle().fill(ui::Color::whiteColor()),
                     sui::HStack(sui::VerticalAlignment::center, 3.0,
                                 {sui::AnyView(sui::Image::system("chevron.left")),
                                  sui::AnyView(sui::Image::system("chevron.right"))})
                         .font(ui::Font::systemFont(11, ui::Font::Weight::bold))
                         .foregroundColor(ui::Color::black())})
            .frame(36, 36)
            .shadow(ui::Color::black().withAlphaComponent(0.15), 4, 0, 1)
            .offset(x - 18, H / 2 - 18)
            .allowsHitTesting(false);
    // Drawn back to front: tint, still pictures, video, line, handle, drag strip. The player
    // layers stay in the tree at opacity 0 while the stills show, because the clip waits for both
    // to report a frame; leaving them out until showsVideo would hold the start forever. The 60
    // point strip is offset by 30 so its middle lies on the divider.
    return sui::ZStack(
               sui::Alignment::topLeading(),
               {sui::Color(ui::Color::black().withAlphaComponent(0.05)),
                side(image(original), W, H, x, true).accessibilityIdentifier("detail.original"),
                side(image(edited), W, H, x, false).accessibilityIdentifier("detail.edited"),
                side(player(false), W, H, x, true).opacity(showsVideo ? 1 : 0).allowsHitTesting(false),
                side(player(true), W, H, x, false).opacity(showsVideo ? 1 : 0).allowsHitTesting(false),
                sui::Color(ui::Color::whiteColor()).frame(2, H).offset(x - 1, 0).allowsHitTesting(false),
                handle,
                sui::gesture(sui::Color(ui::Color::clear()).frame(60, H).contentShape(), drag)
                    .accessibilityIdentifier("detail.divider")
                    .offset(x - 30, 0)})
        .frame(W, H)
        .coordinateSpace(kPreviewSpace)
        .contentShape()
        .onTapGesture(1, [split, hasMovedSplit, W](sui::TapLocation at) {
          hasMovedSplit.set(true);
          // A tap can jump across the whole preview, so it is animated; a drag sets the split
          // directly and stays under the finger.
          sui::withAnimation(sui::Animation::easeOut(0.2),
                             [&] { split.set(splitFraction(at.location.x, W)); });
        });
  });
  // A portrait source does not stretch the page: anything narrower than 4:5 is shown in a 4:5 box.
  auto previewBox = preview.aspectRatio(detailPreviewAspect(host->sourceSize()), sui::ContentMode::fit)
                        .clipped()
                        .accessibilityIdentifier("detail.preview");
  // A photo, or a video that failed to load, has no player and so gets no controls.
  if (clip->player())
    previewBox = previewBox.overlay(sui::AnyView(EditClipPlayerControls{clip})
                                        .padding(sui::EdgeInsets{0, 20, 16, 20}),
                                    sui::Alignment::bottom());

  // Name, credit and description.
  std::vector<sui::AnyView> credit{
      styledText("CREATED BY ", "Geist-Regular", 12, gray())};
  const std::string creator = upperCased(creatorName(edit));
  // The name becomes a link when there is both a profile and something to open it with; otherwise
  // it is plain text under the same identifier.
  if (auto profile = edit.creatorProfileURL(); profile && openURL) {
    const std::string address = profile->absoluteString();
    credit.push_back(sui::Button(styledText(creator, "Geist-Regular", 12, gray()).underline(),
                                 [openURL, address] { openURL(address); })
                         .accessibilityHint("Opens the creator's Instagram")
                         .accessibilityIdentifier("detail.creator"));
  } else {
    credit.push_back(styledText(creator, "Geist-Regular", 12, gray())
                         .accessibilityIdentifier("detail.creator"));
  }
  if (auto count = edit.formattedSaveCount()) {
    credit.push_back(styledText(" / ", "Geist-Regular", 12, gray()));
    credit.push_back(sui::AnyView(sui::Image::system("arrow.up.right"))
                         .font(ui::Font::systemFont(9))
                         .foregroundColor(gray()));
    credit.push_back(styledText(*count, "Geist-Regular", 12, gray())
                         .accessibilityLabel("Used by " + *count)
                         .accessibilityIdentifier("detail.saves"));
  }
  // A long name shrinks from 42 points to no less than 0.6 of that, about 25, before it is cut off
  // on its single line.
  std::vector<sui::AnyView> column{
      previewBox,
      sui::VStack(sui::HorizontalAlignment::leading, 6.0,
                  {styledText(upperCased(edit.name), "InstrumentSerif-Regular", 42, exploreColor::text())
                       .lineLimit(1)
                       .minimumScaleFactor(0.6)
                       .accessibilityIdentifier("detail.name"),
                   sui::HStack(sui::VerticalAlignment::center, 0.0, std::move(credit)).lineLimit(1)})
          .padding(sui::edges::top, 4)};
  // An empty text is skipped as well, since an empty row would still take the column's 16 points
  // of spacing.
  if (edit.description && !edit.description->empty())
    column.push_back(styledText(*edit.description, "Geist-Light", 24,
                                dark ? exploreColor::text()
                                     : ui::Color::named("ColorDarkGray").value_or(ui::Color::white(0.25)))
                         .padding(sui::edges::trailing, 10)
                         .accessibilityIdentifier("detail.description"));
  if (!similar.empty()) {
    std::vector<sui::AnyView> cells;
    const auto open = onOpen;
    for (const auto& e : similar)
      cells.push_back(ExploreEditCell{host, thumbnails, e, EditCellStyle::medium, [open, e] {
                                        // Calling an empty std::function throws, so a page without
                                        // a handler ignores the tap.
                                        if (open) open(e);
                                      }});
    sui::ScrollOptions row;
    row.axis = sui::Axis::horizontal;
    row.showsIndicators = false;
    // These margins pair with the row's padding of -10 below: the row reaches past the column's
    // own 10 point inset to the page edges, while the first card still lines up with the text.
    row.contentMargins = sui::EdgeInsets{0, 10, 0, 10};
    column.push_back(
        sui::VStack(sui::HorizontalAlignment::leading, 12.0,
                    {styledText("SIMILAR EDITS YOU MIGHT LIKE", "Geist-Regular", 12, gray()),
                     sui::ScrollView(sui::LazyHStack(std::move(cells), 6.0), row)
                         .padding(sui::edges::horizontal, -10)
                         .frame(std::nullopt, 141)})
            .padding(sui::edges::top, 8)
            .accessibilityIdentifier("detail.similar"));
  }
  sui::ScrollOptions scroll;
  scroll.showsIndicators = false;
  // The id ties the scroll view to the edit, so another edit starts with a new one at the top, not
  // at the last scroll position.
  auto content =
      sui::ScrollView(sui::VStack(sui::HorizontalAlignment::leading, 16.0, std::move(column))
                          .padding(sui::EdgeInsets{4, 10, 24, 10})
                          .environment([](sui::Environment& e) {
                            // Views inside the content see this route and no session, whatever the
                            // surrounding page had set.
                            e.set<ExploreRouteKey>("detail");
                            e.set<ExploreSessionKey>(nullptr);
                          }),
                      scroll)
          .id(edit.id)
          .accessibilityIdentifier("detail.content");

  // SAVE and USE EDIT.
  const bool saved = isCatalogEditSaved(*host, edit);
  // Copies for the button closures, which run after this call has returned.
  const auto e = edit;
  const auto use = onUse;
  auto useLabel = isApplying
                      ? sui::AnyView(sui::ProgressView()).foregroundColor(exploreColor::buttonText())
                      : styledText("USE EDIT", "Geist-Medium", 12, exploreColor::buttonText());
  auto bottomBar =
      sui::HStack(
          sui::VerticalAlignment::center, 10.0,
          {sui::Button(styledText(saved ? "SAVED" : "SAVE", "Geist-Medium", 12,
                                  saved ? ui::Color::black() : exploreColor::text())
                           .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 48,
                                                     .maxHeight = 48})
                           .background(sui::Color(saved ? exploreColor::neon() : exploreColor::background()))
                           .overlay(sui::Rectangle()
                                        .strokeBorder(saved ? exploreColor::border() : exploreColor::text(), 1)
                                        .allowsHitTesting(false)),
                       [host, e] { saveCatalogEdit(host, e); })
               .accessibilityIdentifier("detail.save"),
           sui::Button(useLabel.frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .minHeight = 48,
                                                         .maxHeight = 48})
                           .background(sui::Color(exploreColor::button())),
                       [use, preset] {
                         if (use) use(preset);
                       })
               .accessibilityIdentifier("detail.use")})
          .padding(sui::EdgeInsets{14, 20, 8, 20})
          .frame(sui::FlexibleFrame{.maxWidth = sui::infinity})
          .background(sui::ignoresSafeArea(sui::Color(exploreColor::background())))
          .overlay(sui::Color(ui::Color::black().withAlphaComponent(0.15)).frame(std::nullopt, 1),
                   sui::Alignment::top());

  // The disappear handler should not keep the comparison store alive.
  std::weak_ptr<EditComparisonStore> weakComparisons = comparisons;
  // The two bars sit outside the scroll view, so back, SAVE and USE EDIT stay in reach however
  // long the content is.
  return sui::buttonStyle(sui::VStack(sui::HorizontalAlignment::center, 0.0,
                                      {topBar, content, bottomBar}),
                          NoTapEffectButtonStyle::shared())
      .onAppear([start, similar] { start(similar); })
      .onDisappear([clip, weakComparisons, key] {
        // Also cancels a start still waiting for its layers, which would otherwise begin playing
        // after the page has gone.
        clip->pause();
        // Unpinning by key leaves alone a pin that another page has taken in the meantime.
        if (auto c = weakComparisons.lock()) c->unpin(key);
      })
      .onChange<int64_t>(host->sourceVersion(),
                         [host, clip, preset](const int64_t&, const int64_t&) {
                           // The new source needs its own comparison and clip. The similar edits
                           // are not prefetched again here.
                           host->comparisons().request(preset, true);
                           loadClip(*host, *clip, preset);
                         })
      .onChange<bool>(clip->isPlaying(),
                      [host](const bool&, const bool& playing) {
                        // Runs whether the clip was started by loading or by its controls, so the
                        // host's playback does not run alongside it.
                        if (playing) host->pausePlayback();
                      })
      .task(edit.id, [split, hasMovedSplit](sui::Task task) {
        // The task is keyed to the edit, so switching edits cancels this wait and begins a new
        // one.
        task.sleep(kHintDelay, [split, hasMovedSplit, task] {
          // Cancellation covers a page that was left or switched; the flag covers a user who moved
          // the divider within the first second.
          if (task.isCancelled() || hasMovedSplit.get()) return;
          sui::withAnimation(sui::Animation::spring(0.9, 0.9), [&] { split.set(kHintSplit); });
        });
      })
      .accessibilityIdentifier("detail");
}

}  // namespace mirvok
