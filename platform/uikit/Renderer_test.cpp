#include "platform/uikit/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Transaction.h"
#include "platform/uikit/View.h"

namespace ui {
namespace {

// The red of the pixel at the centre of a rendering of `window` at scale 1.
int redAtCentre(Window& window) {
  auto image = Renderer::render(window, 1);
  auto rgba = image->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  const size_t x = rgba->width() / 2, y = rgba->height() / 2;
  return rgba->row(y)[x * 4];
}

// A single-colour picture with a colour of its own is drawn through its shape: in that colour
// for the window's appearance, in the tint set on its view or an ancestor, or as it is when
// marked original; a plain picture is drawn as it is whatever the tint.
TEST(RendererTest, ASingleColourPictureFollowsTheAppearanceAndTheSetTint) {
  const auto grey = Image::make(1, 1, {26, 26, 26, 255});
  const auto own = grey->withTintColor(Color({0, 0, 0, 1}, {1, 1, 1, 1}));
  const struct {
    const char* name;
    std::shared_ptr<const Image> image;
    UserInterfaceStyle style;
    std::optional<Color> ancestorTint;
    int red;
  } cases[] = {
      {"own colour, light", own, UserInterfaceStyle::light, std::nullopt, 0},
      {"own colour, dark", own, UserInterfaceStyle::dark, std::nullopt, 255},
      {"a set tint", own, UserInterfaceStyle::dark, Color(1, 0, 0), 255},
      {"a set tint, light", own, UserInterfaceStyle::light, Color(1, 0, 0), 255},
      {"marked original", own->withRenderingMode(Image::RenderingMode::alwaysOriginal),
       UserInterfaceStyle::dark, std::nullopt, 26},
      {"a plain picture", grey, UserInterfaceStyle::dark, Color(1, 0, 0), 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = Window::make(cg::Rect(0, 0, 20, 20));
    window->setOverrideUserInterfaceStyle(c.style);
    auto holder = View::make(cg::Rect(0, 0, 20, 20));
    holder->setTintColor(c.ancestorTint);
    auto view = ImageView::make(c.image);
    view->setFrame(cg::Rect(0, 0, 20, 20));
    view->setContentMode(ContentMode::scaleToFill);
    holder->addSubview(view);
    window->addSubview(holder);
    EXPECT_EQ(redAtCentre(*window), c.red);
  }
}

TEST(RendererTest, ATranslucentViewFadesAsOnePicture) {
  auto window = Window::make(cg::Rect(0, 0, 20, 20));
  auto parent = View::make(cg::Rect(0, 0, 20, 20));
  parent->setBackgroundColor(Color(1, 0, 0));
  auto child = View::make(cg::Rect(0, 0, 20, 20));
  child->setBackgroundColor(Color(1, 0, 0));
  parent->addSubview(child);
  window->addSubview(parent);
  parent->setAlpha(0.5);
  // Half of red over black, not the child's half laid over the parent's half (191).
  EXPECT_NEAR(redAtCentre(*window), 128, 2);
  parent->setAlpha(1);
  EXPECT_EQ(redAtCentre(*window), 255);
  // A child that reaches past its parent is part of the picture too.
  parent->setFrame(cg::Rect(0, 0, 5, 5));
  child->setFrame(cg::Rect(0, 0, 20, 20));
  parent->setAlpha(0.5);
  EXPECT_NEAR(redAtCentre(*window), 128, 2);
}

TEST(RendererTest, ACompositingFilterBlendsTheLayerIntoWhatLiesBeneath) {
  struct Case {
    std::optional<std::string> filter;
    int red;
  } cases[] = {
      {std::nullopt, 191},
      {"hardLightBlendMode", 159},  // light source: screen(0.25, 2 × 0.75 − 1)
      {"multiplyBlendMode", 48},
      {"notABlendMode", 191},  // no such filter: drawn over as usual
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.value_or("none"));
    auto window = Window::make(cg::Rect(0, 0, 20, 20));
    auto below = View::make(cg::Rect(0, 0, 20, 20));
    below->setBackgroundColor(Color(0.25, 0.25, 0.25));
    auto above = View::make(cg::Rect(0, 0, 20, 20));
    above->setBackgroundColor(Color(0.75, 0.75, 0.75));
    above->layer().setCompositingFilter(c.filter);
    window->addSubview(below);
    window->addSubview(above);
    EXPECT_NEAR(redAtCentre(*window), c.red, 2);
  }
  // The layer's sublayers are blended with it as one picture.
  auto window = Window::make(cg::Rect(0, 0, 20, 20));
  auto below = View::make(cg::Rect(0, 0, 20, 20));
  below->setBackgroundColor(Color(0.25, 0.25, 0.25));
  auto above = View::make(cg::Rect(0, 0, 20, 20));
  auto inner = View::make(cg::Rect(0, 0, 20, 20));
  inner->setBackgroundColor(Color(0.75, 0.75, 0.75));
  above->addSubview(inner);
  above->layer().setCompositingFilter("hardLightBlendMode");
  window->addSubview(below);
  window->addSubview(above);
  EXPECT_NEAR(redAtCentre(*window), 159, 2);
}

// A layer masked by a gradient from opaque at the left to clear at the right, over black: its
// tree, a child past its bounds included, shows through the mask as one picture.
TEST(RendererTest, APictureMaskFadesTheLayersTreeAndClipsItToTheBounds) {
  auto window = Window::make(cg::Rect(0, 0, 40, 20));
  auto masked = View::make(cg::Rect(0, 0, 20, 20));
  auto child = View::make(cg::Rect(0, 0, 40, 20));  // reaches past the masked view
  child->setBackgroundColor(Color(1, 0, 0));
  auto half = View::make(cg::Rect(0, 0, 20, 20));  // translucent, over the child
  half->setBackgroundColor(Color(1, 1, 1, 0.5));
  masked->addSubview(child);
  masked->addSubview(half);
  window->addSubview(masked);
  auto mask = GradientLayer::make();
  mask->setFrame(cg::Rect(0, 0, 20, 20));
  mask->setColors({Color(0, 0, 0, 1), Color(0, 0, 0, 0)});
  mask->setStartPoint({0, 0.5});
  mask->setEndPoint({1, 0.5});
  masked->layer().setMask(mask);
  auto image = Renderer::render(*window, 1);
  auto rgba = image->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  const auto at = [&](size_t x, int c) { return int(rgba->row(10)[x * 4 + c]); };
  // Red with half white over it: (255, 128, 128) where the mask is opaque.
  EXPECT_NEAR(at(0, 0), 255, 8);
  EXPECT_NEAR(at(0, 1), 128, 10);
  // Half way the picture is at half strength, not the white laid at half over a halved red.
  EXPECT_NEAR(at(10, 0), 128, 12);
  EXPECT_NEAR(at(10, 1), 64, 10);
  EXPECT_LT(at(19, 0), 16);
  // Past the bounds the mask clips the child away.
  EXPECT_EQ(at(30, 0), 0);
}

TEST(RendererTest, SublayersDrawInZOrder) {
  auto window = Window::make(cg::Rect(0, 0, 20, 20));
  auto top = Layer::make();
  top->setFrame(cg::Rect(0, 0, 20, 20));
  top->setBackgroundColor(Color(1, 0, 0));
  top->setZPosition(1);
  auto below = Layer::make();
  below->setFrame(cg::Rect(0, 0, 20, 20));
  below->setBackgroundColor(Color(0, 0, 1));
  window->layer().addSublayer(top);
  window->layer().addSublayer(below);  // added later, drawn first
  EXPECT_EQ(redAtCentre(*window), 255);
}

// A view that counts its drawings.
class DrawnView : public View {
 public:
  static std::shared_ptr<DrawnView> make(const cg::Rect& frame) {
    return std::shared_ptr<DrawnView>(new DrawnView(frame));
  }
  int draws = 0;
  bool drawsContent() const override { return true; }
  void draw(cg::Context&, const cg::Rect&) override { ++draws; }

 private:
  using View::View;
};

// What an opaque view hides is not drawn; whatever else lies over it leaves it drawn.
TEST(RendererTest, WhatAnOpaqueViewCoversIsNotDrawn) {
  struct Case {
    const char* name;
    std::function<void(View&)> change;
    bool drawn;
  } cases[] = {
      {"opaque cover", [](View&) {}, false},
      {"translucent colour", [](View& v) { v.setBackgroundColor(Color(0, 0, 1, 0.5)); }, true},
      {"faded", [](View& v) { v.setAlpha(0.5); }, true},
      {"round corners", [](View& v) { v.layer().setCornerRadius(4); }, true},
      {"smaller", [](View& v) { v.setFrame(cg::Rect(0, 0, 20, 19)); }, true},
      {"turned", [](View& v) { v.setTransform(cg::AffineTransform::rotation(0.1)); }, true},
      {"hidden", [](View& v) { v.setHidden(true); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = Window::make(cg::Rect(0, 0, 20, 20));
    auto below = DrawnView::make(cg::Rect(0, 0, 20, 20));
    auto cover = View::make(cg::Rect(0, 0, 20, 20));
    cover->setBackgroundColor(Color(0, 0, 1));
    window->addSubview(below);
    window->addSubview(cover);
    c.change(*cover);
    Renderer::render(*window, 1);
    EXPECT_EQ(below->draws > 0, c.drawn);
  }
  // A parent hidden by its child: the child's colour is what shows.
  auto window = Window::make(cg::Rect(0, 0, 20, 20));
  auto parent = DrawnView::make(cg::Rect(0, 0, 20, 20));
  parent->setBackgroundColor(Color(0, 1, 0));
  auto child = View::make(cg::Rect(-5, -5, 30, 30));
  child->setBackgroundColor(Color(1, 0, 0));
  parent->addSubview(child);
  window->addSubview(parent);
  EXPECT_EQ(redAtCentre(*window), 255);
  EXPECT_EQ(parent->draws, 0);
}

// The window's picture memory is drawn into again once the last picture is let go: each frame
// still starts black where nothing opaque covers the window.
TEST(RendererTest, EachFrameStartsAnewInTheKeptPictureMemory) {
  auto window = Window::make(cg::Rect(0, 0, 20, 10));
  auto square = View::make(cg::Rect(0, 0, 10, 10));
  square->setBackgroundColor(Color(1, 1, 1));
  window->addSubview(square);
  const auto redAt = [&](size_t x) {
    auto image = Renderer::render(*window, 1);
    auto rgba = image->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
    return int(rgba->row(5)[x * 4]);
  };
  EXPECT_EQ(redAt(5), 255);
  square->setFrame(cg::Rect(10, 0, 10, 10));
  EXPECT_EQ(redAt(5), 0);
  EXPECT_EQ(redAt(15), 255);
  // A frame still held keeps its pixels while the next is drawn.
  auto held = Renderer::render(*window, 1);
  square->setFrame(cg::Rect(0, 0, 10, 10));
  EXPECT_EQ(redAt(5), 255);
  auto rgba = held->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  EXPECT_EQ(rgba->row(5)[5 * 4], 0);
  EXPECT_EQ(rgba->row(5)[15 * 4], 255);
}

TEST(RendererTest, DisabledActionsChangeLayersWithoutAnimating) {
  auto layer = Layer::make();
  View::animate(0.3, [&] {
    Transaction::begin();
    Transaction::setDisableActions(true);
    layer->setOpacity(0.2f);
    Transaction::commit();
    layer->setPosition({5, 5});
  });
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"position"});
  EXPECT_FALSE(Transaction::disableActions());
}

// The lit pixels of a symbol drawn white on black, 24 points at scale 1, one bit per pixel.
std::vector<bool> symbolPixels(const std::string& name) {
  auto window = Window::make(cg::Rect(0, 0, 24, 24));
  auto view = ImageView::make();
  view->setFrame(cg::Rect(0, 0, 24, 24));
  view->setImage(Image::systemNamed(name));
  view->setTintColor(Color(1, 1, 1));
  window->addSubview(view);
  auto rgba = Renderer::render(*window, 1)->converted(cg::PixelFormat::rgba8(),
                                                      cg::ColorSpace::sRGB());
  std::vector<bool> lit;
  for (size_t y = 0; y < rgba->height(); ++y)
    for (size_t x = 0; x < rgba->width(); ++x) lit.push_back(rgba->row(y)[x * 4] > 128);
  return lit;
}

TEST(RendererTest, TheSymbolsOfTheScreensDrawDistinctGlyphs) {
  const char* names[] = {"text.alignleft",
                         "text.aligncenter",
                         "text.alignright",
                         "lock",
                         "lock.open",
                         "plus.square.on.square",
                         "arrow.up.right",
                         "circle",
                         "info.circle",
                         "camera",
                         "arrow.triangle.2.circlepath.camera"};
  std::vector<std::vector<bool>> drawn;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Image::systemNamed(name));
    drawn.push_back(symbolPixels(name));
    EXPECT_GT(std::count(drawn.back().begin(), drawn.back().end(), true), 10);
    for (size_t i = 0; i + 1 < drawn.size(); ++i) EXPECT_NE(drawn[i], drawn.back());
  }
}

}  // namespace
}  // namespace ui
