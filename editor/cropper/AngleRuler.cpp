/*
 * Turns the horizontal offset of a scroll view into an angle and back. The 40 tick gaps of 9
 * points span 360 points for 90 degrees, so 4 points make one degree and offset 180 is zero. A
 * user's scroll arrives through the delegate, which updates the value and label and sends
 * valueChanged. A value set by code takes the opposite path, with the delegate detached when no
 * event is wanted. Layout redraws the ticks for a new width and then restores the offset from
 * value_.
 */
#include "editor/cropper/AngleRuler.h"

#include <cmath>
#include <cstdio>

#include "editor/cropper/QCropperConfig.h"
#include "platform/uikit/Screen.h"

namespace mirvok::QCropper {
namespace {

// Rounds to whole degrees for display only, so 44.6 reads "45" while value_ keeps the fraction.
std::string degreesText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%0.f", v);
  return text;
}

}  // namespace

// Built in two steps because build() attaches the ruler as delegate through shared_from_this(),
// which needs an owning shared_ptr and so cannot run in the constructor.
std::shared_ptr<AngleRuler> AngleRuler::make(const cg::Rect& frame) {
  auto ruler = std::shared_ptr<AngleRuler>(new AngleRuler(frame));
  ruler->build();
  return ruler;
}

AngleRuler::AngleRuler(const cg::Rect& frame) : Control(frame) {}

// One device pixel in points: 0.5 at scale 2, a third at scale 3.
double AngleRuler::borderWidth() const { return 1 / ui::Screen::main().scale; }
// Shifts the centre of a 1-point line so that its edges fall on pixel boundaries. Scale 1 gives
// 0.5, scale 2 gives 0, and scale 3 gives about 0.167, which puts the edges at -1/3 and 2/3.
double AngleRuler::pixelOffset() const { return std::fmod(0.5, borderWidth()); }

void AngleRuler::attachDelegate() {
  scrollView_->setDelegate(std::static_pointer_cast<AngleRuler>(shared_from_this()));
}

void AngleRuler::build() {
  setBackgroundColor(ui::Color::clear());
  setOpaque(false);
  scrollView_ = ui::ScrollView::make(bounds().insetBy(kMargin, 0));
  scrollView_->setBackgroundColor(ui::Color::clear());
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->showsVerticalScrollIndicator = false;
  scrollView_->contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
  scrollView_->setAccessibilityIdentifier("cropper.angleRuler.scroll");
  attachDelegate();

  valueLabel_ = ui::Label::make(cg::Rect(0, 0, 200, 20));
  valueLabel_->setBackgroundColor(ui::Color::clear());
  valueLabel_->setTextAlignment(ui::TextAlignment::center);
  valueLabel_->setTextColor(ui::Color::whiteColor());
  valueLabel_->setFont(ui::Font::systemFont(13));

  midScaleLine_ = View::make(cg::Rect(0, 0, 1, 30));
  midScaleLine_->setBackgroundColor(ui::Color::whiteColor());
  const double bw = borderWidth();
  midScaleLineBorder_ = View::make(cg::Rect(0, 0, 2 * bw + 1, 2 * bw + 30));
  midScaleLineBorder_->setBackgroundColor(ui::Color::white(0, 0.2));

  zeroDot_ = View::make(cg::Rect(0, 0, 6, 6));
  zeroDot_->setBackgroundColor(ui::Color::whiteColor());
  zeroDot_->layer().setCornerRadius(3);
  zeroDot_->setClipsToBounds(true);

  maskLayer_ = ui::GradientLayer::make();
  maskLayer_->setStartPoint({0, 0.5});
  maskLayer_->setEndPoint({1, 0.5});
  maskLayer_->setColors(
      {ui::Color::clear(), ui::Color::black(), ui::Color::black(), ui::Color::clear()});
  // The ruler fades out over the outer 8 percent on each side, about 31 points at a width of 390.
  maskLayer_->setLocations({0, 0.08, 0.92, 1});

  drawScales();
  scrollView_->addSubview(zeroDot_);
  // The fixed parts lie over the ticks; without this a drag that starts on the line or label would
  // not reach the scroll view.
  for (ui::View* fixed :
       {static_cast<ui::View*>(valueLabel_.get()), midScaleLine_.get(), midScaleLineBorder_.get()})
    fixed->setUserInteractionEnabled(false);
  addSubview(scrollView_);
  addSubview(midScaleLineBorder_);
  addSubview(midScaleLine_);
  addSubview(valueLabel_);
  layer().setMask(maskLayer_);
  setValue(0, false);
}

void AngleRuler::drawScales() {
  ui::Layer& host = scrollView_->layer();
  // A copy of the list, so removing layers does not disturb the loop. The name check spares the
  // zero dot's layer, which lives in the same host.
  const auto sublayers = host.sublayers();
  for (const auto& l : sublayers)
    if (l->name() == kLineName) l->removeFromSuperlayer();

  const double H = bounds().height(), S = scrollView_->bounds().width();
  const double bw = borderWidth(), offset = pixelOffset();
  ui::BezierPath minor, major, outline;
  for (int64_t i = 0; i <= kNumberOfTotalScales; ++i) {
    // Half the visible width is added in front, so that tick 0 is under the middle line at offset
    // 0 and tick 20 at offset 180.
    const double x = kScaleSpacing * double(i) + offset + S / 2;
    // Ticks 0, 10, 20, 30 and 40 are major, standing for -45, -22.5, 0, 22.5 and 45 degrees.
    ui::BezierPath& tick = i % kNumberOfGroupedScales == 0 ? major : minor;
    tick.moveTo({x, H - 20});
    tick.lineTo({x, H - 10});
    outline.moveTo({x, H - 20 - bw});
    outline.lineTo({x, H - 10 + bw});
  }
  const auto layerFor = [&](ui::BezierPath path, ui::Color stroke, double width) {
    auto l = ui::ShapeLayer::make();
    l->setName(kLineName);
    l->setFillColor(ui::Color::clear());
    l->setStrokeColor(stroke);
    l->setLineWidth(width);
    l->setPath(std::move(path));
    // Index 0 puts each new layer under the earlier ones, so the calls below run from top to
    // bottom; the outline has to come last or it would cover the ticks.
    host.insertSublayer(l, 0);
    return l;
  };
  // Beneath the zero dot, in the order outline, major, minor.
  layerFor(std::move(minor), ui::Color::white(0.76), 1);
  layerFor(std::move(major), ui::Color::whiteColor(), 1);
  layerFor(std::move(outline), ui::Color::white(0, 0.2), 2 * bw + 1);
  // The extra S makes the largest offset 360 at any width, which is why the conversions never need
  // the width.
  scrollView_->setContentSize(
      {kScaleSpacing * double(kNumberOfTotalScales) + S, scrollView_->bounds().height()});
}

void AngleRuler::placeFixedParts() {
  const double W = bounds().width(), H = bounds().height();
  const double S = scrollView_->bounds().width(), offset = pixelOffset();
  midScaleLine_->setCenter({W / 2 + offset, H - 25});
  midScaleLineBorder_->setCenter(midScaleLine_->center());
  // Uses the line's frame, so the line must be placed first. With a height of 80 the line spans 40
  // to 70 and the label is centred at 22.
  valueLabel_->setCenter({midScaleLine_->center().x, midScaleLine_->frame().minY() - 18});
  // In scroll content coordinates, so the dot travels with the ticks and stays centred on tick 20;
  // the 3 is half its size.
  zeroDot_->setFrame(cg::Rect(double(kNumberOfTotalScales) / 2 * kScaleSpacing + offset + S / 2 - 3,
                              H - 39, 6, 6));
}

void AngleRuler::layoutSubviews() {
  const double width = bounds().width();
  // laidOutWidth_ starts at 0, so the first real layout passes. Later changes of up to half a
  // point do not rebuild the ticks.
  if (!(width > 0) || std::abs(width - laidOutWidth_) <= 0.5) return;
  laidOutWidth_ = width;
  // A new frame or content size can move the offset, and the delegate would then overwrite value_
  // and send an event. The setValue call at the end attaches it again.
  scrollView_->setDelegate({});
  scrollView_->setFrame(bounds().insetBy(kMargin, 0));
  placeFixedParts();
  maskLayer_->setFrame(bounds());
  drawScales();
  setValue(value_, false);
}

void AngleRuler::showValue() {
  zeroDot_->setHidden(std::abs(value_) < 0.01);
  valueLabel_->setText(degreesText(value_));
}

void AngleRuler::setValue(double value, bool sendEvents) {
  value_ = value;
  showValue();
  // For example, -20 gives 360 * 25 / 90 = 100.
  const double x = kScaleSpacing * double(kNumberOfTotalScales) * (value - kMinimumValue) /
                   (kMaximumValue - kMinimumValue);
  if (sendEvents) {
    attachDelegate();
    scrollView_->setContentOffset({x, 0});
  } else {
    // Detached during the move, so that scrollViewDidScroll neither recomputes the value nor sends
    // valueChanged.
    scrollView_->setDelegate({});
    scrollView_->setContentOffset({x, 0});
    attachDelegate();
  }
}

// The scroll view is inset by kMargin, so touches in the side margins hit the ruler itself and are
// passed on to it.
std::shared_ptr<ui::View> AngleRuler::hitTest(cg::Point p, const ui::Event* event) {
  auto hit = Control::hitTest(p, event);
  if (hit.get() == this) return scrollView_;
  return hit;
}

void AngleRuler::scrollViewDidScroll(ui::ScrollView& sv) {
  const double v = kMinimumValue + sv.contentOffset().x * (kMaximumValue - kMinimumValue) /
                                       (kScaleSpacing * double(kNumberOfTotalScales));
  // The offset can run past either end while the content bounces: -40 works out as -55 degrees and
  // is held at -45.
  value_ = std::clamp(v, kMinimumValue, kMaximumValue);
  showValue();
  midScaleLine_->setBackgroundColor(highlightColor());
  sendActions(ui::controlEvent::valueChanged);
}

void AngleRuler::interactionEnded() {
  // An action handler may drop the last reference to the ruler; this keeps it alive until the
  // method returns.
  auto keep = shared_from_this();
  midScaleLine_->setBackgroundColor(ui::Color::whiteColor());
  // Runs before editingDidEnd, so listeners get the change to 0 first and read the final value at
  // the end. Exactly 1 degree is not snapped.
  if (std::abs(value_) < 1) View::animate(kSnapDuration, [&] { setValue(0, true); });
  sendActions(ui::controlEvent::editingDidEnd);
}

void AngleRuler::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
  // If the content glides on, the end is reported by scrollViewDidEndDecelerating instead, so one
  // drag does not end twice.
  if (!willDecelerate) interactionEnded();
}
void AngleRuler::scrollViewDidEndDecelerating(ui::ScrollView&) { interactionEnded(); }
void AngleRuler::scrollViewDidEndScrollingAnimation(ui::ScrollView&) { interactionEnded(); }

}  // namespace mirvok::QCropper
