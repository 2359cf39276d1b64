/*
 * Builds the tree's interactive controls from kit controls and composed views. A button expands
 * into a styled label under a control that takes the touches; a press writes a State, which
 * evaluates the node again and restyles the label. Switches and text fields work through
 * coordinators: updates put the newest binding there, and control events read it back from there.
 * A menu is a button that presents an action sheet, and the progress view is drawn from shapes
 * alone.
 */
#include "platform/swiftui/Controls.h"

#include "platform/swiftui/Context.h"
#include "platform/swiftui/GeometryReader.h"
#include "platform/swiftui/Graph.h"
#include "platform/swiftui/NodeView.h"
#include "platform/swiftui/Representable.h"
#include "platform/swiftui/Shapes.h"
#include "platform/swiftui/Stacks.h"
#include "platform/swiftui/Text.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace sui {

namespace {

// Opacity a label keeps while its button is held down; both built-in styles share it.
constexpr double kPressedOpacity = 0.2;
constexpr double kSwitchWidth = 51;

ui::Color accent() { return *ui::Color::named("systemBlue"); }

class PlainStyle final : public ButtonStyle {
 public:
  AnyView makeBody(const ButtonStyleConfiguration& c) const override {
    return c.label.opacity(c.isPressed ? kPressedOpacity : 1);
  }
};

class BorderlessStyle final : public ButtonStyle {
 public:
  // Only the destructive role changes the tint; cancel is coloured like a button with no role.
  AnyView makeBody(const ButtonStyleConfiguration& c) const override {
    const ui::Color tint =
        c.role == ButtonRole::destructive ? *ui::Color::named("destructiveTitle") : accent();
    return c.label.foregroundColor(tint).opacity(c.isPressed ? kPressedOpacity : 1);
  }
};

// The kit control behind a button: its whole frame takes the touches and runs the control's
// one tracking path.
class ButtonControl final : public ui::Control {
 public:
  // The actions need a weak pointer to the finished object, which a constructor cannot supply, so
  // creation goes through here. A strong capture would make the control own itself through its own
  // action list.
  static std::shared_ptr<ButtonControl> make() {
    auto c = std::shared_ptr<ButtonControl>(new ButtonControl());
    std::weak_ptr<ButtonControl> weak = c;
    // Dragging out and back in before lifting counts as pressed again, so the label dims, clears
    // and dims as the finger crosses the edge.
    c->addAction(ui::controlEvent::touchDown | ui::controlEvent::touchDragEnter,
                 [weak](ui::Control&) { if (auto s = weak.lock()) s->press(true); });
    c->addAction(ui::controlEvent::touchDragExit | ui::controlEvent::touchUpOutside |
                     ui::controlEvent::touchCancel,
                 [weak](ui::Control&) { if (auto s = weak.lock()) s->press(false); });
    c->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
      auto s = weak.lock();
      if (!s) return;
      // The press is cleared before the action runs, so whatever the action changes starts from an
      // unpressed button. The strong pointer taken above keeps the control alive until the action
      // returns.
      s->press(false);
      if (s->action) s->action();
    });
    return c;
  }
  // Returns the control itself and never a subview, so views inside the label cannot take the
  // touch away from the tracking.
  std::shared_ptr<ui::View> hitTest(cg::Point p, const ui::Event* e) override {
    if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled() || !pointInside(p, e))
      return nullptr;
    return shared_from_this();
  }
  void press(bool down) {
    if (pressed) pressed(down);
  }
  std::function<void()> action;
  std::function<void(bool)> pressed;

 private:
  ButtonControl() : ui::Control(cg::Rect{}) { setOpaque(false); }
};

class ButtonElement final : public Element {
 public:
  ButtonElement(AnyView label, std::function<void()> action, ButtonRole role)
      : label_(std::move(label)), action_(std::move(action)), role_(role) {}
  // Takes one state slot for the pressed flag and builds the label through the style in force at
  // this node. A press sets the flag, the node is evaluated again, and this runs with isPressed
  // true.
  void expand(Context& ctx, std::vector<Child>& out) const override {
    auto pressed = ctx.state(false);
    // updateView receives a node but no Context, so it cannot call the state hook; the handle is
    // left in the node's scratch for it.
    ctx.node().scratch<std::optional<State<bool>>>() = pressed;
    const auto style = ctx.environment().get<ButtonStyleKey>();
    out.push_back({style->makeBody({label_, pressed(), role_}), {}});
  }
  std::shared_ptr<ui::View> makeView(Node&) const override { return ButtonControl::make(); }
  // Refreshes the closures on the existing control, so a tap runs the action from the latest
  // update and not the one the control was made with.
  void updateView(Node& n, ui::View& v) const override {
    auto& c = static_cast<ButtonControl&>(v);
    c.action = action_;
    auto pressed = n.scratch<std::optional<State<bool>>>();
    c.pressed = [pressed](bool down) {
      // State::set asks for an evaluation even when the value is the same, so repeated events with
      // an unchanged flag are dropped here.
      if (pressed && pressed->get() != down) pressed->set(down);
    };
    c.setEnabled(n.environment().isEnabled);
  }
  bool hitTestable(const Node& n) const override { return n.environment().isEnabled; }

 private:
  AnyView label_;
  std::function<void()> action_;
  ButtonRole role_;
};

class SwitchRepresentable final : public ViewRepresentable {
 public:
  explicit SwitchRepresentable(Binding<bool> on) : on_(std::move(on)) {}
  struct Coordinator {
    std::optional<Binding<bool>> on;
  };
  std::shared_ptr<void> makeCoordinator() const override { return std::make_shared<Coordinator>(); }
  std::shared_ptr<ui::View> makeUIView(RepresentableContext& ctx) const override {
    auto sw = ui::Switch::make();
    auto coordinator = std::static_pointer_cast<Coordinator>(ctx.coordinator);
    // Captures the coordinator and not this value's binding: updateUIView can then swap the
    // binding without registering a second action.
    sw->addAction(ui::controlEvent::valueChanged, [coordinator](ui::Control& c) {
      if (coordinator->on) coordinator->on->set(static_cast<ui::Switch&>(c).isOn());
    });
    return sw;
  }
  void updateUIView(ui::View& v, RepresentableContext& ctx) const override {
    std::static_pointer_cast<Coordinator>(ctx.coordinator)->on = on_;
    auto& sw = static_cast<ui::Switch&>(v);
    // After a user's flip the switch already matches the binding and is left alone; only a change
    // from elsewhere moves it, without animation.
    if (sw.isOn() != on_.get()) sw.setOn(on_.get(), false);
    sw.setEnabled(ctx.environment.isEnabled);
  }

 private:
  Binding<bool> on_;
};

class TextFieldRepresentable final : public ViewRepresentable {
 public:
  TextFieldRepresentable(std::string title, Binding<std::string> text, TextFieldOptions o)
      : title_(std::move(title)), text_(std::move(text)), o_(std::move(o)) {}
  struct Coordinator final : ui::TextFieldDelegate {
    std::optional<Binding<std::string>> text;
    TextFieldOptions options;
  };
  std::shared_ptr<void> makeCoordinator() const override { return std::make_shared<Coordinator>(); }
  std::shared_ptr<ui::View> makeUIView(RepresentableContext& ctx) const override {
    auto tf = ui::TextField::make();
    auto c = std::static_pointer_cast<Coordinator>(ctx.coordinator);
    tf->delegate = c;
    tf->addAction(ui::controlEvent::editingChanged, [c](ui::Control& f) {
      if (c->text) c->text->set(static_cast<ui::TextField&>(f).text());
    });
    tf->addAction(ui::controlEvent::editingDidBegin, [c](ui::Control&) {
      // Writing only on a difference stops an echo: when updateUIView focuses the field because
      // the binding is true, this event finds it true already and sets nothing.
      if (c->options.focused && !c->options.focused->get()) c->options.focused->set(true);
    });
    tf->addAction(ui::controlEvent::editingDidEnd, [c](ui::Control&) {
      if (c->options.focused && c->options.focused->get()) c->options.focused->set(false);
    });
    tf->addAction(ui::controlEvent::editingDidEndOnExit, [c](ui::Control&) {
      if (c->options.onSubmit) c->options.onSubmit();
    });
    return tf;
  }
  void updateUIView(ui::View& v, RepresentableContext& ctx) const override {
    auto c = std::static_pointer_cast<Coordinator>(ctx.coordinator);
    c->text = text_;
    c->options = o_;
    auto& tf = static_cast<ui::TextField&>(v);
    tf.placeholder = o_.prompt.value_or(title_);
    if (ctx.environment.font) tf.font = *ctx.environment.font;
    // Typed text reaches the binding first and comes back equal, so the field being edited is not
    // rewritten with its own contents.
    if (tf.text() != text_.get()) tf.setText(text_.get());
    tf.setEnabled(ctx.environment.isEnabled);
    // Without a focus binding, updates never move focus; the field gains and loses it by touch
    // alone.
    if (!o_.focused) return;
    const bool want = o_.focused->get();
    // A field outside a window is skipped. The wish stays in the binding, so a later update can
    // still carry it out.
    if (want && !tf.isFirstResponder() && tf.window()) tf.becomeFirstResponder();
    if (!want && tf.isFirstResponder()) tf.resignFirstResponder();
  }
  // Takes the proposed width but keeps its own height: a proposal 200 wide gives 200 by the
  // intrinsic height, and no proposed width gives the intrinsic size.
  std::optional<cg::Size> sizeThatFits(const ProposedViewSize& p, ui::View& v,
                                       RepresentableContext&) const override {
    const cg::Size intrinsic = v.intrinsicContentSize();
    return cg::Size{p.width.value_or(intrinsic.width), intrinsic.height};
  }

 private:
  std::string title_;
  Binding<std::string> text_;
  TextFieldOptions o_;
};

}  // namespace

std::shared_ptr<const ButtonStyle> ButtonStyle::plain() {
  static const auto s = std::make_shared<const PlainStyle>();
  return s;
}
std::shared_ptr<const ButtonStyle> ButtonStyle::borderless() {
  static const auto s = std::make_shared<const BorderlessStyle>();
  return s;
}

AnyView Button(AnyView label, std::function<void()> action, ButtonRole role) {
  return AnyView(std::make_shared<ButtonElement>(std::move(label), std::move(action), role));
}
AnyView Button(std::string title, std::function<void()> action, ButtonRole role) {
  return Button(Text(std::move(title)), std::move(action), role);
}
// Stores the style in the environment, where ButtonElement::expand looks it up; with nothing
// stored, the key's default applies.
AnyView buttonStyle(const AnyView& view, std::shared_ptr<const ButtonStyle> style) {
  return view.environment([style](Environment& e) { e.set<ButtonStyleKey>(style); });
}

AnyView Toggle(AnyView label, Binding<bool> isOn) {
  // The spacer takes up the free width between label and switch, while the switch keeps a fixed
  // width.
  return HStack({std::move(label), Spacer(),
                 Representable(std::make_shared<SwitchRepresentable>(std::move(isOn)))
                     .frame(kSwitchWidth, std::nullopt)});
}

AnyView TextField(std::string title, Binding<std::string> text, TextFieldOptions options) {
  return Representable(
      std::make_shared<TextFieldRepresentable>(std::move(title), std::move(text), std::move(options)));
}

AnyView ProgressView(std::optional<double> fraction) {
  if (!fraction) {
    StrokeStyle dashed;
    dashed.lineWidth = 3;
    dashed.lineCap = LineCap::round;
    // Round caps add half the line width, 1.5, to each end of a dash, so 4 on and 6 off shows as
    // about 7 drawn and 3 clear.
    dashed.dash = {4, 6};
    return Circle().stroke(*ui::Color::named("secondaryLabel"), dashed).frame(20, 20);
  }
  // Clamping keeps the bar inside its track: 1.5 fills it and -0.2 leaves it empty. At 0.25 in a
  // space 200 wide, the filled part is 50.
  const double f = std::clamp(*fraction, 0.0, 1.0);
  return GeometryReader([f](const GeometryProxy& p) {
           return ZStack(Alignment::leading(),
                         {Capsule().fill(*ui::Color::named("systemGray4")),
                          Capsule().fill(accent()).frame(p.size().width * f, std::nullopt)});
         })
      .frame(std::nullopt, 4);
}

namespace {
class MenuHost {
 public:
  static void show(Node& n, const std::vector<MenuItem>& items) {
    ui::ViewController* host = n.graph().hostController();
    // With no hosting controller there is nothing to present from, so the tap has no effect.
    if (!host) return;
    auto sheet = ui::AlertController::make(std::nullopt, std::nullopt,
                                           ui::AlertController::Style::actionSheet);
    for (const auto& it : items) {
      const auto style = it.role == ButtonRole::destructive ? ui::AlertAction::Style::destructive
                         : it.role == ButtonRole::cancel    ? ui::AlertAction::Style::cancel
                                                            : ui::AlertAction::Style::defaultStyle;
      // Each alert action holds its own copy of the item's closure, so the sheet does not depend
      // on the item list after this returns. An item without an action just closes the sheet.
      sheet->addAction(ui::AlertAction::make(it.title, style, [a = it.action](ui::AlertAction&) {
        if (a) a();
      }));
    }
    sheet->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
    host->present(sheet, true);
  }
};

// A view with a body, not a bare Button, because the sheet's host is reached through a node and
// only a Context gives one.
struct MenuView {
  AnyView label;
  std::vector<MenuItem> items;
  AnyView body(Context& ctx) const {
    std::weak_ptr<Node> node = ctx.node().weak_from_this();
    // The node is held weakly because the button lives below it, and a strong capture would let
    // the subtree keep its own parent alive. The items are copied, as the closure can outlast this
    // view value.
    return Button(label, [node, items = items] {
      if (auto n = node.lock()) MenuHost::show(*n, items);
    });
  }
};
}  // namespace

AnyView Menu(AnyView label, std::vector<MenuItem> items) {
  return MenuView{std::move(label), std::move(items)};
}

}  // namespace sui
