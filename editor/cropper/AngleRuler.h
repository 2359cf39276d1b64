#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/Control.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"

namespace mirvok::QCropper {

// The straightening dial: a scrolling row of ticks under a fixed middle line; the tick under the
// line is the value in degrees. Sends valueChanged while the ticks move and editingDidEnd when
// an interaction is over (after snapping a value within 1 degree of zero to zero).
class AngleRuler : public ui::Control, public ui::ScrollViewDelegate {
 public:
  static std::shared_ptr<AngleRuler> make(const cg::Rect& frame);

  static constexpr int64_t kNumberOfTotalScales = 40;
  static constexpr int64_t kNumberOfGroupedScales = 10;
  static constexpr double kScaleSpacing = 9;
  static constexpr double kMinimumValue = -45;
  static constexpr double kMaximumValue = 45;
  static constexpr double kMargin = 15;
  static constexpr double kSnapDuration = 0.15;
  inline static const std::string kLineName = "line";

  double value() const { return value_; }
  // Moves the ticks to `value`; with events the scroll step runs and sends valueChanged.
  void setValue(double value, bool sendEvents);

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::Label>& valueLabel() const { return valueLabel_; }
  const std::shared_ptr<ui::View>& midScaleLine() const { return midScaleLine_; }
  const std::shared_ptr<ui::View>& zeroDot() const { return zeroDot_; }

  // A touch on the ruler itself scrolls the ticks.
  std::shared_ptr<ui::View> hitTest(cg::Point p, const ui::Event* event) override;

  void scrollViewDidScroll(ui::ScrollView&) override;
  void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

 protected:
  explicit AngleRuler(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  void build();
  void drawScales();
  void placeFixedParts();
  void showValue();
  void interactionEnded();
  void attachDelegate();
  double borderWidth() const;
  double pixelOffset() const;

  double value_ = 0;
  double laidOutWidth_ = 0;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Label> valueLabel_;
  std::shared_ptr<ui::View> midScaleLine_, midScaleLineBorder_, zeroDot_;
  std::shared_ptr<ui::GradientLayer> maskLayer_;
};

}  // namespace mirvok::QCropper
