#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/ScrollView.h"

namespace mirvok {

// The fade of a horizontal strip: the opacity at the leading and trailing edges (1: no fade,
// 0: fully faded) and the share of the width each fade takes.
struct EdgeFade {
  double leadingAlpha = 1, trailingAlpha = 1, band = 0;
  friend bool operator==(const EdgeFade&, const EdgeFade&) = default;
};

// Every strip of the app fades over this length.
constexpr double kEdgeFadeLength = 56;

// The fade for a strip `width` wide whose content can still scroll `towardsLeading` and
// `towardsTrailing` points: each edge fades linearly over the first `fadeLength` points.
EdgeFade edgeFade(double towardsLeading, double towardsTrailing, double fadeLength, double width);
// A scroll view's fade from its offset, content size and adjusted insets; none when it has no
// width.
std::optional<EdgeFade> scrollViewEdgeFade(const ui::ScrollView& scrollView, double fadeLength);
// A declarative strip's fade from its content's frame in the strip's coordinate space; no fade
// (opaque at both ends) before the content has reported a frame, or without width.
EdgeFade contentFrameEdgeFade(const std::optional<cg::Rect>& contentFrame, double width,
                              double fadeLength);

// Keeps a UIKit scroll view's mask, a horizontal gradient, in step with its scrolling, content
// size and bounds. Holds the scroll view weakly; its observation ends with it.
class ScrollEdgeFadeController : public std::enable_shared_from_this<ScrollEdgeFadeController> {
 public:
  static std::shared_ptr<ScrollEdgeFadeController> make(
      const std::shared_ptr<ui::ScrollView>& scrollView, double fadeLength);
  ~ScrollEdgeFadeController();
  ScrollEdgeFadeController(const ScrollEdgeFadeController&) = delete;
  ScrollEdgeFadeController& operator=(const ScrollEdgeFadeController&) = delete;

  // Four colours and locations, set without animation.
  void updateMask();
  const std::shared_ptr<ui::GradientLayer>& mask() const { return mask_; }

 private:
  ScrollEdgeFadeController(const std::shared_ptr<ui::ScrollView>& scrollView, double fadeLength);
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::GradientLayer> mask_;
  double width_;
  uint64_t observation_ = 0;
};

// Attaches a fade controller to the scroll view for as long as it lives; once only.
void installHorizontalEdgeFade(ui::ScrollView& scrollView, double fadeLength);

}  // namespace mirvok
