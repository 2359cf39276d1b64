/*
 * Shows one text layer as an image and surrounds it with the controls for editing it: a border,
 * four corner handles, two width handles and a small action menu. setupSubviews builds these once
 * and wires their gestures and taps to callbacks that the owner may set. applyVisibility decides
 * what shows from the selected and locked flags and from the room layoutAdornments found for the
 * width handles. Since handles and menu reach beyond the view's bounds, pointInside widens the
 * touch area to match what is visible.
 */
#include "editor/photo/TextLayerView.h"

#include "platform/uikit/Color.h"

namespace mirvok {
namespace {

constexpr double kDotRadius = 4.5;
constexpr double kCapsuleRadius = 2.5;
constexpr double kMenuButtonRadius = 16;

void addShadow(ui::Layer& layer, float opacity, double radius) {
  layer.setShadowColor(ui::Color::black());
  layer.setShadowOpacity(opacity);
  layer.setShadowRadius(radius);
  layer.setShadowOffset({0, 1});
}

// A clear, hidden control area holding its visible part.
std::shared_ptr<ui::View> makeControl(const char* id, int64_t tag,
                                      const std::shared_ptr<ui::View>& visible) {
  auto control = ui::View::make();
  control->setTag(tag);
  control->setBackgroundColor(ui::Color::clear());
  control->setHidden(true);
  control->setUserInteractionEnabled(true);
  control->setClipsToBounds(false);
  control->setAccessibilityIdentifier(id);
  visible->setUserInteractionEnabled(false);
  visible->setClipsToBounds(false);
  control->addSubview(visible);
  return control;
}

}  // namespace

// Checks the range before the cast, so an unexpected tag gives no handle instead of an enum value
// without a name.
std::optional<TextLayerView::ResizeHandle> TextLayerView::resizeHandle(int64_t raw) {
  if (raw < 0 || raw > 3) return std::nullopt;
  return ResizeHandle(raw);
}

std::optional<TextLayerView::WidthHandle> TextLayerView::widthHandle(int64_t raw) {
  if (raw < 0 || raw > 1) return std::nullopt;
  return WidthHandle(raw);
}

std::shared_ptr<TextLayerView> TextLayerView::make(fnd::UUID layerId) {
  auto view = std::shared_ptr<TextLayerView>(new TextLayerView(layerId));
  // Has to run after the shared_ptr exists: setupSubviews calls shared_from_this, which throws
  // inside the constructor.
  view->setupSubviews();
  return view;
}

TextLayerView::TextLayerView(fnd::UUID id) : ui::View(cg::Rect()), layerId(id) {}

// The order of adding is the stacking order: image, border, corner handles, width handles, and the
// menu on top. Must run a single time, as each call would add another set of controls.
void TextLayerView::setupSubviews() {
  setUserInteractionEnabled(true);
  setBackgroundColor(ui::Color::clear());
  imageView->setContentMode(ui::ContentMode::scaleToFill);
  imageView->setClipsToBounds(false);
  addSubview(imageView);
  borderView->setBackgroundColor(ui::Color::clear());
  borderView->setHidden(true);
  borderView->setUserInteractionEnabled(false);
  addSubview(borderView);
  // The halo goes in first and so lies beneath the stroke. Both trace the same outline, but just
  // the halo casts a shadow.
  for (const auto& layer : {borderHaloLayer, borderStrokeLayer}) {
    layer->setFillColor(ui::Color::clear());
    layer->setStrokeColor(selectedAdornmentColor);
    layer->setLineWidth(kStrokeWidth);
    borderView->layer().addSublayer(layer);
  }
  addShadow(*borderHaloLayer, kShadowOpacity, kShadowRadius);

  // The view owns the handles and buttons that hold these closures, so capturing it strongly would
  // form a cycle and keep it alive forever.
  std::weak_ptr<TextLayerView> weak =
      std::static_pointer_cast<TextLayerView>(shared_from_this());
  for (size_t i = 0; i < handles.size(); ++i) {
    auto dot = ui::View::make();
    dot->setBackgroundColor(selectedAdornmentColor);
    dot->layer().setCornerRadius(kDotRadius);
    addShadow(dot->layer(), 0.2f, 1.5);
    handleDots[i] = dot;
    // The index doubles as the tag that resizeHandle reads back, and layoutAdornments places the
    // frames by the same index: top left, top right, bottom left, bottom right.
    handles[i] = makeControl(kResizeHandleId, int64_t(i), dot);
    auto pan = ui::PanGestureRecognizer::make();
    // Limits the drag to one finger.
    pan->maximumNumberOfTouches = 1;
    pan->addTarget([weak](ui::GestureRecognizer& g) {
      if (auto self = weak.lock()) self->handleResizeHandlePan(static_cast<ui::PanGestureRecognizer&>(g));
    });
    handles[i]->addGestureRecognizer(pan);
    addSubview(handles[i]);
  }
  for (size_t i = 0; i < widthHandles.size(); ++i) {
    auto capsule = ui::View::make();
    capsule->setBackgroundColor(selectedAdornmentColor);
    capsule->layer().setCornerRadius(kCapsuleRadius);
    addShadow(capsule->layer(), kShadowOpacity, kShadowRadius);
    widthHandleCapsules[i] = capsule;
    // Tag 0 is the handle on the left side and 1 the one on the right, as in widthFrames.
    widthHandles[i] = makeControl(kWidthHandleId, int64_t(i), capsule);
    auto pan = ui::PanGestureRecognizer::make();
    pan->maximumNumberOfTouches = 1;
    pan->addTarget([weak](ui::GestureRecognizer& g) {
      if (auto self = weak.lock()) self->handleWidthHandlePan(static_cast<ui::PanGestureRecognizer&>(g));
    });
    widthHandles[i]->addGestureRecognizer(pan);
    addSubview(widthHandles[i]);
  }

  actionMenuContainer->setBackgroundColor(ui::Color::clear());
  actionMenuContainer->setClipsToBounds(false);
  actionMenuContainer->setHidden(true);
  actionMenuContainer->setUserInteractionEnabled(true);
  actionMenuContainer->setAccessibilityIdentifier(kActionMenuId);
  addSubview(actionMenuContainer);
  // Each entry names the member that receives the button and the member that holds its callback.
  // The callback is looked up at tap time, so the owner can set or replace it after make.
  struct Action {
    std::shared_ptr<ui::Button>* button;
    const char* symbol;
    const char* id;
    std::function<void()> TextLayerView::*callback;
  } actions[] = {{&deleteActionButton, "trash", kDeleteId, &TextLayerView::onDeleteActionTap},
                 {&duplicateActionButton, "plus.square.on.square", kDuplicateId,
                  &TextLayerView::onDuplicateActionTap},
                 {&lockActionButton, "lock.open", kLockId, &TextLayerView::onLockToggleActionTap}};
  for (const auto& a : actions) {
    auto button = ui::Button::make(ui::Button::Type::system);
    button->setImage(ui::Image::systemNamed(a.symbol));
    button->setTintColor(ui::Color::black());
    button->setBackgroundColor(ui::Color::whiteColor());
    button->layer().setCornerRadius(kMenuButtonRadius);
    // Clipping to the rounded corners would cut off the shadow as well.
    button->layer().setMasksToBounds(false);
    addShadow(button->layer(), kShadowOpacity, kShadowRadius);
    button->setAccessibilityIdentifier(a.id);
    button->addAction(ui::controlEvent::touchUpInside,
                      [weak, callback = a.callback](ui::Control& control) {
                        // The locked pointer keeps the view alive through the callback, which may
                        // remove the layer from its owner.
                        auto self = weak.lock();
                        if (self && control.isEnabled() && ((*self).*callback))
                          ((*self).*callback)();
                      });
    *a.button = button;
    // layoutAdornments places the buttons by their order here: delete, duplicate, lock.
    actionMenuContainer->addSubview(button);
  }
  // Both calls need finished controls: the first uses the lock button, the second the handles and
  // the menu. They bring the icon and visibility in line with the current flags.
  updateLockIcon();
  applyVisibility();
}

// Has to be called after a change of the selected or locked flag. Locking hides the handles but
// keeps the border and menu, otherwise the button that unlocks the layer would be out of reach.
void TextLayerView::applyVisibility() {
  borderView->setHidden(!isSelectedLayer);
  const bool handlesShown = isSelectedLayer && !isLockedLayer;
  for (const auto& h : handles) h->setHidden(!handlesShown);
  for (const auto& h : widthHandles) h->setHidden(!(handlesShown && widthHandlesAvailable_));
  actionMenuContainer->setHidden(!isSelectedLayer);
}

void TextLayerView::updateLockIcon() {
  lockActionButton->setImage(ui::Image::systemNamed(lockSymbolName(isLockedLayer)));
}

// Places everything from the current bounds and needs to run again when they change. Handles and
// menu use this view's coordinates, so negative origins lie outside it on purpose.
void TextLayerView::layoutAdornments() {
  const cg::Rect b = bounds();
  const double w = b.width(), h = b.height();
  // The image may carry a transform of its own. It is taken off while size and position are set
  // and put back afterwards, so the layout neither loses nor distorts it.
  const cg::AffineTransform tilt = imageView->transform();
  imageView->setTransform(cg::AffineTransform::identity());
  imageView->setBounds(cg::Rect(0, 0, w, h));
  imageView->setCenter({b.midX(), b.midY()});
  imageView->setTransform(tilt);
  borderView->setFrame(b);

  // A stroke is centered on its path, so insetting by half its width keeps it inside the border
  // view. The lower bound of 0 covers layers smaller than the stroke.
  const cg::Rect inner(kStrokeWidth / 2, kStrokeWidth / 2, std::max(0.0, w - kStrokeWidth),
                       std::max(0.0, h - kStrokeWidth));
  for (const auto& layer : {borderHaloLayer, borderStrokeLayer}) {
    layer->setFrame(borderView->bounds());
    layer->setPath(ui::BezierPath::rect(inner));
  }

  // Centers the capsules vertically. Their touch areas are 30 wide and reach 14 points outside the
  // layer and 16 inside.
  const double widthY = (h - kCapsuleSize.height) / 2;
  const std::array<cg::Rect, 2> widthFrames{cg::Rect(-14, widthY, 30, kCapsuleSize.height),
                                            cg::Rect(w - 16, widthY, 30, kCapsuleSize.height)};
  const double t = kHandleTouchSize;
  const std::array<cg::Rect, 4> cornerFrames{cg::Rect(-24, -24, t, t), cg::Rect(w - 8, -24, t, t),
                                             cg::Rect(-24, h - 8, t, t),
                                             cg::Rect(w - 8, h - 8, t, t)};
  // Width handles are offered only if they do not overlap the corner handles on their own side,
  // where a touch would be ambiguous. The layer's width cancels out in these pairs, so the height
  // decides: low layers lose the width handles.
  const bool available = !(widthFrames[0].intersects(cornerFrames[0]) ||
                           widthFrames[0].intersects(cornerFrames[2]) ||
                           widthFrames[1].intersects(cornerFrames[1]) ||
                           widthFrames[1].intersects(cornerFrames[3]));
  // Offsets within each touch area. On the left -24 + 19.5 and on the right -8 + 3.5 both give
  // -4.5, so a dot starts one kDotRadius before its corner in each direction.
  const std::array<cg::Point, 4> dotOrigins{cg::Point{19.5, 19.5}, cg::Point{3.5, 19.5},
                                            cg::Point{19.5, 3.5}, cg::Point{3.5, 3.5}};
  for (size_t i = 0; i < handles.size(); ++i) {
    handles[i]->setFrame(cornerFrames[i]);
    handleDots[i]->setFrame(cg::Rect(dotOrigins[i].x, dotOrigins[i].y, kDotSize, kDotSize));
    // The shadow outline comes from the dot's bounds, so it has to be set after the frame.
    handleDots[i]->layer().setShadowPath(ui::BezierPath::ovalIn(handleDots[i]->bounds()));
  }
  for (size_t i = 0; i < widthHandles.size(); ++i) {
    widthHandles[i]->setFrame(widthFrames[i]);
    // 12.5 is half of the 30-point area less kCapsuleRadius: 15 - 2.5.
    widthHandleCapsules[i]->setFrame(cg::Rect(12.5, 0, kCapsuleSize.width, kCapsuleSize.height));
    widthHandleCapsules[i]->layer().setShadowPath(
        ui::BezierPath::roundedRect(widthHandleCapsules[i]->bounds(), kCapsuleRadius));
  }
  // Three buttons and the two gaps between them. The menu is centered above the top edge and may
  // be wider than the layer, in which case its x is negative.
  const double menuWidth = 3 * kMenuButtonSize.width + 2 * kMenuSpacing;
  actionMenuContainer->setFrame(cg::Rect((w - menuWidth) / 2,
                                         -(kMenuButtonSize.height + kMenuTopSpacing), menuWidth,
                                         kMenuButtonSize.height));
  // Treats each subview of the menu as a button, so another kind of subview added there would be
  // given a button's place and size.
  const auto& buttons = actionMenuContainer->subviews();
  for (size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->setFrame(cg::Rect(double(i) * (kMenuButtonSize.width + kMenuSpacing), 0,
                                  kMenuButtonSize.width, kMenuButtonSize.height));
    buttons[i]->layer().setShadowPath(ui::BezierPath::ovalIn(buttons[i]->bounds()));
  }
  // Stored before the call because applyVisibility reads it. Visibility is left alone while the
  // answer stays the same.
  if (available != widthHandlesAvailable_) {
    widthHandlesAvailable_ = available;
    applyVisibility();
  }
}

// Walks up from the touched view, since a touch may land on something inside a control. The walk
// ends at this view, so the image, the border and a null pointer give false.
bool TextLayerView::isControlView(const ui::View* view) const {
  for (const ui::View* v = view; v && v != this; v = v->superview().get()) {
    const std::string& id = v->accessibilityIdentifier();
    for (const char* control :
         {kResizeHandleId, kWidthHandleId, kActionMenuId, kDeleteId, kDuplicateId, kLockId})
      if (id == control) return true;
  }
  return false;
}

// Hit testing skips a view's children when this returns false, so without the extra checks the
// parts of handles and menu outside the bounds would get no touches. Hidden controls are left out:
// a locked layer adds just its menu, an unselected one nothing.
bool TextLayerView::pointInside(cg::Point p, const ui::Event* event) const {
  if (ui::View::pointInside(p, event)) return true;
  if (!isSelectedLayer) return false;
  if (!actionMenuContainer->isHidden() && actionMenuContainer->frame().contains(p)) return true;
  for (const auto& h : handles)
    if (!h->isHidden() && h->frame().contains(p)) return true;
  for (const auto& h : widthHandles)
    if (!h->isHidden() && h->frame().contains(p)) return true;
  return false;
}

// Finds the dragged corner from the tag of the recognizer's view and passes the pan on. Nothing
// happens if the view is gone, the tag is out of range or no callback is set.
void TextLayerView::handleResizeHandlePan(ui::PanGestureRecognizer& pan) {
  auto view = pan.view();
  if (!view) return;
  if (auto handle = resizeHandle(view->tag()); handle && onResizeHandlePan)
    onResizeHandlePan(pan, *handle);
}

void TextLayerView::handleWidthHandlePan(ui::PanGestureRecognizer& pan) {
  auto view = pan.view();
  if (!view) return;
  if (auto handle = widthHandle(view->tag()); handle && onWidthHandlePan)
    onWidthHandlePan(pan, *handle);
}

}  // namespace mirvok
