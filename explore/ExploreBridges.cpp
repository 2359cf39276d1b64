/*
 * Puts invisible views behind explore pages that find the UIKit objects around them by walking up
 * the view tree once they are in a window. One finds the navigation controller and adds a pan to
 * its view that pops the top page. The other finds the enclosing scroll view, puts back the offset
 * saved in the shared ExploreSessionState and then records later offsets under its key. The
 * callbacks hold views and controllers weakly, so a pending block or gesture does not keep a
 * closed page alive.
 */
#include "explore/ExploreBridges.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {
namespace {

constexpr double kEdgeWidth = 24;
// Together with kRestoreInterval this gives late content about 20 × 0.05 = 1 s to grow before a
// restore settles for the nearest offset.
constexpr int kRestoreRetries = 20;
constexpr double kRestoreInterval = 0.05;

// Starts at v itself and climbs the superviews to the first one owned by a view controller; null
// when the chain ends without one.
ui::ViewController* owningController(ui::View* v) {
  for (; v; v = v->superview().get())
    if (auto* vc = dynamic_cast<ui::ViewController*>(v->owner())) return vc;
  return nullptr;
}

// The swipe's delegate: it begins only from the left edge, and only while the stack holds
// more than its root.
class PopCoordinator final : public ui::GestureRecognizerDelegate {
 public:
  std::weak_ptr<ui::NavigationController> navigationController;
  std::shared_ptr<ui::PanGestureRecognizer> recognizer;

  // The x is measured in the view the recognizer sits on, so a touch at 24 is taken and one at 25
  // is refused.
  bool shouldReceive(ui::GestureRecognizer& g, const ui::Touch& touch) override {
    auto view = g.view();
    return view && touch.location(view.get()).x <= kEdgeWidth;
  }
  // The stack is counted when the swipe starts, not when the pan is installed, because pages are
  // pushed and popped in between.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override {
    auto nav = navigationController.lock();
    return nav && nav->viewControllers().size() > 1;
  }
  // The page's own scroll views go on hearing the touches.
  bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
    return true;
  }
};

class ProbeView final : public ui::View {
 public:
  static std::shared_ptr<ProbeView> make() {
    auto v = std::shared_ptr<ProbeView>(new ProbeView);
    v->setUserInteractionEnabled(false);
    return v;
  }
  std::shared_ptr<PopCoordinator> coordinator = std::make_shared<PopCoordinator>();

 protected:
  ProbeView() : ui::View(cg::Rect{}) {}
  void didMoveToWindow() override {
    // Leaving a window runs this hook too, and then there is no controller to look for.
    if (!window()) return;
    auto* vc = owningController(this);
    auto* nav = vc ? vc->navigationController() : nullptr;
    if (!nav) return;
    auto shared = std::static_pointer_cast<ui::NavigationController>(nav->shared_from_this());
    // A return to a window under the same controller keeps the pan that is already installed.
    if (coordinator->navigationController.lock() == shared) return;
    coordinator->navigationController = shared;
    // Under a different controller the old pan is taken off its view first, so the former stack
    // stops answering it.
    if (coordinator->recognizer) {
      if (auto old = coordinator->recognizer->view()) old->removeGestureRecognizer(coordinator->recognizer.get());
    }
    std::weak_ptr<ui::NavigationController> weakNav = shared;
    auto pan = ui::PanGestureRecognizer::make([weakNav](ui::GestureRecognizer& g) {
      auto nav = weakNav.lock();
      if (!nav || g.state() != ui::GestureRecognizer::State::ended) return;
      auto& p = static_cast<ui::PanGestureRecognizer&>(g);
      const double width = nav->view()->bounds().width();
      // Decided once, on release: at a width of 390 a slow drag must end more than 130 to the
      // right, while a flick faster than 500 pops at any distance.
      if (p.translation(nav->view().get()).x > width / 3 || p.velocity(nav->view().get()).x > 500)
        nav->popViewController(true);
    });
    pan->setDelegate(coordinator);
    coordinator->recognizer = pan;
    shared->view()->addGestureRecognizer(pan);
  }
};

class PopEnablerRepresentable final : public sui::ViewRepresentable {
 public:
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    return ProbeView::make();
  }
  void updateUIView(ui::View&, sui::RepresentableContext&) const override {}
};

class KeeperView final : public ui::View {
 public:
  static std::shared_ptr<KeeperView> make(std::string key,
                                          std::shared_ptr<ExploreSessionState> session) {
    auto v = std::shared_ptr<KeeperView>(new KeeperView(std::move(key), std::move(session)));
    v->setUserInteractionEnabled(false);
    return v;
  }
  // The scroll view may outlive this view, so its observer is removed here; an observation_ of 0
  // means none was added.
  ~KeeperView() override {
    if (auto sv = scrollView_.lock(); sv && observation_) sv->removeGeometryObserver(observation_);
  }
  void setKey(std::string key) { key_ = std::move(key); }

 protected:
  KeeperView(std::string key, std::shared_ptr<ExploreSessionState> session)
      : ui::View(cg::Rect{}), key_(std::move(key)), session_(std::move(session)) {}

  void didMoveToWindow() override {
    if (!window() || observation_) return;
    std::weak_ptr<KeeperView> weak =
        std::static_pointer_cast<KeeperView>(shared_from_this());
    // The search for the scroll view waits for a later turn of the main queue. Two moves into a
    // window can queue it twice, and attach's own check of observation_ makes the second a no-op.
    fnd::DispatchQueue::main()->async([weak] {
      if (auto self = weak.lock()) self->attach();
    });
  }

 private:
  void attach() {
    if (observation_) return;
    std::shared_ptr<ui::ScrollView> scroll;
    for (auto v = superview(); v; v = v->superview())
      if ((scroll = std::dynamic_pointer_cast<ui::ScrollView>(v))) break;
    if (!scroll) return;
    scrollView_ = scroll;
    // Runs before the observer is added, so this first jump is not itself recorded as a new
    // offset.
    if (auto it = session_->scrollOffsets.find(key_); it != session_->scrollOffsets.end())
      restore(*scroll, kRestoreRetries, it->second);
    std::weak_ptr<KeeperView> weak = std::static_pointer_cast<KeeperView>(shared_from_this());
    observation_ = scroll->addGeometryObserver([weak](ui::ScrollView& sv) {
      const cg::Point offset = sv.contentOffset();
      fnd::DispatchQueue::main()->async([weak, offset] {
        auto self = weak.lock();
        // Checked when the block runs, not when the scroll view moved: an offset from a restore
        // still waiting to retry, or from a page already out of its window, must not replace the
        // saved one.
        if (!self || self->isRestoring_ || !self->window()) return;
        self->session_->scrollOffsets[self->key_] = offset;
      });
    });
  }

  // Jumps as near to the target as the content allows and tries again while it falls short. With a
  // target y of 300, no insets, bounds 600 high and content only 200 high, the first try lands on
  // 0; once the content is 1000 high the limit is 400 and 300 is reached.
  void restore(ui::ScrollView& sv, int retriesLeft, cg::Point target) {
    isRestoring_ = true;
    const cg::Point clamped = clampedOffset(sv, target);
    sv.setContentOffset(clamped, false);
    const bool short_ = std::abs(clamped.x - target.x) >= 1 || std::abs(clamped.y - target.y) >= 1;
    if (short_ && retriesLeft >= 1 && !sv.isTracking()) {
      std::weak_ptr<KeeperView> weak = std::static_pointer_cast<KeeperView>(shared_from_this());
      std::weak_ptr<ui::ScrollView> weakScroll =
          std::static_pointer_cast<ui::ScrollView>(sv.shared_from_this());
      fnd::DispatchQueue::main()->asyncAfter(kRestoreInterval, [weak, weakScroll, retriesLeft,
                                                                target] {
        auto self = weak.lock();
        auto scroll = weakScroll.lock();
        if (!self) return;
        // A finger on the scroll view ends the restore, as another jump would pull the page from
        // under it. The flag has to be cleared on this path too, or no later offset would be
        // recorded.
        if (!scroll || scroll->isTracking()) {
          self->isRestoring_ = false;
          return;
        }
        self->restore(*scroll, retriesLeft - 1, target);
      });
      return;
    }
    isRestoring_ = false;
  }

  std::string key_;
  std::shared_ptr<ExploreSessionState> session_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  uint64_t observation_ = 0;
  bool isRestoring_ = false;
};

class KeeperRepresentable final : public sui::ViewRepresentable {
 public:
  KeeperRepresentable(std::string key, std::shared_ptr<ExploreSessionState> session)
      : key_(std::move(key)), session_(std::move(session)) {}
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    return KeeperView::make(key_, session_);
  }
  void updateUIView(ui::View& v, sui::RepresentableContext&) const override {
    static_cast<KeeperView&>(v).setKey(key_);
  }

 private:
  std::string key_;
  std::shared_ptr<ExploreSessionState> session_;
};

struct ScrollOffsetKeeping {
  sui::AnyView content;
  std::string name;
  sui::AnyView body(sui::Context& ctx) const {
    const auto session = ctx.environment().get<ExploreSessionKey>();
    // KeeperView uses its session without a null check, so this return is what guarantees it one.
    if (!session) return content;
    const std::string key = scrollOffsetKey(ctx.environment().get<ExploreRouteKey>(), name);
    return content.background(
        sui::Representable(std::make_shared<KeeperRepresentable>(key, session)));
  }
};

}  // namespace

sui::AnyView InteractivePopEnabler() {
  return sui::Representable(std::make_shared<PopEnablerRepresentable>());
}

sui::AnyView exploreScrollOffset(const sui::AnyView& content, const std::string& name) {
  return ScrollOffsetKeeping{content, name};
}

// The upper limits are raised to at least the lower ones, since std::clamp needs an ordered range.
// Content 100 high in bounds 800 high with insets 50 and 34 gives 100 - 800 + 34 = -666, raised to
// -50, so -50 is the only y left.
cg::Point clampedOffset(const ui::ScrollView& sv, cg::Point target) {
  const auto inset = sv.adjustedContentInset();
  const cg::Size content = sv.contentSize();
  const cg::Size bounds = sv.bounds().size;
  const double minX = -inset.left, minY = -inset.top;
  const double maxX = std::max(minX, content.width - bounds.width + inset.right);
  const double maxY = std::max(minY, content.height - bounds.height + inset.bottom);
  return {std::clamp(target.x, minX, maxX), std::clamp(target.y, minY, maxY)};
}

}  // namespace mirvok
