#include "platform/uikit/VisualEffectView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"
#include "platform/uikit/Renderer.h"

namespace ui {
namespace {

// Red rows over blue rows, a blur view across the seam, rendered at scale 1.
struct Seam {
  Seam() : root(ViewController::make()), driver(root) {
    auto red = View::make(cg::Rect(0, 0, 390, 422));
    red->setBackgroundColor(Color(1, 0, 0));
    auto blue = View::make(cg::Rect(0, 422, 390, 422));
    blue->setBackgroundColor(Color(0, 0, 1));
    root->view()->addSubview(red);
    root->view()->addSubview(blue);
    root->view()->addSubview(blur);
    driver.runUntilIdle();
  }
  RGBA pixel(int x, int y) {
    auto image = Renderer::render(driver.window(), 1);
    const auto picture = Image::make(*image, 1);
    const auto& px = picture->pixels();
    const size_t i = (size_t(y) * size_t(image->width()) + size_t(x)) * 4;
    return {px[i] / 255.0, px[i + 1] / 255.0, px[i + 2] / 255.0, px[i + 3] / 255.0};
  }
  std::shared_ptr<ViewController> root;
  Driver driver;
  std::shared_ptr<VisualEffectView> blur =
      VisualEffectView::make(BlurEffectStyle::dark, cg::Rect(0, 322, 390, 200));
};

TEST(VisualEffectView, BlursWhatLiesBeneathUnderATint) {
  Seam s;
  const RGBA above = s.pixel(195, 300), nearSeamTop = s.pixel(195, 419),
             nearSeamBottom = s.pixel(195, 425), inside = s.pixel(195, 340);
  EXPECT_NEAR(above.r, 1, 0.01);  // outside the view: untouched
  // Just above the seam some blue has been mixed in, just below some red.
  EXPECT_GT(nearSeamTop.b, 0.05);
  EXPECT_GT(nearSeamBottom.r, 0.05);
  // Away from the seam the red stays red, darkened by the tint.
  EXPECT_GT(inside.r, 0.15);
  EXPECT_LT(inside.r, 0.5);
  EXPECT_LT(inside.b, 0.12);
}

TEST(VisualEffectView, WithoutAnEffectItIsAPlainView) {
  Seam s;
  s.blur->setEffect(std::nullopt);
  s.blur->setBackgroundColor(Color(0, 1, 0));
  EXPECT_NEAR(s.pixel(195, 419).g, 1, 0.01);
  s.blur->setBackgroundColor(std::nullopt);
  EXPECT_NEAR(s.pixel(195, 419).r, 1, 0.01);
  EXPECT_NEAR(s.pixel(195, 425).b, 1, 0.01);
}

}  // namespace
}  // namespace ui
