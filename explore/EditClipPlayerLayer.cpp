/*
 * Shows one player of a clip in a kit view and builds the controls that steer the clip. LayerView
 * tells its onReady handler whether the layer has a frame: after creation, after a player change
 * and with the frames the player delivers. The controls read position and range from the
 * EditClipPlayer and act on it directly; a scrub pauses the clip, seeks with the finger and
 * resumes if it was playing.
 */
#include "explore/EditClipPlayerLayer.h"

#include <algorithm>

#include "explore/EditClipPlayer.h"
#include "explore/ExploreStyle.h"
#include "platform/av/layer/PlayerLayer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {
namespace {

// Holds a copy of the SwiftUI value. The kit view outlives such values, so updateUIView() has to
// carry a new handler and player over to it.
class LayerRepresentable final : public sui::ViewRepresentable {
 public:
  explicit LayerRepresentable(EditClipPlayerLayer layer) : layer_(std::move(layer)) {}
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    auto view = EditClipPlayerLayer::LayerView::make();
    view->setUserInteractionEnabled(false);
    // make() has already queued a first report, but that looks up onReady only when it runs, so it
    // reaches this handler.
    if (layer_.onReadyForDisplay) view->onReady = layer_.onReadyForDisplay;
    view->setPlayer(layer_.player);
    return view;
  }
  void updateUIView(ui::View& view, sui::RepresentableContext&) const override {
    auto& v = static_cast<EditClipPlayerLayer::LayerView&>(view);
    // report() calls onReady without a check, and calling an empty std::function throws; a handler
    // that does nothing takes its place.
    v.onReady = layer_.onReadyForDisplay ? layer_.onReadyForDisplay : [](bool) {};
    // Setting the same player again would drop and renew its frame observation on each SwiftUI
    // update.
    if (v.player() != layer_.player) v.setPlayer(layer_.player);
  }
  std::optional<cg::Size> sizeThatFits(const sui::ProposedViewSize& p, ui::View&,
                                       sui::RepresentableContext&) const override {
    return p.replacingUnspecifiedDimensions();
  }

 private:
  EditClipPlayerLayer layer_;
};

// The inner frame sizes the glyph, the outer one gives glyphs of 12 and 18 the same 20x20 space.
sui::AnyView icon(const char* name, double side) {
  return sui::AnyView(sui::Image::named(name).renderingModeTemplate())
      .foregroundColor(ui::Color::whiteColor())
      .frame(side, side)
      .frame(20, 20);
}

}  // namespace

// report() uses shared_from_this(), which works only once a shared_ptr owns the view, so the setup
// happens here and not in the constructor.
std::shared_ptr<EditClipPlayerLayer::LayerView> EditClipPlayerLayer::LayerView::make() {
  auto view = std::shared_ptr<LayerView>(new LayerView());
  view->layer_ = av::PlayerLayer::make();
  view->layer_->setVideoGravity(av::LayerVideoGravity::resizeAspectFill);
  view->layer().addSublayer(view->layer_);
  view->report();
  return view;
}

EditClipPlayerLayer::LayerView::~LayerView() {
  if (frames_) frames_->remove();
}

const std::shared_ptr<av::Player>& EditClipPlayerLayer::LayerView::player() const {
  return layer_->player();
}

void EditClipPlayerLayer::LayerView::setPlayer(std::shared_ptr<av::Player> player) {
  // The old player's observation ends first, so its frames no longer trigger reports. The new
  // callback holds the view weakly and does not keep it alive. A null player is allowed and is
  // still reported.
  if (frames_) frames_->remove();
  frames_.reset();
  layer_->setPlayer(player);
  if (player) {
    std::weak_ptr<LayerView> weak = std::static_pointer_cast<LayerView>(shared_from_this());
    frames_ = player->observeFrames([weak](const auto&, av::Time) {
      if (auto self = weak.lock()) self->report();
    });
  }
  report();
}

void EditClipPlayerLayer::LayerView::layoutSubviews() {
  // A sublayer does not follow its view's size by itself.
  layer_->setFrame(bounds());
  layer_->layoutVideo();
}

// Readiness is read now but delivered in a later turn of the main queue, so the handler does not
// change state in the middle of a SwiftUI update that called setPlayer().
void EditClipPlayerLayer::LayerView::report() {
  std::weak_ptr<LayerView> weak = std::static_pointer_cast<LayerView>(shared_from_this());
  const bool ready = layer_->isReadyForDisplay();
  fnd::DispatchQueue::main()->async([weak, ready] {
    if (auto self = weak.lock()) self->onReady(ready);
  });
}

sui::AnyView EditClipPlayerLayer::body(sui::Context&) const {
  return sui::Representable(std::make_shared<const LayerRepresentable>(*this));
}

// An empty or NaN range gives 0. In a range of 2 to 10, time 5 gives 3/8 = 0.375.
double EditClipPlayerControls::progress(double time, double start, double end) {
  if (!(end - start > 0)) return 0;
  return std::clamp((time - start) / (end - start), 0.0, 1.0);
}

// The inverse of progress(): x = 75 on a track 300 wide over 2 to 10 gives 4. Touches outside the
// track are held to the range's ends, and a width of zero is raised to 1 before the division.
double EditClipPlayerControls::scrubTime(double x, double width, double start, double end) {
  return start + std::clamp(x / std::max(width, 1.0), 0.0, 1.0) * (end - start);
}

sui::AnyView EditClipPlayerControls::body(sui::Context& ctx) const {
  ctx.observe(clip);
  // Both flags live in the view state because each seek publishes a new time and rebuilds this
  // body in mid-drag.
  auto isDragging = ctx.state(false);
  auto resumeAfterDrag = ctx.state(false);
  const auto c = clip;
  const double fraction = progress(c->playbackTime(), c->rangeStart(), c->rangeEnd());

  auto scrubber = sui::GeometryReader([c, fraction, isDragging, resumeAfterDrag](
                                          const sui::GeometryProxy& geo) -> sui::AnyView {
    const double width = geo.size().width;
    const auto begin = [c, isDragging, resumeAfterDrag] {
      // onChanged calls this for each movement. Without the guard the second call would find the
      // clip already paused and forget that it was playing.
      if (isDragging.get()) return;
      isDragging.set(true);
      resumeAfterDrag.set(c->isPlaying());
      if (c->isPlaying()) c->pause();
    };
    const auto end = [c, isDragging, resumeAfterDrag] {
      isDragging.set(false);
      if (resumeAfterDrag.get() && c->player()) {
        // pause() cleared this flag, and the start steps give up unless it is set again first.
        c->isPlaying = true;
        c->startSynchronized();
      }
      resumeAfterDrag.set(false);
    };
    const auto seekTo = [c, width](double x) {
      c->seek(scrubTime(x, width, c->rangeStart(), c->rangeEnd()));
    };
    auto track = sui::ZStack(
        sui::Alignment::leading(),
        {sui::Capsule().fill(ui::Color::white(1, 0.35)).frame(std::nullopt, 4),
         sui::Capsule().fill(ui::Color::whiteColor())
             .frame(std::max(0.0, width * fraction), 4)});
    sui::DragGesture drag;
    // With no minimum distance the drag begins at touch-down, so the clip pauses and jumps there
    // at once.
    drag.minimumDistance = 0;
    drag.onChanged = [begin, seekTo](const sui::DragValue& v) {
      begin();
      seekTo(v.location.x);
    };
    drag.onEnded = [end](const sui::DragValue&) { end(); };
    // The flexible frame and content shape make the whole height of the scrubber touchable, not
    // just the 4 point line.
    return sui::gesture(track.frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                                       .maxHeight = sui::infinity})
                            .contentShape()
                            .onTapGesture(1,
                                          [begin, seekTo, end](sui::TapLocation at) {
                                            begin();
                                            seekTo(at.location.x);
                                            end();
                                          }),
                        drag)
        .accessibilityIdentifier("clip.scrubber");
  });

  return sui::buttonStyle(
      sui::HStack(sui::VerticalAlignment::center, 10.0,
                  {sui::Button(icon(c->isPlaying() ? "icon-pause" : "icon-play", 12),
                               [c] { c->togglePlay(); })
                       .accessibilityIdentifier("clip.play"),
                   scrubber.frame(std::nullopt, 30),
                   sui::Button(icon(c->isMuted() ? "icon-sound-off" : "icon-sound-on", 18),
                               [c] { c->toggleMute(); })
                       .accessibilityIdentifier("clip.mute")})
          .padding(sui::edges::horizontal, 10)
          .frame(std::nullopt, 30)
          .background(sui::Capsule().fill(ui::Color::black().withAlphaComponent(0.3)))
          .overlay(sui::Capsule().stroke(ui::Color::whiteColor(), sui::StrokeStyle{}).allowsHitTesting(false)),
      NoTapEffectButtonStyle::shared());
}

}  // namespace mirvok
