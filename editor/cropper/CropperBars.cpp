/*
 * Builds the two bars of the cropper and the buttons on them. The constructors create the buttons,
 * set their vertical places and add the blur first so that it lies behind them. Each later layout
 * pass recomputes only the horizontal places from the current width, using one margin rule shared
 * by both bars. Icon buttons recolour themselves whenever their state changes, while text buttons
 * get a title colour per state when they are made.
 */
#include "editor/cropper/CropperBars.h"

#include <cmath>

#include "editor/cropper/QCropperConfig.h"
#include "platform/uikit/TextMetrics.h"

namespace mirvok::QCropper {
namespace {

namespace ar = ui::autoresizing;
const ui::Color kIconTint = ui::Color::white(0.725);
constexpr double kBarHeight = 44;
// Outer buttons of a bar at least 600 points wide keep 20 points from its sides.
constexpr double kWideBarWidth = 600;
constexpr double kWideBarMargin = 20;

double sideMargin(double barWidth) { return barWidth >= kWideBarWidth ? kWideBarMargin : 0; }

// The faint dark blur behind a bar.
std::shared_ptr<ui::VisualEffectView> makeBarBlur(const cg::Rect& bounds) {
  auto blur = ui::VisualEffectView::make(ui::BlurEffectStyle::dark, bounds);
  blur->setAlpha(0.3);
  blur->setBackgroundColor(ui::Color::clear());
  // The blur starts at the bar's bounds and layoutSubviews() never places it, so this mask alone
  // makes it follow the bar's size.
  blur->setAutoresizingMask(ar::flexibleWidth | ar::flexibleHeight | ar::flexibleLeftMargin |
                            ar::flexibleRightMargin | ar::flexibleTopMargin |
                            ar::flexibleBottomMargin);
  // Keeps the blur from taking touches itself.
  blur->setUserInteractionEnabled(false);
  return blur;
}

std::shared_ptr<ui::Button> textButton(const std::string& title, double fontSize, ui::Color normal,
                                       const std::string& id) {
  // Measured at 17 points whatever `fontSize` is, so RESET, drawn at 14, gets a frame with more
  // room around its text than Cancel and Done have.
  const double width = textWidth(title, ui::Font::systemFont(17)) + 20;
  auto b = ui::Button::make(ui::Button::Type::custom, cg::Rect(0, 0, width, kBarHeight));
  b->setTitle(title);
  b->setTitleFont(ui::Font::systemFont(fontSize));
  b->setTitleColor(normal);
  b->setTitleColor(normal.withAlphaComponent(0.7), ui::controlState::highlighted);
  b->setAccessibilityIdentifier(id);
  return b;
}

}  // namespace

double textWidth(const std::string& text, const ui::Font& font) {
  // Rounding up keeps a frame from being narrower than its text: 40.2 becomes 41.
  return std::ceil(ui::measureText(text, font, 0, 1).width);
}

std::shared_ptr<IconButton> IconButton::make(const std::string& imageName) {
  auto b = std::shared_ptr<IconButton>(new IconButton());
  if (auto image = ui::Image::named(imageName))
    b->setImage(image->withRenderingMode(ui::Image::RenderingMode::alwaysTemplate));
  // Sets the starting colour here, since stateDidChange() takes over only once the state changes.
  b->setTintColor(kIconTint);
  return b;
}

void IconButton::stateDidChange() {
  // Depends on selection alone, so leaving the selected state brings the plain tint back without
  // the caller's help.
  setTintColor(isSelected() ? highlightColor() : kIconTint);
  Button::stateDidChange();
}

std::shared_ptr<TopBar> TopBar::make(const cg::Rect& frame) {
  return std::shared_ptr<TopBar>(new TopBar(frame));
}

TopBar::TopBar(const cg::Rect& frame) : View(frame) {
  const double h = bounds().height(), w = bounds().width();
  flip_ = IconButton::make("QCropper.flip.horizontal.fill");
  // Measured from the bottom: in a 91-point bar the icons start at 47 and take up the lowest 44
  // points. The flexible top margin holds them there when the height changes.
  flip_->setFrame(cg::Rect(0, h - IconButton::kSize, IconButton::kSize, IconButton::kSize));
  flip_->setAutoresizingMask(ar::flexibleRightMargin | ar::flexibleTopMargin);
  flip_->setAccessibilityIdentifier("cropper.flip");
  rotate_ = IconButton::make("QCropper.rotate.right.fill");
  rotate_->setFrame(
      cg::Rect(flip_->frame().maxX(), h - IconButton::kSize, IconButton::kSize, IconButton::kSize));
  rotate_->setAutoresizingMask(ar::flexibleRightMargin | ar::flexibleTopMargin);
  rotate_->setAccessibilityIdentifier("cropper.rotate");
  aspect_ = IconButton::make("QCropper.aspectratio.fill");
  aspect_->setFrame(
      cg::Rect(w - IconButton::kSize, h - IconButton::kSize, IconButton::kSize, IconButton::kSize));
  aspect_->setAutoresizingMask(ar::flexibleLeftMargin | ar::flexibleTopMargin);
  aspect_->setAccessibilityIdentifier("cropper.aspectRatio");
  blur_ = makeBarBlur(bounds());
  addSubview(blur_);
  addSubview(flip_);
  addSubview(rotate_);
  addSubview(aspect_);
}

// Runs on width changes, where the margin may switch. At 390 points the icons start at 0, 44 and
// 346; at 1024 they start at 20, 64 and 960.
void TopBar::layoutSubviews() {
  const double m = sideMargin(bounds().width());
  const auto moveX = [](ui::View& v, double x) {
    cg::Rect f = v.frame();
    f.origin.x = x;
    v.setFrame(f);
  };
  moveX(*flip_, m);
  // Reads the flip button's frame, so that button must already have been moved.
  moveX(*rotate_, flip_->frame().maxX());
  moveX(*aspect_, bounds().width() - m - aspect_->frame().width());
}

std::shared_ptr<Toolbar> Toolbar::make(const cg::Rect& frame) {
  return std::shared_ptr<Toolbar>(new Toolbar(frame));
}

Toolbar::Toolbar(const cg::Rect& frame) : View(frame) {
  const ui::Color accent = highlightColor();
  cancel_ = textButton("Cancel", 17, ui::Color::whiteColor(), "cropper.cancel");
  cancel_->setAutoresizingMask(ar::flexibleRightMargin | ar::flexibleBottomMargin);
  reset_ = textButton("RESET", 14, accent, "cropper.reset");
  reset_->setHidden(true);
  // Uses the 44-point button height, not the bar's, so the buttons line the top of a taller bar:
  // in a 78-point bar, 34 points stay free below them.
  reset_->setCenter({bounds().width() / 2, kBarHeight / 2});
  reset_->setAutoresizingMask(ar::flexibleRightMargin | ar::flexibleBottomMargin);
  done_ = textButton("Done", 17, accent, "cropper.done");
  done_->setTitleColor(ui::Color::white(0.4), ui::controlState::disabled);
  cg::Rect f = done_->frame();
  // The width comes from the measured title, so the left edge has to be worked out back from the
  // right side.
  f.origin.x = bounds().width() - f.width();
  done_->setFrame(f);
  done_->setAutoresizingMask(ar::flexibleLeftMargin | ar::flexibleBottomMargin);
  blur_ = makeBarBlur(bounds());
  addSubview(blur_);
  addSubview(cancel_);
  addSubview(reset_);
  addSubview(done_);
}

void Toolbar::layoutSubviews() {
  const double w = bounds().width(), m = sideMargin(w);
  cg::Rect f = cancel_->frame();
  f.origin.x = m;
  cancel_->setFrame(f);
  // Only the x changes; the y set in the constructor is read back and kept.
  reset_->setCenter({w / 2, reset_->center().y});
  f = done_->frame();
  // At 1024 points the right edge lands at 1004, and below 600 it meets the bar's side.
  f.origin.x = w - m - f.width();
  done_->setFrame(f);
}

}  // namespace mirvok::QCropper
