/*
 * Draws the trim panel and turns chevron taps and drags on the strip into new start and end times.
 * Both routes clamp the candidate time against the opposite end before writing the binding, so the
 * same limits hold for each. Times become positions through one geometry value per layout, used
 * for drawing and for reading the drag. A small shared drag record outlives each evaluation and
 * tells the drawing which handle is held.
 */
#include "editor/video/TrimOverlayView.h"

#include <cmath>
#include <limits>

#include "editor/video/ToolSliderOverlayView.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Image.h"
#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

using namespace sui;
namespace R = VideoEditScreenRules;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

ui::Color asset(std::string_view name, ui::Color fallback) {
  return ui::Color::named(name).value_or(fallback);
}

// The drag in progress: the handle it moves and that handle's value when it began.
struct TrimDrag {
  // Empty between drags; that is how the first change event of a new drag is recognised.
  std::optional<R::TrimHandle> handle;
  // Stays fixed during a drag, since later values are computed from it plus the whole translation.
  double grabValue = 0;
};

// The content shape makes the full 28 × 28 frame respond to a tap, not just the thin strokes of
// the symbol.
AnyView chevron(const char* symbol, const std::string& id, std::function<void()> action) {
  return buttonStyle(Button(AnyView(Image::system(symbol))
                                .font(ui::Font::systemFont(11, ui::Font::Weight::semibold))
                                .foregroundColor(asset("ColorText", ui::Color::black()))
                                .frame(28, 28)
                                .contentShape(),
                            std::move(action)),
                     ButtonStyle::plain())
      .accessibilityIdentifier(id);
}

// A negative width becomes 0, so a bar whose ends have crossed vanishes instead of asking for an
// invalid frame. `x` and `y` count from the track's top left corner.
AnyView bar(ui::Color color, double width, double height, double x, double y) {
  return AnyView(Rectangle().fill(color)).frame(std::max(width, 0.0), height).offset(x, y);
}

}  // namespace

AnyView TrimOverlayView::body(Context& ctx) const {
  // Kept in the view's state as a pointer, so the record survives new evaluations in the middle of
  // a drag and the gesture's closures change the same object the drawing reads.
  auto drag = ctx.stateWith<std::shared_ptr<TrimDrag>>([] { return std::make_shared<TrimDrag>(); })();
  const double start = trimStart(), end = trimEnd();
  auto startBinding = trimStart, endBinding = trimEnd;
  auto dragging = isHandleDragging;
  const double rate = frameRate, minimum = minDuration, length = duration;
  // The bindings are read when the button is tapped, not when the panel is built, so each of
  // several quick taps continues from the latest time and is clamped against the current end.
  auto nudgeStart = [=](int k) {
    return [=] {
      startBinding.set(R::clampedTrimStart(R::nudgedTrimTime(startBinding(), k, rate), endBinding(), minimum));
    };
  };
  // The end is also limited by the video's length, which the start does not need because the end
  // already bounds it.
  auto nudgeEnd = [=](int k) {
    return [=] {
      endBinding.set(R::clampedTrimEnd(R::nudgedTrimTime(endBinding(), k, rate), startBinding(), length, minimum));
    };
  };
  // The side padding is 8 less than the strip's inset: with the default 20 the outer chevrons'
  // 28-wide frames begin at 12, which brings their centred symbols nearer to the track's edges.
  AnyView header =
      HStack(VerticalAlignment::center, 0,
             {chevron("chevron.left", "videoEdit.trim.startEarlier", nudgeStart(-1)),
              AnyView(ZLabelSubHeaderView{R::trimTimeText(start), std::nullopt})
                  .accessibilityIdentifier("videoEdit.trim.start"),
              chevron("chevron.right", "videoEdit.trim.startLater", nudgeStart(1)), Spacer(),
              AnyView(ZLabelSubHeaderView{R::trimTimeText(std::max(end - start, 0.0)),
                                          toolPanel::valueColor()})
                  .accessibilityIdentifier("videoEdit.trim.length"),
              Spacer(), chevron("chevron.left", "videoEdit.trim.endEarlier", nudgeEnd(-1)),
              AnyView(ZLabelSubHeaderView{R::trimTimeText(end), std::nullopt})
                  .accessibilityIdentifier("videoEdit.trim.end"),
              chevron("chevron.right", "videoEdit.trim.endLater", nudgeEnd(1))})
          .padding(edges::horizontal, horizontalInset - 8)
          .frame(std::nullopt, 28);

  // A copy of the view, because the geometry and gesture closures run after this call, when `this`
  // may be gone.
  const auto self = *this;
  AnyView strip = GeometryReader([self, drag, start, end](const GeometryProxy& geometry) {
    const auto g = R::trimGeometry(geometry.size().width, self.horizontalInset, self.duration, start,
                                   end, self.playbackTime);
    const double h = self.stripHeight;
    const ui::Color neon = asset("ColorNEON", ui::Color(1, 0.8, 0, 1));
    const size_t n = std::max<size_t>(self.thumbnails.size(), 1);
    std::vector<AnyView> cells;
    // Every thumbnail gets an equal share of the track: 7 over a width of 350 are 50 wide each. An
    // entry without an image still shows its gray ground, so the others keep their places.
    for (size_t i = 0; i < self.thumbnails.size(); ++i) {
      std::vector<AnyView> layers = {Color(ui::Color(0.56, 0.56, 0.58, 0.2))};
      if (const auto& image = self.thumbnails[i])
        layers.push_back(KitPictureView{ui::Image::make(*image), ui::ContentMode::scaleAspectFill});
      cells.push_back(ZStack(std::move(layers)).frame(g.trackWidth / double(n), h).clipped());
    }
    // The held handle is 4 wider. Handles are centred on their position, so with a width of 12 at
    // 100 it spans 94 to 106, and 92 to 108 while held.
    auto handleWidth = [&](R::TrimHandle handle) {
      return self.handleWidth + (drag->handle == handle ? 4 : 0);
    };
    const double sw = handleWidth(R::TrimHandle::start), ew = handleWidth(R::TrimHandle::end);
    // Later layers cover earlier ones: frames, dimming outside the kept range, the neon border,
    // handles, then the playhead. The layers take no touches themselves; the padded shape around
    // them does, so the half of a handle that hangs over the track's edge can be grabbed too.
    AnyView track =
        ZStack(Alignment::topLeading(),
               {HStack(VerticalAlignment::center, 0, std::move(cells)).frame(g.trackWidth, h, Alignment::leading()),
                bar(ui::Color(0, 0, 0, 0.5), g.startX, h, 0, 0),
                bar(ui::Color(0, 0, 0, 0.5), g.trackWidth - g.endX, h, g.endX, 0),
                bar(neon, g.endX - g.startX, 2, g.startX, 0),
                bar(neon, g.endX - g.startX, 2, g.startX, h - 2),
                bar(neon, sw, h, g.startX - sw / 2, 0).accessibilityIdentifier("videoEdit.trim.startHandle"),
                bar(neon, ew, h, g.endX - ew / 2, 0).accessibilityIdentifier("videoEdit.trim.endHandle"),
                bar(ui::Color(1, 1, 1, 1), self.playheadWidth, h, g.playheadX - self.playheadWidth / 2, 0)
                    .shadow(ui::Color(0, 0, 0, 0.6), 1)
                    .accessibilityIdentifier("videoEdit.trim.playhead")})
            .frame(g.trackWidth, h, Alignment::topLeading())
            .allowsHitTesting(false)
            .padding(edges::horizontal, self.horizontalInset)
            .contentShape();
    // With no minimum distance the drag begins at the touch, so a handle reacts before the finger
    // moves.
    DragGesture gesture{.minimumDistance = 0};
    gesture.onChanged = [self, drag, g](const DragValue& v) {
      // Handle and starting value are chosen once per drag, from where the touch began; passing
      // the other handle later does not switch to it.
      if (!drag->handle) {
        // Touches are measured from the padded view's edge, the handles from the track's: with an
        // inset of 20 a touch at 120 is 100 on the track.
        const double x = v.startLocation.x - self.horizontalInset;
        drag->handle = R::trimHandleAt(x, g.startX, g.endX);
        drag->grabValue = drag->handle == R::TrimHandle::start ? self.trimStart() : self.trimEnd();
        self.isHandleDragging.set(true);
      }
      // Uses the whole translation since the touch. If `g.duration` is 10 and the track 350 wide,
      // 35 to the right adds 1 second. Clamped overshoot does not build up, so coming back from
      // beyond a limit returns the handle to the matching place.
      const double value = drag->grabValue + g.duration * (v.translation.dx / g.trackWidth);
      if (drag->handle == R::TrimHandle::end)
        self.trimEnd.set(R::clampedTrimEnd(value, self.trimStart(), self.duration, self.minDuration));
      else
        self.trimStart.set(R::clampedTrimStart(value, self.trimEnd(), self.minDuration));
    };
    // The handle is cleared before the binding changes, so observers of the binding find no drag
    // in progress. Left set, it would make the next drag continue with the old handle and its old
    // starting value.
    gesture.onEnded = [self, drag](const DragValue&) {
      drag->handle.reset();
      self.isHandleDragging.set(false);
    };
    return sui::gesture(track, gesture).accessibilityIdentifier("videoEdit.trim.strip");
  });

  AnyView bottom =
      ZStack({ZLabelHeader2View{"Trim", false},
              HStack({AnyView(LButtonLinkIconView{"icon-cross", onClose})
                          .frame(34, 34)
                          .accessibilityIdentifier("videoEdit.trim.close")
                          .onExitCommand(onClose),
                      Spacer(),
                      AnyView(LButtonLinkIconView{"icon-check", onDone})
                          .frame(34, 34)
                          .accessibilityIdentifier("videoEdit.trim.done")})
                  .padding(edges::horizontal, 20)})
          .frame(FlexibleFrame{.maxWidth = kInfinity})
          .frame(std::nullopt, 34);

  // Only the spacer between strip and bottom row is flexible; the rest is 20 + 28 + 8 + 56 + 34 +
  // 10 = 156 high with the default strip.
  return VStack(HorizontalAlignment::center, 0,
                {Spacer().frame(std::nullopt, 20), header, Spacer().frame(std::nullopt, 8),
                 strip.frame(std::nullopt, stripHeight), Spacer(0), bottom,
                 Spacer().frame(std::nullopt, 10)})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
      .background(Color(asset("ColorBackground", ui::Color::white(1))))
      .accessibilityIdentifier("videoEdit.trim");
}

}  // namespace mirvok
