/*
 * Attaches kit gesture recognisers to a view by wrapping its element in a modifier. Each
 * updateView call copies the current gesture value into the node's scratch storage and creates the
 * recogniser only the first time. The recogniser's callback reads that storage when it fires, so
 * it runs the latest closures rather than those it was created with.
 */
#include "platform/swiftui/Gestures.h"

#include <cmath>

#include "platform/swiftui/Node.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/View.h"

namespace sui {

namespace {

// Lets the recognisers of hosted views work alongside the view's others.
class Simultaneous final : public ui::GestureRecognizerDelegate {
 public:
  bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
    return true;
  }
};

// Turns a point in the view's own coordinates into the requested space. For a named space only the
// origin is added: origin (20, 50) and local (5, 5) give (25, 55).
cg::Point inSpace(const Node& n, const ui::View& v, cg::Point local, const CoordinateSpace& s) {
  switch (s.kind) {
    case CoordinateSpace::Kind::local: return local;
    case CoordinateSpace::Kind::global: return v.convert(local, nullptr);
    case CoordinateSpace::Kind::named: {
      const cg::Point o = n.frameInSpace(s.name).origin;
      return {o.x + local.x, o.y + local.y};
    }
  }
  return local;
}

class DragElement final : public ModifierElement {
 public:
  DragElement(std::shared_ptr<const Element> c, DragGesture g)
      : ModifierElement(std::move(c)), g_(std::move(g)) {}
  bool hitTestable(const Node& n) const override { return n.environment().isEnabled; }
  void updateView(Node& n, ui::View& v) const override {
    struct Recognizer {
      std::shared_ptr<ui::PanGestureRecognizer> pan;
      DragGesture gesture;
      Node* node = nullptr;
      bool moving = false;
    };
    // The callback below captures this reference, so the scratch value has to stay in place for as
    // long as the recogniser can fire.
    auto& r = n.scratch<Recognizer>();
    r.gesture = g_;
    r.node = &n;
    if (!r.pan) {
      r.pan = ui::PanGestureRecognizer::make([&r](ui::GestureRecognizer& g) {
        auto view = g.view();
        if (!view || !r.node) return;
        auto& pan = static_cast<ui::PanGestureRecognizer&>(g);
        const cg::Point t = pan.translation(view.get());
        const cg::Point at = inSpace(*r.node, *view, g.location(view.get()), r.gesture.coordinateSpace);
        // The start is worked out backwards from the translation: now at (130, 80) after moving
        // (30, 0) gives a start of (100, 80).
        const DragValue value{at, {at.x - t.x, at.y - t.y}, {t.x, t.y}};
        using S = ui::GestureRecognizer::State;
        // The kit's pan starts after 10 points; longer minimum distances wait here.
        if (!r.moving && std::hypot(t.x, t.y) < r.gesture.minimumDistance) return;
        // Once set, small translations pass the check above, so dragging back towards the start
        // still reports. With a minimum of 30, a drag that ends at 20 without ever reaching 30
        // reports nothing, not even its end.
        r.moving = g.state() == S::began || g.state() == S::changed;
        if ((g.state() == S::began || g.state() == S::changed) && r.gesture.onChanged)
          r.gesture.onChanged(value);
        if (g.state() == S::ended && r.gesture.onEnded) r.gesture.onEnded(value);
      });
      v.addGestureRecognizer(r.pan);
    }
    r.pan->setEnabled(n.environment().isEnabled);
  }

 private:
  DragGesture g_;
};

class LongPressElement final : public ModifierElement {
 public:
  LongPressElement(std::shared_ptr<const Element> c, LongPressGesture g)
      : ModifierElement(std::move(c)), g_(std::move(g)) {}
  bool hitTestable(const Node& n) const override { return n.environment().isEnabled; }
  void updateView(Node& n, ui::View& v) const override {
    struct Recognizer {
      std::shared_ptr<ui::LongPressGestureRecognizer> press;
      std::shared_ptr<Simultaneous> delegate = std::make_shared<Simultaneous>();
      std::function<void()> action;
    };
    auto& r = n.scratch<Recognizer>();
    r.action = g_.onEnded;
    if (!r.press) {
      r.press = ui::LongPressGestureRecognizer::make([&r](ui::GestureRecognizer& g) {
        // Runs when the press is recognised, with the finger still down, and not on release.
        if (g.state() == ui::GestureRecognizer::State::began && r.action) r.action();
      });
      r.press->setDelegate(r.delegate);
      v.addGestureRecognizer(r.press);
    }
    // Set on every update, since the recogniser outlives the gesture value it was created for.
    r.press->minimumPressDuration = g_.minimumDuration;
    r.press->setEnabled(n.environment().isEnabled);
  }

 private:
  LongPressGesture g_;
};

}  // namespace

AnyView gesture(const AnyView& view, DragGesture drag) {
  return AnyView(std::make_shared<DragElement>(view.element(), std::move(drag)));
}

AnyView simultaneousGesture(const AnyView& view, LongPressGesture press) {
  return AnyView(std::make_shared<LongPressElement>(view.element(), std::move(press)));
}

}  // namespace sui
