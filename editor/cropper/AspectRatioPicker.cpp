/*
 * Drives a small control made of two box buttons and a scrolling row of ratio buttons.
 * Construction lays out the boxes and an empty scroll view; the row exists only after a reload,
 * which has to follow each change to the list because buttons find their ratio by index tag. A tap
 * goes from the button's action through a weak pointer to a handler, which updates the selection,
 * marks the matching button and ends by telling the delegate. Turning takes the same path, but
 * rebuilds the row first.
 */
#include "editor/cropper/AspectRatioPicker.h"

#include <algorithm>

#include "editor/cropper/CropperBars.h"
#include "render/photo/ImageUtilities.h"

namespace mirvok::QCropper {
namespace {

constexpr double kButtonHeight = 20;
constexpr double kBoxGap = 15;

// With 3-point caps on a 10-point image, only the middle 4 points stretch. Returns null when no
// image could be made.
std::shared_ptr<const ui::Image> stretchable(const ui::Color& color) {
  auto image = solidImage(color, {10, 10});
  return image ? image->resizableImage({3, 3, 3, 3}) : nullptr;
}

// An absent ratio or an empty list gives 0, the same as a match on the first entry, so callers
// can't tell these cases apart.
size_t indexOf(const std::vector<AspectRatio>& list, const AspectRatio& r) {
  const auto it = std::find(list.begin(), list.end(), r);
  return it == list.end() ? 0 : size_t(it - list.begin());
}

}  // namespace

// Two steps are needed because build() calls shared_from_this(), which works only once a
// shared_ptr owns the picker; the constructor would be too early.
std::shared_ptr<AspectRatioPicker> AspectRatioPicker::make(const cg::Rect& frame) {
  auto picker = std::shared_ptr<AspectRatioPicker>(new AspectRatioPicker(frame));
  picker->build();
  return picker;
}

AspectRatioPicker::AspectRatioPicker(const cg::Rect& frame) : View(frame) {}

std::shared_ptr<ui::Button> AspectRatioPicker::makeBoxButton(double width, double height) {
  auto b = ui::Button::make(ui::Button::Type::custom, cg::Rect(0, 0, width, height));
  b->setBackgroundImage(stretchable(ui::Color::white(0.14)), ui::controlState::normal);
  b->setBackgroundImage(stretchable(ui::Color::white(0.56)), ui::controlState::selected);
  // Template rendering draws the tick in the button's tint, set to black below. Without the image,
  // a selected box still differs by its lighter background.
  if (auto tick = ui::Image::named("QCropper.check.mark"))
    b->setImage(tick->withRenderingMode(ui::Image::RenderingMode::alwaysTemplate),
                ui::controlState::selected);
  b->setTintColor(ui::Color::black());
  b->layer().setBorderColor(ui::Color::white(0.56));
  b->layer().setBorderWidth(1);
  b->layer().setCornerRadius(3);
  b->setClipsToBounds(true);
  return b;
}

void AspectRatioPicker::build() {
  // The picker owns the buttons and they hold these actions, so capturing a shared_ptr would form
  // a cycle that keeps the picker alive.
  std::weak_ptr<AspectRatioPicker> weak =
      std::static_pointer_cast<AspectRatioPicker>(shared_from_this());
  scrollView_ = ui::ScrollView::make(bounds());
  scrollView_->setBackgroundColor(ui::Color::clear());
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->showsVerticalScrollIndicator = false;
  scrollView_->contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;

  const double w = bounds().width();
  vertical_ = makeBoxButton(kBoxButtonShortSide, kBoxButtonLongSide);
  // Centres the pair as a whole: 21 + 31 + 15 = 67 points, so in a 390-point picker the first box
  // starts at 161.5 and the second ends at 228.5, leaving 161.5 on either side.
  vertical_->setFrame(cg::Rect((w - kBoxButtonShortSide - kBoxButtonLongSide - kBoxGap) / 2, 0,
                               kBoxButtonShortSide, kBoxButtonLongSide));
  vertical_->setCenter({vertical_->center().x, 16});
  vertical_->setAccessibilityIdentifier("cropper.box.vertical");
  vertical_->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->verticalButtonPressed();
  });
  horizontal_ = makeBoxButton(kBoxButtonLongSide, kBoxButtonShortSide);
  horizontal_->setFrame(
      cg::Rect(vertical_->frame().maxX() + kBoxGap, 0, kBoxButtonLongSide, kBoxButtonShortSide));
  // Both boxes share the centre line at y = 16, so the 21-point-high one sits at 5.5 while the
  // 31-point-high one starts at 0.5.
  horizontal_->setCenter({horizontal_->center().x, vertical_->center().y});
  horizontal_->setAccessibilityIdentifier("cropper.box.horizontal");
  horizontal_->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->horizontalButtonPressed();
  });
  addSubview(scrollView_);
  addSubview(horizontal_);
  addSubview(vertical_);
}

std::vector<std::shared_ptr<ui::Button>> AspectRatioPicker::ratioButtons() const {
  std::vector<std::shared_ptr<ui::Button>> out;
  // The cast skips subviews of the scroll view that aren't buttons.
  for (const auto& v : scrollView_->subviews())
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) out.push_back(b);
  return out;
}

void AspectRatioPicker::updateBoxButtons() {
  horizontal_->setSelected(selectedBox == Box::horizontal);
  vertical_->setSelected(selectedBox == Box::vertical);
}

void AspectRatioPicker::reloadAspectRatioButtons() {
  // ratioButtons() returns its own vector, so removing views during the loop doesn't disturb the
  // iteration.
  for (const auto& b : ratioButtons()) b->removeFromSuperview();
  const ui::Font font = ui::Font::systemFont(14);
  const auto background = stretchable(ui::Color::white(0.5, 0.4));
  std::weak_ptr<AspectRatioPicker> weak =
      std::static_pointer_cast<AspectRatioPicker>(shared_from_this());
  // Running left edge of the next button. A single title 40 points wide gives a 58-point button at
  // 18 and a content width of 18 + 58 + 9 + 9 = 94, so the right margin is 18 like the left. An
  // empty list gives 27.
  double x = 18;
  for (size_t i = 0; i < aspectRatios.size(); ++i) {
    const std::string title = aspectRatios[i].description();
    const double width = textWidth(title, font) + 18;
    auto b = ui::Button::make(ui::Button::Type::custom, cg::Rect(x, 0, width, kButtonHeight));
    b->setTag(int64_t(i));
    b->setBackgroundColor(ui::Color::clear());
    b->setTitleColor(ui::Color::white(0.6), ui::controlState::normal);
    b->setTitleColor(ui::Color::whiteColor(), ui::controlState::selected);
    b->setBackgroundImage(background, ui::controlState::selected);
    b->layer().setCornerRadius(10);
    b->setClipsToBounds(true);
    b->setTitleFont(font);
    b->setTitle(title);
    b->setAccessibilityIdentifier("cropper.ratio." + title);
    b->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control& c) {
      if (auto self = weak.lock()) self->aspectRatioButtonPressed(static_cast<ui::Button&>(c));
    });
    scrollView_->addSubview(b);
    x += width + 9;
  }
  x += 9;
  cg::Rect f = scrollView_->frame();
  f.size.height = kButtonHeight;
  // Keeps the row 8 points above the bottom: in an 80-point picker it starts at 52.
  f.origin.y = bounds().height() - 8 - kButtonHeight;
  scrollView_->setFrame(f);
  scrollView_->setContentSize({x, kButtonHeight});
}

// Doesn't deselect the other buttons, so callers must clear them or rebuild the row first.
// Widening the frame by 30 points on each side scrolls part of the neighbours into view too.
void AspectRatioPicker::selectButton(const AspectRatio& ratio) {
  const int64_t index = int64_t(indexOf(aspectRatios, ratio));
  for (const auto& b : ratioButtons()) {
    if (b->tag() != index) continue;
    b->setSelected(true);
    scrollView_->scrollRectToVisible(b->frame().insetBy(-30, 0), true);
  }
}

void AspectRatioPicker::tellDelegate() {
  if (auto d = delegate.lock()) d->didSelectAspectRatio(selectedAspectRatio);
}

void AspectRatioPicker::aspectRatioButtonPressed(ui::Button& button) {
  // Tapping the current ratio again ends here, so the delegate isn't told twice.
  if (button.isSelected()) return;
  for (const auto& b : ratioButtons()) b->setSelected(false);
  const int64_t tag = button.tag();
  // The tag may lie outside the list if the list was shortened without a reload; free form is then
  // the choice.
  selectedAspectRatio = tag >= 0 && size_t(tag) < aspectRatios.size() ? aspectRatios[size_t(tag)]
                                                                      : AspectRatio::freeForm();
  selectButton(selectedAspectRatio);
  tellDelegate();
}

void AspectRatioPicker::horizontalButtonPressed() {
  // Acts only while the other box is selected, so with neither selected both boxes do nothing.
  if (!vertical_->isSelected()) return;
  horizontal_->setSelected(true);
  vertical_->setSelected(false);
  rotated = !rotated;
  rotateAspectRatios();
}

void AspectRatioPicker::verticalButtonPressed() {
  if (!horizontal_->isSelected()) return;
  vertical_->setSelected(true);
  horizontal_->setSelected(false);
  rotated = !rotated;
  rotateAspectRatios();
}

// List and selection must both be turned before selectButton(), which searches by value: looking
// for 9:16 in a list that now holds 16:9 would fall back to the first button. The reload leaves
// nothing selected, so no old mark needs clearing.
void AspectRatioPicker::rotateAspectRatios() {
  for (AspectRatio& r : aspectRatios) r = r.turned();
  reloadAspectRatioButtons();
  selectedAspectRatio = selectedAspectRatio.turned();
  selectButton(selectedAspectRatio);
  tellDelegate();
}

}  // namespace mirvok::QCropper
