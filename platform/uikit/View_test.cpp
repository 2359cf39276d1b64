/*
 * Checks views, layers, layout, safe areas, traits, constraints and labels against numbers that
 * can be worked out by hand. The tests build their own small trees, so they share no state and can
 * run in any order. Geometry is compared exactly where it is plain sums and scales, and through
 * expectNear where a rotation or an uneven division leaves rounding. The layout tests count calls
 * in a View subclass, because which views a pass visits cannot be seen from their frames.
 */
#include "platform/uikit/View.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include <functional>

#include "platform/graphics/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/LayoutConstraint.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

// Rotations go through sin/cos: compare to 1e-9.
void expectNear(cg::Point a, cg::Point b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}
void expectNear(const cg::Rect& a, const cg::Rect& b) {
  EXPECT_NEAR(a.origin.x, b.origin.x, 1e-9);
  EXPECT_NEAR(a.origin.y, b.origin.y, 1e-9);
  EXPECT_NEAR(a.size.width, b.size.width, 1e-9);
  EXPECT_NEAR(a.size.height, b.size.height, 1e-9);
}

TEST(ViewGeometry, FrameBoundsCenter) {
  // The centre is the middle of the frame in the superview's space: 10 + 100/2 = 60 and 20 + 50/2
  // = 45.
  auto v = View::make(cg::Rect(10, 20, 100, 50));
  EXPECT_EQ(v->bounds(), cg::Rect(0, 0, 100, 50));
  EXPECT_EQ(v->center(), (cg::Point{60, 45}));
  v->setBounds(cg::Rect(5, 5, 200, 50));  // origin moves the content, not the frame
  EXPECT_EQ(v->center(), (cg::Point{60, 45}));
  // The new width spreads evenly around the unchanged centre: 60 - 200/2 = -40. The height is
  // still 50, so y stays at 20.
  EXPECT_EQ(v->frame(), cg::Rect(-40, 20, 200, 50));
  v->setCenter({0, 0});
  EXPECT_EQ(v->frame(), cg::Rect(-100, -25, 200, 50));
}

TEST(ViewGeometry, TransformKeepsCenterAndBoundsFrameIsBoundingBox) {
  auto v = View::make(cg::Rect(0, 0, 100, 50));
  // Bounds and centre are what the view keeps, and the frame follows from them: under a scale of 2
  // the half sizes become 100 and 50, so the frame starts at (50 - 100, 25 - 50).
  v->setTransform(cg::AffineTransform::scale(2, 2));
  EXPECT_EQ(v->bounds(), cg::Rect(0, 0, 100, 50));
  EXPECT_EQ(v->center(), (cg::Point{50, 25}));
  EXPECT_EQ(v->frame(), cg::Rect(-50, -25, 200, 100));
  v->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
  // A quarter turn swaps the sides around the centre (50, 25): the box is 50 wide and 100 tall,
  // from (50 - 25, 25 - 50).
  expectNear(v->frame(), cg::Rect(25, -25, 50, 100));
  // Setting the frame under a scale sets the bounds through the inverse scale.
  v->setTransform(cg::AffineTransform::scale(2, 2));
  // A frame 40 wide under a scale of 2 leaves bounds 20 wide, and the centre moves to the middle
  // of the new frame.
  v->setFrame(cg::Rect(0, 0, 40, 40));
  EXPECT_EQ(v->bounds().size, (cg::Size{20, 20}));
  EXPECT_EQ(v->center(), (cg::Point{20, 20}));
}

TEST(ViewGeometry, AnchorPointKeepsPosition) {
  auto v = View::make(cg::Rect(0, 0, 100, 100));
  // The position stays at (50, 50) and now names the top-left corner instead of the middle, so the
  // frame jumps by half its size.
  v->layer().setAnchorPoint({0, 0});
  EXPECT_EQ(v->center(), (cg::Point{50, 50}));
  EXPECT_EQ(v->frame(), cg::Rect(50, 50, 100, 100));
  // Rotation turns about the anchor: the top-left corner stays put.
  v->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
  // With y pointing down, a quarter turn sends (x, y) to (-y, x). Seen from the anchor, x runs
  // from -100 to 0 and y from 0 to 100; adding (50, 50) gives this rect.
  expectNear(v->frame(), cg::Rect(-50, 50, 100, 100));
}

TEST(ViewGeometry, ConvertThroughRotationAndScale) {
  auto root = Window::make(cg::Rect(0, 0, 400, 800));
  auto a = View::make(cg::Rect(100, 100, 200, 100));
  auto b = View::make(cg::Rect(10, 10, 20, 20));
  root->addSubview(a);
  a->addSubview(b);
  // A null target means window coordinates: b's offset (10, 10) plus a's (100, 100). The next line
  // goes back down the same path.
  expectNear(b->convert(cg::Point{0, 0}, nullptr), {110, 110});
  expectNear(root->convert(cg::Point{110, 110}, b.get()), {0, 0});

  a->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));  // about (200, 150)
  // a's local (0,0) is 100 left and 50 above its centre; a quarter turn puts it at (250, 50).
  expectNear(a->convert(cg::Point{0, 0}, nullptr), {250, 50});
  // b's corner is (10, 10) in a, which is (-90, -40) from a's centre. The turn makes that (40,
  // -90), and adding (200, 150) gives (240, 60).
  expectNear(b->convert(cg::Point{0, 0}, nullptr), {240, 60});
  // A rect becomes the bounding box of its rotated corners.
  expectNear(b->convert(b->bounds(), root.get()), cg::Rect(220, 60, 20, 20));
  // The 200×100 rect turns into a 100×200 box around the same centre (200, 150).
  expectNear(a->convert(cg::Rect(0, 0, 200, 100), nullptr), cg::Rect(150, 50, 100, 200));

  a->setTransform(cg::AffineTransform::scale(2, 0.5));
  // From a's centre, b spans -90 to -70 across and -40 to -20 down. Scaled by 2 and 0.5 this is
  // -180 to -140 and -20 to -10, hence x from 20 to 60 and y from 130 to 140.
  expectNear(b->convert(cg::Rect(0, 0, 20, 20), nullptr), cg::Rect(20, 130, 40, 10));
  // Round trip through a sibling tree.
  auto c = View::make(cg::Rect(300, 300, 50, 50));
  // The sibling has both a rotation and a scale, so the way back succeeds only if the complete
  // transform is inverted, not just its offset.
  c->setTransform(cg::AffineTransform::rotation(0.3).scaledBy(1.5, 1.5));
  root->addSubview(c);
  const cg::Point p{7, 3};
  expectNear(b->convertFrom(b->convert(p, c.get()), c.get()), p);
}

TEST(ViewGeometry, BoundsOriginScrollsSubviews) {
  auto window = Window::make(cg::Rect(0, 0, 100, 100));
  auto root = View::make(cg::Rect(0, 0, 100, 100));
  auto child = View::make(cg::Rect(50, 50, 10, 10));
  window->addSubview(root);
  root->addSubview(child);
  root->setBounds(cg::Rect(40, 30, 100, 100));
  // The bounds origin is subtracted from what the child's frame says: 50 - 40 = 10 and 50 - 30 =
  // 20.
  expectNear(child->convert(cg::Point{0, 0}, nullptr), {10, 20});
  // Hit testing has to apply the same shift: (12, 22) in the window is (52, 52) in the scrolled
  // content, inside the child.
  EXPECT_EQ(window->hitTest({12, 22}, nullptr), child);
}

TEST(ViewHitTest, RulesAndTransforms) {
  auto root = Window::make(cg::Rect(0, 0, 300, 300));
  // This view fills the window, so a point that misses the box gives `back` and not the window
  // itself.
  auto back = View::make(cg::Rect(0, 0, 300, 300));
  auto box = View::make(cg::Rect(100, 100, 100, 20));
  root->addSubview(back);
  root->addSubview(box);
  EXPECT_EQ(root->hitTest({150, 110}, nullptr), box);
  EXPECT_EQ(root->hitTest({150, 140}, nullptr), back);
  // Rotated a quarter turn about its centre (150, 110): now 20 wide and 100 tall.
  box->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
  // The turned box covers x from 140 to 160 and y from 60 to 160. So (150, 150) is now inside,
  // while (110, 110), inside before the turn, falls through to `back`.
  EXPECT_EQ(root->hitTest({150, 150}, nullptr), box);
  EXPECT_EQ(root->hitTest({110, 110}, nullptr), back);

  // Each case puts a fresh full-size view in front, changes one property and asks whether it still
  // takes the touch. The two alpha cases pin the limit: 0.01 itself still counts as visible.
  struct Case {
    const char* name;
    std::function<void(View&)> change;
    bool hits;
  };
  const Case cases[] = {
      {"hidden", [](View& v) { v.setHidden(true); }, false},
      {"alpha below 0.01", [](View& v) { v.setAlpha(0.009); }, false},
      {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, true},
      {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = View::make(cg::Rect(0, 0, 300, 300));
    root->addSubview(v);
    c.change(*v);
    EXPECT_EQ(root->hitTest({5, 5}, nullptr) == v, c.hits);
    // Taken out again so that the next case, and the check after the loop, do not find it in
    // front.
    v->removeFromSuperview();
  }
  // A subview outside its parent's bounds is not hit even when drawn there.
  auto small = View::make(cg::Rect(0, 0, 10, 10));
  auto outside = View::make(cg::Rect(20, 20, 10, 10));
  small->addSubview(outside);
  root->addSubview(small);
  // The point lies inside `outside`, which covers 20 to 30, but the bounds of `small` end at 10,
  // so the search does not go down into it.
  EXPECT_EQ(root->hitTest({25, 25}, nullptr), back);
}

TEST(ViewHierarchy, OrderKeepsLayersInStep) {
  auto root = View::make();
  auto a = View::make(), b = View::make(), c = View::make();
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview(c, 0);
  // Reads the layer list anew at each call, so it can be compared with subviews() after every
  // change.
  const auto layersOf = [&] {
    std::vector<Layer*> out;
    for (auto& l : root->layer().sublayers()) out.push_back(l.get());
    return out;
  };
  EXPECT_EQ(layersOf(), (std::vector<Layer*>{&c->layer(), &a->layer(), &b->layer()}));
  root->bringSubviewToFront(c.get());
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a, b, c}));
  EXPECT_EQ(layersOf(), (std::vector<Layer*>{&a->layer(), &b->layer(), &c->layer()}));
  // Inserting a view that is already a subview moves it: the list still has three entries, with
  // `a` now directly above `b`.
  root->insertSubview(a, b.get(), true);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, a, c}));
  EXPECT_EQ(layersOf(), (std::vector<Layer*>{&b->layer(), &a->layer(), &c->layer()}));
  // A plain sublayer added to the view's layer stays below views added later.
  auto extra = Layer::make();
  root->layer().addSublayer(extra);
  auto d = View::make();
  root->insertSubview(d, 0);
  EXPECT_EQ(root->layer().sublayers().front().get(), &d->layer());
  EXPECT_EQ(a->superview(), root);
  // Removal has to cut both links, view to superview and layer to superlayer, or the layer would
  // still belong to the old tree.
  a->removeFromSuperview();
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(a->layer().superlayer(), nullptr);
  EXPECT_TRUE(c->isDescendant(root.get()));
  c->setTag(13337);
  EXPECT_EQ(root->viewWithTag(13337), c);
  EXPECT_EQ(root->viewWithTag(4), nullptr);
}

TEST(ViewHierarchy, SuperviewIsWeak) {
  auto child = View::make();
  {
    // The parent's one owner is this scope, so it dies at the closing brace while the child lives
    // on. A strong link back up would form a cycle and keep both alive.
    auto parent = View::make();
    parent->addSubview(child);
  }
  EXPECT_EQ(child->superview(), nullptr);
}

// Counts its layouts and can report their order and run code in the middle of a pass.
class CountingView : public View {
 public:
  static std::shared_ptr<CountingView> make() {
    return std::shared_ptr<CountingView>(new CountingView);
  }
  int layouts = 0;
  // Not owned: a log must outlive the passes that write to it. Null turns logging off.
  std::vector<std::string>* log = nullptr;
  std::string name;
  // Runs inside the pass, after the count has gone up, so a test can mark other views while the
  // pass is under way.
  std::function<void()> onLayout;

 protected:
  void layoutSubviews() override {
    ++layouts;
    if (log) log->push_back(name);
    if (onLayout) onLayout();
  }
};

// A pass walks only to the views that ask for layout, wherever they sit in the tree.
TEST(ViewLayout, APassReachesEveryMarkedViewAndOnlyThose) {
  auto root = CountingView::make(), a = CountingView::make(), deep = CountingView::make(),
       b = CountingView::make();
  root->addSubview(a);
  a->addSubview(deep);
  root->addSubview(b);
  root->layoutIfNeeded();
  for (auto* v : {root.get(), a.get(), deep.get(), b.get()}) EXPECT_EQ(v->layouts, 1);
  deep->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(deep->layouts, 2);
  // One layout each from the first pass: the walk went through root and `a` to reach `deep`
  // without laying them out again.
  EXPECT_EQ(a->layouts + b->layouts + root->layouts, 3);
  // A branch added with its own views still to lay out.
  auto added = CountingView::make(), addedChild = CountingView::make();
  added->addSubview(addedChild);
  // Laid out once on its own, so that afterwards addedChild is the one view in the branch with
  // work left. Joining the tree must let a pass from root find it.
  added->layoutIfNeeded();
  addedChild->setNeedsLayout();
  b->addSubview(added);
  root->layoutIfNeeded();
  EXPECT_EQ(added->layouts, 1);
  EXPECT_EQ(addedChild->layouts, 2);
  // A view marked during a pass, behind where the pass has been, is laid out by the next one.
  b->onLayout = [&] { deep->setNeedsLayout(); };
  // `a` comes before `b` in the tree, so the pass has already gone by `deep` when the hook marks
  // it.
  b->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(deep->layouts, 2);
  // With the hook left in place, a further layout of `b` would mark `deep` again.
  b->onLayout = nullptr;
  root->layoutIfNeeded();
  EXPECT_EQ(deep->layouts, 3);
  // One layout from the first pass and one from the pass with the hook: gaining a subview did not
  // lay `b` out.
  EXPECT_EQ(b->layouts, 2);
}

TEST(ViewLayout, NeedsLayoutAndOrder) {
  std::vector<std::string> log;
  auto parent = CountingView::make();
  auto child = CountingView::make();
  parent->log = child->log = &log;
  parent->name = "parent", child->name = "child";
  parent->addSubview(child);
  child->layoutIfNeeded();  // the parent still needs layout: it goes first
  EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
  parent->layoutIfNeeded();
  EXPECT_EQ(parent->layouts, 1);
  // The new size marks the child alone, so the parent's count stays at 1.
  child->setFrame(cg::Rect(0, 0, 10, 10));  // a size change asks for layout
  parent->layoutIfNeeded();
  EXPECT_EQ(child->layouts, 2);
  EXPECT_EQ(parent->layouts, 1);
  child->setCenter({50, 50});  // a move does not
  parent->layoutIfNeeded();
  EXPECT_EQ(child->layouts, 2);
}

TEST(ViewLayout, Autoresizing) {
  using namespace autoresizing;
  struct Case {
    const char* name;
    unsigned mask;
    // The parent's growth is shared among the flexible parts by their old lengths. With left and
    // right flexible, 100 is split 10:60, so x = 10 + 100·10/70 = 24.29. With top and height
    // flexible, 50 is split 20:40, so y = 20 + 16.67 and the height is 40 + 33.33.
    cg::Rect expected;
  };
  // Parent 100×100 → 200×150; child at (10, 20, 30, 40): margins 10|30|60 and 20|40|40.
  const Case cases[] = {
      {"none", none, cg::Rect(10, 20, 30, 40)},
      {"flexible width", flexibleWidth, cg::Rect(10, 20, 130, 40)},
      {"flexible left", flexibleLeftMargin, cg::Rect(110, 20, 30, 40)},
      {"flexible right", flexibleRightMargin, cg::Rect(10, 20, 30, 40)},
      {"left and right", flexibleLeftMargin | flexibleRightMargin,
       cg::Rect(24.2857142857142847, 20, 30, 40)},
      {"all horizontal", flexibleLeftMargin | flexibleWidth | flexibleRightMargin,
       cg::Rect(20, 20, 60, 40)},
      {"top and height", flexibleTopMargin | flexibleHeight,
       cg::Rect(10, 36.666666666666664, 30, 73.33333333333333)},
      {"bottom view",
       flexibleLeftMargin | flexibleRightMargin | flexibleTopMargin | flexibleBottomMargin |
           flexibleWidth,
       cg::Rect(20, 36.666666666666671, 60, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = View::make(cg::Rect(0, 0, 100, 100));
    auto child = View::make(cg::Rect(10, 20, 30, 40));
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    // Resizing the parent is enough to move the child: no layout pass is asked for here.
    parent->setFrame(cg::Rect(0, 0, 200, 150));
    expectNear(child->frame(), c.expected);
  }
}

TEST(ViewSafeArea, OverlapWithWindowInsets) {
  auto w = Window::make(cg::Rect(0, 0, 390, 844));
  w->setScreenSafeAreaInsets({47, 0, 34, 0});
  auto full = View::make(w->bounds());
  auto low = View::make(cg::Rect(0, 744, 390, 100));
  w->addSubview(full);
  w->addSubview(low);
  EXPECT_EQ(full->safeAreaInsets(), (EdgeInsets{47, 0, 34, 0}));
  // This view starts at y = 744, clear of the 47 points at the top, and reaches the window's lower
  // edge, so it gets the bottom inset alone.
  EXPECT_EQ(low->safeAreaInsets(), (EdgeInsets{0, 0, 34, 0}));
  full->setAdditionalSafeAreaInsets({0, 0, 10, 0});
  auto inner = View::make(full->bounds());
  full->addSubview(inner);
  // What a view adds reaches its subviews on top of the window's inset: 34 + 10 = 44.
  EXPECT_EQ(inner->safeAreaInsets(), (EdgeInsets{47, 0, 44, 0}));
}

TEST(ViewSafeArea, AViewLaidOutBeforeItHadAWindowLaysOutAgainInIt) {
  // Keeps the insets as they were during its last layout, which is what a page that positions
  // content from them would have used.
  struct Recording : View {
    EdgeInsets seen;
    void layoutSubviews() override { seen = safeAreaInsets(); }
  };
  auto w = Window::make(cg::Rect(0, 0, 390, 844));
  w->setScreenSafeAreaInsets({47, 0, 34, 0});
  auto page = std::make_shared<Recording>();
  page->setFrame(w->bounds());
  page->layoutIfNeeded();
  EXPECT_EQ(page->seen, (EdgeInsets{}));
  // The frame does not change here, so joining the window must itself ask for layout. Otherwise
  // the page would keep the zero insets it saw before.
  w->addSubview(page);
  w->layoutIfNeeded();
  EXPECT_EQ(page->seen, (EdgeInsets{47, 0, 34, 0}));
}

TEST(ViewTraits, OverrideAndDynamicColours) {
  auto w = Window::make(cg::Rect(0, 0, 10, 10));
  auto v = View::make();
  w->addSubview(v);
  w->setWindowTraits({UserInterfaceStyle::dark, 3});
  EXPECT_EQ(v->traitCollection().userInterfaceStyle, UserInterfaceStyle::dark);
  // The override on the window wins over the dark style of its own traits and reaches the views
  // below it.
  w->setOverrideUserInterfaceStyle(UserInterfaceStyle::light);
  EXPECT_EQ(v->traitCollection().userInterfaceStyle, UserInterfaceStyle::light);
  const Color label = *Color::named("label");
  // A dynamic colour resolves against the traits it is handed: white for dark here, black for the
  // light traits of `v` below.
  EXPECT_EQ(label.resolved({UserInterfaceStyle::dark, 3}), (RGBA{1, 1, 1, 1}));
  EXPECT_EQ(label.resolved(v->traitCollection()), (RGBA{0, 0, 0, 1}));
}

TEST(LayoutConstraintTest, ChangingTheConstantAsksForLayout) {
  auto v = View::make();
  v->layoutIfNeeded();
  LayoutConstraint height(v, 80, "rulerHeight");
  // Setting the value it already has leaves the view clean, and so did creating the constraint.
  height.setConstant(80);
  EXPECT_FALSE(v->needsLayout());
  height.setConstant(100);
  EXPECT_TRUE(v->needsLayout());
  // The changed multiplier comes as a new constraint that replaces the old one: the copy is
  // active, the original is switched off, and the identifier carries over.
  auto copy = height.withMultiplier(0.5);
  EXPECT_FALSE(height.isActive());
  EXPECT_TRUE(copy.isActive());
  EXPECT_EQ(copy.multiplier(), 0.5);
  EXPECT_EQ(copy.identifier(), "rulerHeight");
}

TEST(LabelTest, PlainAndAttributedText) {
  auto label = Label::make();
  label->setText("Edit text");
  label->setFont(Font::systemFont(24));
  const cg::Size plain = label->intrinsicContentSize();
  EXPECT_GT(plain.width, 50);
  EXPECT_GT(plain.height, 20);
  cg::TextAttributes a(cg::Font::systemFont(24));
  a.underlineStyle = cg::UnderlineStyle::Single;
  a.kern = 4;
  label->setAttributedText(cg::AttributedString("Edit text", a));
  EXPECT_EQ(label->text(), "Edit text");
  EXPECT_GT(label->intrinsicContentSize().width, plain.width);  // the kerning widens it
  label->setText("Edit text");                                  // plain text drops the attributes
  EXPECT_FALSE(label->attributedText());
  // The same size as at the start shows that the 24 point font set on the label outlived the
  // attributed text.
  EXPECT_EQ(label->intrinsicContentSize(), plain);
}

}  // namespace
}  // namespace ui
