/*
 * Fades the ends of a horizontal strip according to how far its content can still scroll. The
 * scroll view and declarative variants each reduce their geometry to two distances, and edgeFade()
 * turns these into opacities and a band. For a scroll view, the controller repeats this on every
 * geometry change and writes the result into a gradient mask. The scroll view owns the controller
 * as an associated object.
 */
#include "ui/ScrollEdgeFadeController.h"

#include <algorithm>

#include "platform/uikit/Transaction.h"

namespace mirvok {
namespace {

double fadeAlpha(double distance, double fadeLength) {
  // Avoids dividing by zero: without a fade length, an edge is either fully faded or opaque.
  if (!(fadeLength > 0)) return distance > 0 ? 0 : 1;
  // A distance of 28 over a length of 56 gives 0.5. Negative distances, as in a rubber band, count
  // as 0 and give 1.
  return 1 - std::min(std::max(distance, 0.0) / fadeLength, 1.0);
}

// The key of the controller among the scroll view's associated objects.
const char kFadeKey = 0;

}  // namespace

EdgeFade edgeFade(double towardsLeading, double towardsTrailing, double fadeLength, double width) {
  // The cap of 0.5 keeps the gradient's locations in order: 56 / 80 would be 0.7, and the two
  // bands would cross.
  return {fadeAlpha(towardsLeading, fadeLength), fadeAlpha(towardsTrailing, fadeLength),
          std::min(fadeLength / width, 0.5)};
}

std::optional<EdgeFade> scrollViewEdgeFade(const ui::ScrollView& scrollView, double fadeLength) {
  const double width = scrollView.bounds().width();
  if (!(width > 0)) return std::nullopt;
  const ui::EdgeInsets insets = scrollView.adjustedContentInset();
  const double offset = scrollView.contentOffset().x;
  // The largest resting offset. Content of 200 in a width of 300 would give -100; the max lifts it
  // to the start, so neither edge fades.
  const double furthest =
      std::max(scrollView.contentSize().width + insets.right - width, -insets.left);
  return edgeFade(insets.left + offset, furthest - offset, fadeLength, width);
}

EdgeFade contentFrameEdgeFade(const std::optional<cg::Rect>& contentFrame, double width,
                              double fadeLength) {
  if (!contentFrame || !(width > 0)) return {1, 1, 0};
  // Scrolling moves the frame left: a minX of -28 means 28 points lie towards the leading edge.
  return edgeFade(-contentFrame->minX(), contentFrame->maxX() - width, fadeLength, width);
}

ScrollEdgeFadeController::ScrollEdgeFadeController(const std::shared_ptr<ui::ScrollView>& scrollView,
                                                   double fadeLength)
    : scrollView_(scrollView), mask_(ui::GradientLayer::make()), width_(fadeLength) {
  mask_->setStartPoint({0, 0.5});
  mask_->setEndPoint({1, 0.5});
}

std::shared_ptr<ScrollEdgeFadeController> ScrollEdgeFadeController::make(
    const std::shared_ptr<ui::ScrollView>& scrollView, double fadeLength) {
  std::shared_ptr<ScrollEdgeFadeController> controller(
      new ScrollEdgeFadeController(scrollView, fadeLength));
  scrollView->layer().setMask(controller->mask_);
  // Offset, content size and bounds changes all arrive here.
  std::weak_ptr<ScrollEdgeFadeController> weak = controller;
  // The capture is weak because the scroll view may own the controller; a strong one would keep
  // both alive.
  controller->observation_ = scrollView->addGeometryObserver([weak](ui::ScrollView&) {
    if (auto self = weak.lock()) self->updateMask();
  });
  controller->updateMask();
  return controller;
}

ScrollEdgeFadeController::~ScrollEdgeFadeController() {
  if (auto scrollView = scrollView_.lock()) scrollView->removeGeometryObserver(observation_);
}

void ScrollEdgeFadeController::updateMask() {
  auto scrollView = scrollView_.lock();
  if (!scrollView) return;
  const auto fade = scrollViewEdgeFade(*scrollView, width_);
  if (!fade) return;
  ui::Transaction::begin();
  // Implicit layer animations would make the mask lag behind the scrolling.
  ui::Transaction::setDisableActions(true);
  // The bounds' origin is the scroll offset, so the mask has to follow it to stay over the visible
  // part.
  mask_->setFrame(scrollView->bounds());
  // A mask uses only the alpha of its colours, so the black itself never shows.
  mask_->setColors({ui::Color::white(0, fade->leadingAlpha), ui::Color::white(0, 1),
                    ui::Color::white(0, 1), ui::Color::white(0, fade->trailingAlpha)});
  mask_->setLocations({0, fade->band, 1 - fade->band, 1});
  ui::Transaction::commit();
}

void installHorizontalEdgeFade(ui::ScrollView& scrollView, double fadeLength) {
  // The key's address identifies the entry. A second call changes nothing, even with another
  // length.
  if (scrollView.associatedObject(&kFadeKey)) return;
  auto self = std::static_pointer_cast<ui::ScrollView>(scrollView.shared_from_this());
  scrollView.setAssociatedObject(&kFadeKey, ScrollEdgeFadeController::make(self, fadeLength));
}

}  // namespace mirvok
