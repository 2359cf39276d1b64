/*
 * Keeps kit view controllers in step with bindings, for sheets, alerts and navigation stacks.
 * Evaluating or updating a node queues an action on the graph, which later compares the binding
 * with what is on screen and presents, dismisses, pushes or pops. Changes that start in the kit
 * are written back to the binding, so both sides end up agreeing. Controllers and stacks live in
 * the node's scratch, because elements are replaced by new descriptions while the node stays.
 * Pages reach their stack through the environment.
 */
#include "platform/swiftui/Presentation.h"

#include "platform/swiftui/Context.h"
#include "platform/swiftui/HostingController.h"
#include "platform/swiftui/NodeView.h"
#include "platform/swiftui/Stacks.h"
#include "platform/swiftui/Text.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/NavigationController.h"

namespace sui {

namespace {

constexpr double kBarHeight = 44;

// Presents while the binding holds. The presentation is brought in line after each
// evaluation, once layout is done.
class PresentingElement : public ModifierElement {
 public:
  PresentingElement(std::shared_ptr<const Element> c, Binding<bool> shown)
      : ModifierElement(std::move(c)), shown_(std::move(shown)) {}
  bool isTransparent() const override { return true; }
  void expand(Context& ctx, std::vector<Child>& out) const override {
    ModifierElement::expand(ctx, out);
    // The node is held weakly so that the queued action does not keep it alive, and checked for
    // attachment because it may have left the tree by then. The element is held strongly, so the
    // sync uses the binding and content it was queued with.
    std::weak_ptr<Node> weak = ctx.node().weak_from_this();
    auto self = std::static_pointer_cast<const PresentingElement>(shared());
    ctx.node().graph().enqueueAction([weak, self] {
      if (auto n = weak.lock(); n && n->isAttached()) self->sync(*n);
    });
  }
  // The node is leaving, so the controller goes without animation. One that is already on its way
  // out is left to finish.
  void disappear(Node& n) const override {
    if (!n.graph().hostController()) return;
    if (auto vc = n.scratch<std::weak_ptr<ui::ViewController>>().lock())
      if (vc->presentingViewController() && !vc->isBeingDismissed()) vc->dismiss(false);
  }

 protected:
  virtual std::shared_ptr<ui::ViewController> make(Node& n) const = 0;
  // Called on each sync while the presentation is up and still wanted. The default does nothing,
  // so an alert keeps the title and buttons it was made with.
  virtual void refresh(ui::ViewController&) const {}
  const Binding<bool>& shown() const { return shown_; }

 private:
  std::shared_ptr<const PresentingElement> shared() const { return self_.lock(); }
  void sync(Node& n) const {
    auto& weakVC = n.scratch<std::weak_ptr<ui::ViewController>>();
    auto vc = weakVC.lock();
    // A controller that is gone or being dismissed does not count as up, so a binding that turns
    // true again during a dismissal gets a new controller.
    const bool up = vc && vc->presentingViewController() && !vc->isBeingDismissed();
    const bool want = shown_.get();
    if (want && !up) {
      ui::ViewController* host = n.graph().hostController();
      // Nothing is recorded without a host, so the next evaluation tries again.
      if (!host) return;
      vc = make(n);
      weakVC = vc;
      host->present(vc, true);
    } else if (!want && up) {
      vc->dismiss(true);
    } else if (want && up) {
      refresh(*vc);
    }
  }

 public:
  // Weak, since a strong pointer to itself would keep the element alive for good. It must be set
  // right after construction, because `expand` locks it and the queued sync calls through the
  // result.
  std::weak_ptr<const PresentingElement> self_;

 private:
  Binding<bool> shown_;
};

// Presenting elements have to be made here, as `self_` can only be filled in once a shared_ptr
// owns the element.
template <class E, class... A>
AnyView presenting(A&&... a) {
  auto e = std::make_shared<E>(std::forward<A>(a)...);
  e->self_ = e;
  return AnyView(e);
}

class SheetElement final : public PresentingElement {
 public:
  SheetElement(std::shared_ptr<const Element> c, Binding<bool> shown,
               std::function<AnyView()> content, SheetOptions o, bool fullScreen)
      : PresentingElement(std::move(c), std::move(shown)), content_(std::move(content)),
        o_(std::move(o)), fullScreen_(fullScreen) {}

 protected:
  std::shared_ptr<ui::ViewController> make(Node&) const override {
    auto vc = HostingController::make(content_());
    if (fullScreen_) {
      vc->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    } else {
      vc->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
      auto* sheet = vc->sheetPresentationController();
      sheet->detents = o_.detents;
      sheet->prefersGrabberVisible = o_.dragIndicatorVisible;
    }
    // Brings the binding down when the sheet is closed from the kit. If the binding caused the
    // dismissal it is already false and is not set a second time.
    vc->onDismiss = [shown = shown()] {
      if (shown.get()) shown.set(false);
    };
    return vc;
  }
  void refresh(ui::ViewController& vc) const override {
    // The cast relies on the controller having come from `make` above, which builds a
    // HostingController.
    static_cast<HostingController&>(vc).setRootView(content_());
  }

 private:
  std::function<AnyView()> content_;
  SheetOptions o_;
  bool fullScreen_;
};

class AlertElement final : public PresentingElement {
 public:
  AlertElement(std::shared_ptr<const Element> c, std::string title, Binding<bool> shown,
               std::vector<AlertButton> buttons, std::optional<std::string> message)
      : PresentingElement(std::move(c), std::move(shown)), title_(std::move(title)),
        buttons_(std::move(buttons)), message_(std::move(message)) {}

 protected:
  std::shared_ptr<ui::ViewController> make(Node&) const override {
    auto alert = ui::AlertController::make(title_, message_, ui::AlertController::Style::alert);
    auto buttons = buttons_;
    // An alert without buttons would leave the user no way to close it, so it gets one that only
    // clears the binding.
    if (buttons.empty()) buttons.push_back({"OK", ButtonRole::cancel, {}});
    for (const auto& b : buttons) {
      const auto style = b.role == ButtonRole::destructive ? ui::AlertAction::Style::destructive
                         : b.role == ButtonRole::cancel    ? ui::AlertAction::Style::cancel
                                                           : ui::AlertAction::Style::defaultStyle;
      alert->addAction(ui::AlertAction::make(
          b.title, style, [shown = shown(), action = b.action](ui::AlertAction&) {
            // The binding is cleared before the action runs, so an action that sets it to true
            // again is not undone.
            shown.set(false);
            if (action) action();
          }));
    }
    return alert;
  }

 private:
  std::string title_;
  std::vector<AlertButton> buttons_;
  std::optional<std::string> message_;
};

// Navigation: pages are hosting controllers in a kit navigation controller whose bar is
// hidden; each page draws its own bar (back button, principal item).
struct NavigationKey {
  struct Value {
    std::function<void(const std::string&)> push;
    std::function<void()> back;  // null on the root page
  };
  // Outside a navigation stack both functions are empty, so callers test them before use.
  static Value defaultValue() { return {}; }
};

// Only carries the item. It is not shown where the modifier sits; the page's bar finds it with
// `principalIn` and builds it as its own child.
class PrincipalElement final : public ModifierElement {
 public:
  PrincipalElement(std::shared_ptr<const Element> c, AnyView item)
      : ModifierElement(std::move(c)), item_(std::move(item)) {}
  bool isTransparent() const override { return true; }
  const AnyView& item() const { return item_; }

 private:
  AnyView item_;
};

// Searches the whole subtree depth first, so the outermost item wins, and among siblings the
// earliest.
const PrincipalElement* principalIn(const Node& n) {
  if (auto* p = dynamic_cast<const PrincipalElement*>(&n.element())) return p;
  for (const auto& c : n.children())
    if (auto* p = principalIn(*c)) return p;
  return nullptr;
}

class HiddenBarElement final : public ModifierElement {
 public:
  using ModifierElement::ModifierElement;
  bool isTransparent() const override { return true; }
};

// Looked for down the page's chain of single children (its modifiers), not in its content.
bool barHiddenIn(const Node& n) {
  // A node with several children is still tested itself, but ends the walk.
  for (const Node* at = &n; at; at = at->children().size() == 1 ? at->children()[0].get() : nullptr)
    if (dynamic_cast<const HiddenBarElement*>(&at->element())) return true;
  return false;
}

// Whether a sibling of the bar (the page's content) hides it.
bool isBarHidden(const Node& bar) {
  if (!bar.parent()) return false;
  for (const auto& sibling : bar.parent()->children())
    if (sibling.get() != &bar && barHiddenIn(*sibling)) return true;
  return false;
}

// The bar over a page: the back button on pushed pages, the page's principal item centred.
class BarElement final : public Element {
 public:
  // The bar comes before the page content in the stack and so is evaluated first. Building its
  // children during layout lets it look for the principal item and the hidden mark once its
  // siblings have nodes of their own.
  bool buildsChildrenInLayout() const override { return true; }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    // A hidden bar keeps its place in the stack at height 0, so its node stays when the bar is
    // shown again.
    return {p.width.value_or(0), isBarHidden(n) ? 0 : kBarHeight};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    const auto nav = n.environment().get<NavigationKey>();
    std::vector<Child> kids;
    if (isBarHidden(n)) {
      // Drops the children left from a time when the bar was shown.
      n.setChildren({});
      return;
    }
    if (nav.back)
      kids.push_back({HStack({Button(Text("Back"), nav.back).accessibilityIdentifier("navigationBackButton"),
                              Spacer()})
                          .padding(edges::horizontal, 16),
                      "back"});
    if (n.parent())
      for (const auto& sibling : n.parent()->children())
        if (sibling.get() != &n)
          if (auto* p = principalIn(*sibling)) kids.push_back({p->item(), "principal"});
    n.setChildren(std::move(kids));
    // Each child is centred over the whole bar rather than laid out side by side. The back row
    // fills the width through its Spacer, which keeps the button at the leading edge, and the
    // principal item stays in the middle whether or not there is a button.
    for (Node* c : n.layoutChildren()) {
      const cg::Size s = c->measure(ProposedViewSize::of(size));
      c->place({Alignment::center().position(s, size), s});
    }
  }
};

// Stacks the bar on top of the content with no gap. The unbounded maximum frame lets short content
// fill the page, held to the top.
AnyView page(AnyView content) {
  FlexibleFrame fill;
  fill.maxWidth = fill.maxHeight = infinity;
  fill.alignment = Alignment::top();
  return VStack(HorizontalAlignment::center, 0.0,
                {AnyView(std::make_shared<BarElement>()), std::move(content).frame(fill)});
}

class NavigationStackElement final : public Element {
 public:
  NavigationStackElement(Binding<std::vector<std::string>> path, AnyView root,
                         std::function<AnyView(const std::string&)> destination)
      : path_(std::move(path)), root_(std::move(root)), destination_(std::move(destination)) {}
  // Kept in the node's scratch across updates. After a sync, `pages` is one longer than `values`:
  // pages[i] shows values[i - 1], and pages[0] is the root.
  struct Stack {
    std::shared_ptr<ui::NavigationController> nav;
    std::vector<std::shared_ptr<HostingController>> pages;  // the root first
    std::vector<std::string> values;
    Binding<std::vector<std::string>> path = Binding<std::vector<std::string>>::constant({});
  };
  cg::Size sizeThatFits(Node&, const ProposedViewSize& p) const override {
    return p.replacingUnspecifiedDimensions();
  }
  bool hitTestable(const Node&) const override { return true; }
  void updateView(Node& n, ui::View& v) const override {
    auto& s = n.scratch<Stack>();
    // Stored on every update so that closures held by older pages, which go through the node,
    // reach the current binding.
    s.path = path_;
    if (!s.nav) {
      ui::ViewController* host = n.graph().hostController();
      // Without a host the stack is not built yet; a later update tries again.
      if (!host) return;
      s.pages.push_back(makePage(n, root_, false));
      s.nav = ui::NavigationController::make(s.pages.front());
      s.nav->setNavigationBarHidden(true);
      // Follows the kit's order for a child controller: add the child, add its view, then tell it
      // that the move is complete.
      host->addChild(s.nav);
      v.addSubview(s.nav->view());
      s.nav->didMoveToParent(host);
    }
    s.nav->view()->setFrame({{0, 0}, v.bounds().size});
    s.pages.front()->setRootView(page(root_));
    std::weak_ptr<Node> weak = n.weak_from_this();
    auto self = self_.lock();
    // The path is compared later, in a queued action, and not while views are being updated.
    n.graph().enqueueAction([weak, self] {
      if (auto node = weak.lock(); node && node->isAttached() && self) self->syncPath(*node);
    });
  }
  void dismantle(Node& n) const override {
    auto& s = n.scratch<Stack>();
    if (s.nav) {
      s.nav->view()->removeFromSuperview();
      s.nav->removeFromParent();
    }
  }
  std::weak_ptr<const NavigationStackElement> self_;

 private:
  std::shared_ptr<HostingController> makePage(Node& n, const AnyView& content, bool pushed) const {
    auto vc = HostingController::make(page(content));
    std::weak_ptr<Node> weak = n.weak_from_this();
    Environment env = vc->graph().baseEnvironment();
    NavigationKey::Value nav;
    // Only appends to the path. The page itself appears when a later sync finds the longer path,
    // so links and outside changes to the binding take the same route.
    nav.push = [weak](const std::string& value) {
      auto node = weak.lock();
      if (!node) return;
      auto& s = node->scratch<Stack>();
      auto p = s.path.get();
      p.push_back(value);
      s.path.set(std::move(p));
    };
    // The page is held weakly because its own environment stores this closure; a strong pointer
    // would make the controller own itself.
    if (pushed) nav.back = [weak = std::weak_ptr<HostingController>(vc)] {
      if (auto page = weak.lock()) page->graph().baseEnvironment().dismiss();
    };
    // The environment is a copy, so the new value counts only once it is handed back to the page's
    // graph.
    env.set<NavigationKey>(nav);
    vc->graph().setBaseEnvironment(std::move(env));
    return vc;
  }
  // Pushes and pops pages until they match the path.
  void syncPath(Node& n) const {
    auto& s = n.scratch<Stack>();
    if (!s.nav) return;
    const auto want = s.path.get();
    // Length of the shared start of both lists. With values a, b, c and a path of a, x it is 1:
    // the root and page a stay, b and c are dropped, and x is built.
    size_t common = 0;
    while (common < want.size() && common < s.values.size() && want[common] == s.values[common])
      ++common;
    // Kept pages get fresh content even when the path is unchanged, since `destination_` may now
    // build something else. The root is skipped because `updateView` has already set it.
    for (size_t i = 1; i < s.pages.size(); ++i) {
      if (i - 1 < common) s.pages[i]->setRootView(page(destination_(s.values[i - 1])));
    }
    if (common == want.size() && common == s.values.size()) return;
    s.pages.resize(common + 1);
    s.values.resize(common);
    for (size_t i = common; i < want.size(); ++i) {
      auto vc = makePage(n, destination_(want[i]), true);
      std::weak_ptr<Node> weak = n.weak_from_this();
      // Popped in the kit: the path loses this page and those above it.
      vc->onDismiss = [weak, depth = i] {
        auto node = weak.lock();
        if (!node) return;
        auto& st = node->scratch<Stack>();
        auto p = st.path.get();
        if (p.size() > depth) {
          p.resize(depth);
          st.path.set(std::move(p));
        }
      };
      s.pages.push_back(vc);
      s.values.push_back(want[i]);
    }
    // The whole list is handed over in one call, so dropping several pages and adding others is a
    // single change for the kit.
    std::vector<std::shared_ptr<ui::ViewController>> vcs(s.pages.begin(), s.pages.end());
    s.nav->setViewControllers(std::move(vcs), true);
  }

  Binding<std::vector<std::string>> path_;
  AnyView root_;
  std::function<AnyView(const std::string&)> destination_;
};

struct LinkView {
  std::string value;
  AnyView label;
  AnyView body(Context& ctx) const {
    // Read while the body is evaluated, so the link pushes onto the stack whose page it sits in.
    // Outside a stack the function is empty and a tap does nothing.
    auto push = ctx.environment().get<NavigationKey>().push;
    return Button(label, [push, value = value] {
      if (push) push(value);
    });
  }
};

}  // namespace

AnyView sheet(const AnyView& view, Binding<bool> isPresented, std::function<AnyView()> content,
              SheetOptions options) {
  return presenting<SheetElement>(view.element(), std::move(isPresented), std::move(content),
                                  std::move(options), false);
}

AnyView fullScreenCover(const AnyView& view, Binding<bool> isPresented,
                        std::function<AnyView()> content) {
  // The default options are never read, as `make` applies them only to sheets that are not full
  // screen.
  return presenting<SheetElement>(view.element(), std::move(isPresented), std::move(content),
                                  SheetOptions{}, true);
}

AnyView alert(const AnyView& view, std::string title, Binding<bool> isPresented,
              std::vector<AlertButton> buttons, std::optional<std::string> message) {
  return presenting<AlertElement>(view.element(), std::move(title), std::move(isPresented),
                                  std::move(buttons), std::move(message));
}

AnyView NavigationStack(Binding<std::vector<std::string>> path, AnyView root,
                        std::function<AnyView(const std::string&)> destination) {
  auto e = std::make_shared<NavigationStackElement>(std::move(path), std::move(root),
                                                    std::move(destination));
  // `updateView` locks this for the queued action; if it were left empty, the path would never be
  // synced.
  e->self_ = e;
  return AnyView(e);
}

AnyView NavigationLink(std::string value, AnyView label) {
  return LinkView{std::move(value), std::move(label)};
}

AnyView toolbarPrincipal(const AnyView& page, AnyView item) {
  return AnyView(std::make_shared<PrincipalElement>(page.element(), std::move(item)));
}

// Takes effect only along the chain of single children that starts at the page's content. Applied
// to one item of a stack with several, it is not found and the bar stays.
AnyView navigationBarHidden(const AnyView& page) {
  return AnyView(std::make_shared<HiddenBarElement>(page.element()));
}

}  // namespace sui
