// The text panel's colour swatches and the custom colour well.

#include <algorithm>

#include "editor/photo/EditVC.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "render/photo/ImageUtilities.h"

namespace mirvok {
namespace {

using editor::TextColorSwatch;

// A ring extends this far beyond its swatch on each side, so a swatch of 24 gets a ring of 32.
constexpr double kRingInset = 4;

// Must keep the same order as the view arrays in configureTextColorSwatches and
// layoutTextColorSwatches, which are matched to it by index.
const TextColorSwatch kSwatches[] = {TextColorSwatch::white, TextColorSwatch::black,
                                     TextColorSwatch::theme, TextColorSwatch::custom};

// Replaces the alpha with 1 and keeps the other components, since the custom colour is chosen
// without transparency.
ui::Color opaque(const ui::Color& c) {
  const ui::RGBA v = c.rgba();
  return ui::Color(v.r, v.g, v.b, 1);
}

}  // namespace

// Colour swatches.

void EditVC::updateTextColorSwatches(const TextLayerModel* layer) {
  // Without a layer only the rings change; the colour well and the theme swatch keep their last
  // colours.
  if (!layer) {
    for (auto& [swatch, ring] : textColorRingViews) ring->setHidden(true);
    return;
  }
  // Guards the assignment so that a change event raised by it is ignored by
  // customTextColorWellChanged and not stored as the user's choice.
  isProgrammaticCustomTextColorWellUpdate = true;
  if (customTextColorWell)
    customTextColorWell->setSelectedColor(opaque(KivEditor::textColor(*layer)));
  isProgrammaticCustomTextColorWellUpdate = false;
  // A copy with the theme preset yields the theme colour for this layer even while it uses another
  // preset; the layer itself is not changed.
  TextLayerModel themed = *layer;
  themed.colorPreset = 2;
  if (auto theme = themeTextColorPick.lock())
    theme->setBackgroundColor(KivEditor::textColor(themed));
  // At most the ring whose swatch value equals the preset is shown. A preset outside 0 to 3 shows
  // none.
  for (auto& [swatch, ring] : textColorRingViews)
    ring->setHidden(!(layer->colorPreset >= 0 && layer->colorPreset <= 3 &&
                      int64_t(swatch) == layer->colorPreset));
}


// Sets up the swatches once; a filled ring map marks it as done. If any swatch is missing it
// returns before changing anything, so a later call can still do the whole setup.
void EditVC::configureTextColorSwatches() {
  if (!textColorRingViews.empty()) return;
  auto white = whiteTextColorPick.lock(), black = blackTextColorPick.lock(),
       theme = themeTextColorPick.lock(), custom = customTextColorPick.lock();
  if (!white || !black || !theme || !custom) return;
  white->setBackgroundColor(ui::Color::whiteColor());
  white->layer().setBorderColor(ui::Color::black());
  white->layer().setBorderWidth(1);
  black->setBackgroundColor(ui::Color::black());
  black->layer().setBorderWidth(0);
  theme->setBackgroundColor(ui::Color::named("ColorNEON").value_or(ui::Color::whiteColor()));
  theme->layer().setBorderColor(ui::Color::black());
  theme->layer().setBorderWidth(1);
  custom->setBackgroundColor(ui::Color::clear());
  custom->layer().setBorderWidth(0);

  customTextColorWheelImageView = ui::ImageView::make();
  customTextColorWheelImageView->setContentMode(ui::ContentMode::scaleAspectFill);
  customTextColorWheelImageView->setClipsToBounds(true);
  customTextColorWheelImageView->setImage(ui::Image::named("icon-customcolor"));
  // The wheel is only the visible face, so touches must pass it by and reach the well.
  customTextColorWheelImageView->setUserInteractionEnabled(false);
  custom->addSubview(customTextColorWheelImageView);

  std::weak_ptr<EditVC> weak = self();
  customTextColorWell = ui::ColorWell::make();
  customTextColorWell->supportsAlpha = false;
  customTextColorWell->setSelectedColor(ui::Color::whiteColor());
  // Nearly invisible so that the wheel shows through, but not zero: UIKit skips views with an
  // alpha below 0.01 when it looks for the touched view.
  customTextColorWell->setAlpha(0.02);
  customTextColorWell->setAccessibilityIdentifier("customTextColorWell");
  // The press already switches the layer to the custom preset; the colours picked afterwards
  // arrive through valueChanged.
  customTextColorWell->addAction(ui::controlEvent::touchDown, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->beginCustomTextColor();
  });
  customTextColorWell->addAction(ui::controlEvent::valueChanged, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->customTextColorWellChanged();
  });
  customTextColorWell->setAutoresizingMask(ui::autoresizing::flexibleWidth |
                                           ui::autoresizing::flexibleHeight);
  custom->addSubview(customTextColorWell);

  const std::shared_ptr<ui::View> views[] = {white, black, theme, custom};
  for (size_t i = 0; i < 4; ++i) {
    const auto& swatch = views[i];
    swatch->setClipsToBounds(true);
    swatch->setUserInteractionEnabled(true);
    // The custom swatch gets no tap recognizer because the well on top of it handles the touch.
    if (kSwatches[i] != TextColorSwatch::custom)
      swatch->addGestureRecognizer(
          ui::TapGestureRecognizer::make([weak, which = kSwatches[i]](ui::GestureRecognizer&) {
            if (auto s = weak.lock()) s->handleTextColorSwatchTap(which);
          }));
    // The ring is a sibling of the swatch and not its child, because the swatch clips to its
    // bounds and would cut off the part outside.
    auto ring = ui::View::make();
    ring->setBackgroundColor(ui::Color::clear());
    ring->layer().setBorderColor(ui::Color::black());
    ring->layer().setBorderWidth(1.5);
    ring->setHidden(true);
    ring->setUserInteractionEnabled(false);
    textColorRingViews[kSwatches[i]] = ring;
    if (auto parent = swatch->superview()) parent->insertSubview(ring, swatch.get(), false);
  }
}

// Expects the swatch frames to be set already. A swatch of 24 gets a radius of 12 and becomes a
// circle.
void EditVC::layoutTextColorSwatches() {
  const std::shared_ptr<ui::View> views[] = {whiteTextColorPick.lock(), blackTextColorPick.lock(),
                                             themeTextColorPick.lock(), customTextColorPick.lock()};
  for (size_t i = 0; i < 4; ++i) {
    const auto& swatch = views[i];
    if (!swatch) continue;
    const cg::Rect b = swatch->bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    swatch->layer().setCornerRadius(radius);
    if (kSwatches[i] == TextColorSwatch::custom) {
      if (customTextColorWheelImageView) {
        customTextColorWheelImageView->setFrame(b);
        customTextColorWheelImageView->layer().setCornerRadius(radius);
      }
      if (customTextColorWell) customTextColorWell->setFrame(b);
    }
    auto ring = textColorRingViews.find(kSwatches[i]);
    if (ring == textColorRingViews.end()) continue;
    // Negative insets enlarge the frame. It is taken in the parent's coordinates, where the ring
    // lives.
    const cg::Rect f = swatch->frame().insetBy(-kRingInset, -kRingInset);
    ring->second->setFrame(f);
    ring->second->layer().setCornerRadius(std::min(f.width(), f.height()) / 2);
    if (auto parent = swatch->superview()) parent->bringSubviewToFront(swatch.get());
  }
}

// Changes only the preset and leaves colorHex alone. Nothing is rendered if no layer is selected.
void EditVC::handleTextColorSwatchTap(TextColorSwatch swatch) {
  if (changeSelectedTextLayer([&](TextLayerModel& layer) { layer.colorPreset = int64_t(swatch); }))
    refreshAfterTextChange(true);
}

void EditVC::beginCustomTextColor() {
  ui::Color colour;
  const bool changed = changeSelectedTextLayer([&](TextLayerModel& layer) {
    // Read before the preset changes, because the result depends on it. A layer coming from
    // another preset starts with the colour it shows now, while one already on custom keeps its
    // stored hex.
    colour = opaque(KivEditor::textColor(layer));
    if (layer.colorPreset != 3) layer.colorHex = hexString(colour);
    layer.colorPreset = 3;
  });
  if (!changed) return;
  isProgrammaticCustomTextColorWellUpdate = true;
  if (customTextColorWell) customTextColorWell->setSelectedColor(colour);
  isProgrammaticCustomTextColorWellUpdate = false;
  refreshAfterTextChange(true);
}

void EditVC::customTextColorWellChanged() {
  // Ignores changes made by the code itself, so only a colour picked by the user reaches the
  // layer.
  if (isProgrammaticCustomTextColorWellUpdate || !customTextColorWell) return;
  if (auto colour = customTextColorWell->selectedColor()) applyCustomTextColor(opaque(*colour));
}

void EditVC::applyCustomTextColor(const ui::Color& colour) {
  changeSelectedTextLayer([&](TextLayerModel& layer) {
    layer.colorPreset = 3;
    layer.colorHex = hexString(opaque(colour));
  });
  refreshAfterTextChange(true);
}

}  // namespace mirvok
