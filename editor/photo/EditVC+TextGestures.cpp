// The live text layer views over the preview: keeping them in step with the edit, their taps,
// drags, pinches, turns and handles with guide snapping, and the layer list's gestures.

#include <algorithm>
#include <cmath>

#include "editor/photo/EditVC.h"
#include "editor/photo/EditorCells.h"
#include "editor/photo/TextLayerRules.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TapGestureRecognizer.h"

namespace mirvok {
namespace {

using editor::XGuide;
using editor::YGuide;

constexpr double kGuideFade = 0.18;
constexpr const char* kDashedGuideName = "dashedGuide";

// Fades a guide view in or out; a hidden view is shown at alpha 0 first.
void fadeGuideView(ui::View& view, bool visible, bool animated) {
  // Dropping running animations lets a guide turn round halfway through a fade. The hide below
  // relies on a second guard too: its completion hides the view only if alpha is still 0, so a
  // guide shown again in the meantime, with alpha back at 1, stays visible.
  view.layer().removeAllAnimations();
  if (visible) {
    if (view.isHidden()) {
      view.setAlpha(0);
      view.setHidden(false);
    }
    if (animated)
      ui::View::animate(kGuideFade, [&] { view.setAlpha(1); });
    else
      view.setAlpha(1);
    return;
  }
  if (view.isHidden()) return;
  if (!animated) {
    view.setAlpha(0);
    view.setHidden(true);
    return;
  }
  // The completion runs after the fade, when the guide may already have been removed from the
  // container, so it holds the view weakly and does nothing once the view is gone.
  std::weak_ptr<ui::View> weak = view.weak_from_this();
  ui::View::animate(
      kGuideFade, [&] { view.setAlpha(0); },
      [weak](bool finished) {
        if (auto v = weak.lock(); v && finished && v->alpha() == 0) v->setHidden(true);
      });
}

// One dashed line along the view's long axis, white at 0.8, 4 on and 4 off.
void applyDashedGuideStyle(ui::View& view, bool vertical) {
  auto& layer = view.layer();
  // The list is copied before the loop because removing a sublayer changes the layer's own list.
  // Removing the earlier dashed line first keeps repeated calls from stacking lines, which would
  // happen at each drag step that shows the same guide.
  const auto sublayers = layer.sublayers();
  for (const auto& sub : sublayers)
    if (sub->name() == kDashedGuideName) sub->removeFromSuperlayer();
  auto line = ui::ShapeLayer::make();
  line->setName(kDashedGuideName);
  line->setStrokeColor(ui::Color::whiteColor().withAlphaComponent(0.8));
  line->setFillColor(ui::Color::clear());
  line->setLineWidth(1);
  line->setLineDashPattern({4, 4});
  // The path is built from the current bounds, so the view's frame must be set before this call.
  // In a view 3 wide the line runs at x 1.5, which is the guide position when the frame starts at
  // that position minus 1.5.
  const cg::Rect b = view.bounds();
  line->setFrame(b);
  ui::BezierPath path;
  if (vertical) {
    path.moveTo({b.midX(), 0});
    path.lineTo({b.midX(), b.height()});
  } else {
    path.moveTo({0, b.midY()});
    path.lineTo({b.width(), b.midY()});
  }
  line->setPath(path);
  layer.addSublayer(line);
}

// Gives the layer view a recogniser is attached to, or null when it sits on some other view. The
// pointer carries no ownership, so callers use it only within the current event.
TextLayerView* layerViewOf(ui::GestureRecognizer& g) {
  return dynamic_cast<TextLayerView*>(g.view().get());
}

}  // namespace

// Keeping the views in step with the edit.

void EditVC::syncTextLayerViews() {
  const cg::Rect canvas = textOverlayContainer->bounds();
  // Centres are worked out from the canvas size, so nothing is placed before the container has
  // been laid out. Existing views are left as they are until a later call.
  if (canvas.width() <= 0 || canvas.height() <= 0 || !kivEditor) return;
  auto& layers = kivEditor->textLayers;
  if (layers.empty()) {
    removeAllTextLayerViews();
    return;
  }
  std::set<fnd::UUID> ids;
  for (const auto& l : layers) ids.insert(l.id);
  // Locks are kept by id outside the layer models, so ids whose layer has gone are dropped here.
  // The loop below does the same for views, taking each out of the container as well as the map.
  std::erase_if(lockedTextLayerIds, [&](const fnd::UUID& id) { return !ids.contains(id); });
  for (auto it = textLayerViews.begin(); it != textLayerViews.end();) {
    if (ids.contains(it->first)) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    it = textLayerViews.erase(it);
  }
  const auto metrics = textRenderMetrics();
  // Without metrics the font size is 0 and no style is made below, so the layer's image is cleared
  // and its view falls back to the placeholder size.
  const double fontSize = metrics ? metrics->first : 0;
  const double screenScale = metrics ? metrics->second : ui::Screen::main().scale;
  // The controller owns the views through its map and the views own these callbacks, so a strong
  // capture of either would form a cycle that keeps both alive.
  std::weak_ptr<EditVC> weak = self();
  for (const auto& layer : layers) {
    auto& slot = textLayerViews[layer.id];
    if (!slot) slot = TextLayerView::make(layer.id);
    auto view = slot;
    std::weak_ptr<TextLayerView> weakView = view;
    // Callbacks are assigned again on every sync, which merely replaces the earlier ones.
    // Recognisers would add up instead, so they are attached only in the branch for a view with no
    // superview.
    view->onResizeHandlePan = [weak, weakView](ui::PanGestureRecognizer& pan,
                                               TextLayerView::ResizeHandle handle) {
      auto s = weak.lock();
      auto v = weakView.lock();
      if (s && v) s->handleResizeHandlePan(pan, handle, *v);
    };
    view->onWidthHandlePan = [weak, weakView](ui::PanGestureRecognizer& pan,
                                              TextLayerView::WidthHandle handle) {
      auto s = weak.lock();
      auto v = weakView.lock();
      if (s && v) s->handleWidthHandlePan(pan, handle, *v);
    };
    view->onDeleteActionTap = [weak, weakView] {
      auto s = weak.lock();
      auto v = weakView.lock();
      if (s && v) s->confirmDeleteTextLayer(*v);
    };
    view->onDuplicateActionTap = [weak, weakView] {
      auto s = weak.lock();
      auto v = weakView.lock();
      if (s && v) s->duplicateTextLayerFromView(*v);
    };
    view->onLockToggleActionTap = [weak, weakView] {
      auto s = weak.lock();
      auto v = weakView.lock();
      // The menu is checked here because toggleTextLayerLock does not check it. The delete,
      // duplicate and handle methods called above make that check themselves.
      if (s && v && s->selectedMenu() == text) s->toggleTextLayerLock(v->layerId);
    };
    // A view without a superview has just been made. Running this branch again for an attached
    // view would add a second set of recognisers, and one pinch would then be applied twice.
    if (!view->superview()) {
      view->setAccessibilityIdentifier("textLayerView." + layer.id.uuidString());
      textOverlayContainer->addSubview(view);
      auto tap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->handleTextLayerTap(g);
      });
      auto doubleTap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->handleTextLayerEditDoubleTap(g);
      });
      doubleTap->numberOfTapsRequired = 2;
      // The single tap waits until the double tap has failed, so a double tap does not also run
      // the selection handler. The price is a short delay before a single tap selects.
      tap->require(doubleTap);
      auto pan = ui::PanGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->handleTextLayerPan(static_cast<ui::PanGestureRecognizer&>(g));
      });
      auto pinch = ui::PinchGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock())
          s->handleTextLayerPinch(static_cast<ui::PinchGestureRecognizer&>(g));
      });
      auto rotate = ui::RotationGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock())
          s->handleTextLayerRotate(static_cast<ui::RotationGestureRecognizer&>(g));
      });
      // Only the drag, pinch and turn get the delegate, so shouldReceive can keep them off a
      // layer's control views. The two taps are attached without it.
      for (const auto& g :
           std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{pan, pinch, rotate})
        g->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
      for (const auto& g : std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{
               tap, doubleTap, pan, pinch, rotate})
        view->addGestureRecognizer(g);
    }
    const auto style =
        metrics ? kivEditor->textRenderStyle(layer, fontSize, screenScale) : std::nullopt;
    // The key gathers what the rendered image depends on. Position, rotation and stacking are left
    // out because they are applied to the view, so moving or turning a layer reuses its image. A
    // new model field that alters the drawing must be added here, or the view keeps showing the
    // old image.
    const std::string key = layer.text + "|" + layer.styleId + "|" + layer.colorHex + "|" +
                            std::to_string(layer.colorPreset) + "|" +
                            std::to_string(layer.sizePreset) + "|" + std::to_string(layer.scale) +
                            "|" + std::to_string(layer.alignment) + "|" +
                            std::to_string(kivEditor->baseTextSize()) + "|" +
                            std::to_string(fontSize) + "|" + std::to_string(screenScale);
    // The image is also tried again when none is set, even under an unchanged key. A layer without
    // visible text therefore passes through here on every sync and ends with its image cleared.
    if (view->renderKey != key || !view->imageView->image()) {
      view->renderKey = key;
      if (style)
        if (auto image = kivEditor->renderTextImage(*style, screenScale))
          view->imageView->setImage(image);
      if (!style || !layer.hasVisibleText()) view->imageView->setImage(nullptr);
    }
    // Styles drawn in hard light blend into the photo beneath, as the saved photo does.
    const bool hardLight = style && style->blendMode == cg::BlendMode::HardLight;
    view->imageView->layer().setCompositingFilter(
        hardLight ? std::optional<std::string>("hardLightBlendMode") : std::nullopt);
    // The view takes its size from the image. A layer with no image gets 10 by 10, so its bounds
    // and centre can still be worked out.
    const auto image = view->imageView->image();
    const cg::Size size = image ? image->size() : cg::Size{10, 10};
    // The transform goes back to identity before size and centre are set, and the rotation is put
    // on last. The bounds thus describe the unrotated image, which the corner and width handles
    // rely on when they turn their offsets themselves.
    view->setTransform(cg::AffineTransform::identity());
    view->setBounds(cg::Rect(0, 0, size.width, size.height));
    view->isLockedLayer = lockedTextLayerIds.contains(layer.id);
    view->updateLockIcon();
    view->setCenter(editor::textLayerCenter(layer, canvas.size, size));
    view->setTransform(cg::AffineTransform::rotation(layer.rotation));
    // The style's tilt is applied to the inner image view only. The outer view carries
    // layer.rotation alone, so the tilt never mixes with the angle the user turns and snaps.
    const double tilt = KivEditor::styleTilt(layer.styleId);
    if (view->contentRotation != tilt) {
      view->contentRotation = tilt;
      view->imageView->setTransform(cg::AffineTransform::rotation(tilt));
    }
    view->isSelectedLayer = selectedTextLayerId == layer.id;
    view->applyVisibility();
    view->layoutAdornments();
  }
  // The views are raised from the lowest zIndex to the highest, so the highest ends on top: values
  // 2, 0, 1 are raised as 0, 1, 2. The stable sort leaves layers with equal values in list order,
  // the later one above.
  std::vector<const TextLayerModel*> byZ;
  for (const auto& l : layers) byZ.push_back(&l);
  std::stable_sort(byZ.begin(), byZ.end(), [](const TextLayerModel* a, const TextLayerModel* b) {
    return a->zIndex < b->zIndex;
  });
  for (const auto* l : byZ) textOverlayContainer->bringSubviewToFront(textLayerViews[l->id].get());
  // Raising the layers has just covered the guide lines, so they are raised again after the loop.
  bringGuidesToFront();
  updateTextLayerViewsVisibility();
}

// Taps on the canvas.

void EditVC::handleTextLayerTap(ui::GestureRecognizer& tap) {
  if (selectedMenu_ != text) return;
  if (auto* view = layerViewOf(tap)) selectTextLayer(view->layerId);
}

// Opens the inline editor only for the layer already selected while the panel is in edit mode. On
// another layer a double tap does nothing at all, because the single tap that would select it has
// been made to fail.
void EditVC::handleTextLayerEditDoubleTap(ui::GestureRecognizer& tap) {
  auto* view = layerViewOf(tap);
  if (selectedMenu_ != text || !view || textPanelMode != TextPanelMode::edit ||
      selectedTextLayerId != view->layerId)
    return;
  const auto index = selectedTextLayerIndex();
  if (!index || kivEditor->textLayers[*index].styleId == "none") return;
  ui::ImpactFeedbackGenerator impact(ui::ImpactFeedbackGenerator::Style::medium);
  impact.prepare();
  impact.impactOccurred();
  beginInlineTextEdit();
}

// Clears the selection when the tap lands outside every layer view. It tests the views itself
// because a tap on the container may also lie over a layer.
void EditVC::handleTextOverlayBackgroundTap(ui::GestureRecognizer& tap) {
  if (selectedMenu_ != text) return;
  const cg::Point p = tap.location(textOverlayContainer.get());
  // The point is converted into each view's own coordinates, so a turned layer is tested against
  // its turned shape and not against the larger upright box around it.
  for (const auto& [id, view] : textLayerViews)
    if (view->pointInside(view->convertFrom(p, textOverlayContainer.get()), nullptr)) return;
  // Leaving a layer in edit mode also drops the width reflow state and the edit session's
  // snapshot, both of which refer to the layer about to be deselected.
  if (textPanelMode == TextPanelMode::edit) {
    clearTextWidthReflow();
    textEditSessionSnapshot.reset();
  }
  selectTextLayer(std::nullopt);
}

// Guides.

void EditVC::resetTextSnapState() {
  // Only the caught guide and the blocked guides are forgotten. The candidate lists stay, so the
  // end of a drag has to clear them separately.
  xSnap.snapped.reset();
  xSnap.blocked.clear();
  ySnap.snapped.reset();
  ySnap.blocked.clear();
}

void EditVC::clearSnapGuides() {
  removeDynamicGuideViews();
  resetTextSnapState();
  rotationSnap = {};
}

void EditVC::removeDynamicGuideViews() {
  // The container holds these lines as subviews, so emptying the maps alone would leave them on
  // screen with nothing left to remove them.
  for (auto& [guide, view] : dynamicXGuideViews) view->removeFromSuperview();
  for (auto& [guide, view] : dynamicYGuideViews) view->removeFromSuperview();
  dynamicXGuideViews.clear();
  dynamicYGuideViews.clear();
}

namespace {
// Lets the guide rules ask where another layer is now. The function refers to the map rather than
// copying it, so it must not outlive the map, and frames are read at the time of each question. A
// layer without a view gives no frame. For a turned layer the frame is the upright box around it.
editor::LayerFrameLookup frameLookup(
    const std::map<fnd::UUID, std::shared_ptr<TextLayerView>>& views) {
  return [&views](const fnd::UUID& id) -> std::optional<cg::Rect> {
    auto it = views.find(id);
    if (it == views.end()) return std::nullopt;
    return it->second->frame();
  };
}

// A guide line of `frame` in `container`: clear, untouchable, hidden until a drag shows it.
std::shared_ptr<ui::View> hiddenGuideLine(ui::View& container, const cg::Rect& frame) {
  auto view = ui::View::make();
  view->setBackgroundColor(ui::Color::clear());
  // The line lies above the layers, so it must let touches through to them.
  view->setUserInteractionEnabled(false);
  view->setAlpha(0);
  view->setHidden(true);
  container.addSubview(view);
  view->setFrame(frame);
  return view;
}
}  // namespace

// Inset and centre guides map to fixed views, which may be null. The other kinds get a line made
// on first use and kept under the guide as key until removeDynamicGuideViews runs, so a drag that
// returns to the same guide reuses its line.
std::shared_ptr<ui::View> EditVC::guideView(const XGuide& guide) {
  switch (guide.kind) {
    case XGuide::Kind::leftInset:
      return verticalLeftGuideView;
    case XGuide::Kind::center:
      return verticalCenterGuideView;
    case XGuide::Kind::rightInset:
      return verticalRightGuideView;
    default:
      break;
  }
  auto& view = dynamicXGuideViews[guide];
  if (!view) {
    const cg::Rect b = textOverlayContainer->bounds();
    const double g = editor::guidePosition(guide, b, frameLookup(textLayerViews));
    // The line is centred on the guide: at position 100 it covers 99.5 to 100.5. showXGuide widens
    // it before it is seen.
    view = hiddenGuideLine(*textOverlayContainer, cg::Rect(g - 0.5, 0, 1, b.height()));
  }
  return view;
}

// The counterpart for horizontal lines. A guide at 40 gives a line starting at y 39.5 with height
// 1 that spans the container's width.
std::shared_ptr<ui::View> EditVC::guideView(const YGuide& guide) {
  switch (guide.kind) {
    case YGuide::Kind::topInset:
      return horizontalTopGuideView;
    case YGuide::Kind::center:
      return horizontalCenterGuideView;
    case YGuide::Kind::bottomInset:
      return horizontalBottomGuideView;
    default:
      break;
  }
  auto& view = dynamicYGuideViews[guide];
  if (!view) {
    const cg::Rect b = textOverlayContainer->bounds();
    const double g = editor::guidePosition(guide, b, frameLookup(textLayerViews));
    view = hiddenGuideLine(*textOverlayContainer, cg::Rect(0, g - 0.5, b.width(), 1));
  }
  return view;
}

// Shows at most one vertical guide: every other one is faded out, and an empty guide hides them
// all. The horizontal guides are untouched, so a drag can show one line for each axis.
void EditVC::showXGuide(const std::optional<XGuide>& guide, bool animated) {
  const std::pair<XGuide::Kind, std::shared_ptr<ui::View>> fixed[] = {
      {XGuide::Kind::leftInset, verticalLeftGuideView},
      {XGuide::Kind::center, verticalCenterGuideView},
      {XGuide::Kind::rightInset, verticalRightGuideView}};
  for (const auto& [kind, view] : fixed)
    if (view) fadeGuideView(*view, guide && guide->kind == kind, animated);
  // An empty optional equals no key, so with no guide given all the lines here fade out.
  for (const auto& [key, view] : dynamicXGuideViews) fadeGuideView(*view, guide == key, animated);
  // A fixed guide is finished at this point: its view was faded in above and its frame comes from
  // layoutStaticGuides.
  if (!guide || guide->kind == XGuide::Kind::leftInset || guide->kind == XGuide::Kind::center ||
      guide->kind == XGuide::Kind::rightInset)
    return;
  const cg::Rect b = textOverlayContainer->bounds();
  // The position is computed afresh because a cached line may date from an earlier frame of the
  // layer it follows.
  const double g = editor::guidePosition(*guide, b, frameLookup(textLayerViews));
  auto view = guideView(*guide);
  // The frame is set before the dashes are drawn, since their path follows the view's bounds. At
  // position 100 the view covers 98.5 to 101.5 and the dashed line runs at 100.
  view->setFrame(cg::Rect(g - 1.5, 0, 3, b.height()));
  applyDashedGuideStyle(*view, true);
  // This call is needed for a line that guideView has only just made: it was not yet in the map
  // when the loop above ran and is still hidden.
  fadeGuideView(*view, true, animated);
}

// Works as showXGuide does, for the horizontal guides. The two share no state, so hiding all
// guides takes a call to each with an empty guide.
void EditVC::showYGuide(const std::optional<YGuide>& guide, bool animated) {
  const std::pair<YGuide::Kind, std::shared_ptr<ui::View>> fixed[] = {
      {YGuide::Kind::topInset, horizontalTopGuideView},
      {YGuide::Kind::center, horizontalCenterGuideView},
      {YGuide::Kind::bottomInset, horizontalBottomGuideView}};
  for (const auto& [kind, view] : fixed)
    if (view) fadeGuideView(*view, guide && guide->kind == kind, animated);
  for (const auto& [key, view] : dynamicYGuideViews) fadeGuideView(*view, guide == key, animated);
  if (!guide || guide->kind == YGuide::Kind::topInset || guide->kind == YGuide::Kind::center ||
      guide->kind == YGuide::Kind::bottomInset)
    return;
  const cg::Rect b = textOverlayContainer->bounds();
  const double g = editor::guidePosition(*guide, b, frameLookup(textLayerViews));
  auto view = guideView(*guide);
  view->setFrame(cg::Rect(0, g - 1.5, b.width(), 3));
  applyDashedGuideStyle(*view, false);
  fadeGuideView(*view, true, animated);
}

// A caught angle is shown by one of the two centre lines. The other axis is cleared in the same
// step, so going from one angle to the next swaps the lines instead of leaving a cross.
void EditVC::showRotationGuide(editor::RotationSnapTarget target, bool animated) {
  if (editor::rotationGuide(target) == editor::RotationGuide::horizontalCenter) {
    showXGuide(std::nullopt, animated);
    showYGuide(YGuide{YGuide::Kind::center}, animated);
  } else {
    showXGuide(XGuide{XGuide::Kind::center}, animated);
    showYGuide(std::nullopt, animated);
  }
}

void EditVC::layoutStaticGuides() {
  const cg::Rect b = textOverlayContainer->bounds();
  if (b.width() <= 0 || b.height() <= 0) return;
  // Inset and centre positions follow from the container's bounds alone, so no layer frames are
  // supplied. These frames have to be set again whenever the container changes size.
  const editor::LayerFrameLookup none;
  const std::pair<XGuide::Kind, std::shared_ptr<ui::View>> xs[] = {
      {XGuide::Kind::leftInset, verticalLeftGuideView},
      {XGuide::Kind::center, verticalCenterGuideView},
      {XGuide::Kind::rightInset, verticalRightGuideView}};
  for (const auto& [kind, view] : xs)
    if (view)
      view->setFrame(
          cg::Rect(editor::guidePosition(XGuide{kind}, b, none) - 0.5, 0, 1, b.height()));
  const std::pair<YGuide::Kind, std::shared_ptr<ui::View>> ys[] = {
      {YGuide::Kind::topInset, horizontalTopGuideView},
      {YGuide::Kind::center, horizontalCenterGuideView},
      {YGuide::Kind::bottomInset, horizontalBottomGuideView}};
  for (const auto& [kind, view] : ys)
    if (view)
      view->setFrame(cg::Rect(0, editor::guidePosition(YGuide{kind}, b, none) - 0.5, b.width(), 1));
}

void EditVC::bringGuidesToFront() {
  for (const auto& v :
       {verticalLeftGuideView, verticalCenterGuideView, verticalRightGuideView,
        horizontalTopGuideView, horizontalCenterGuideView, horizontalBottomGuideView})
    if (v) textOverlayContainer->bringSubviewToFront(v.get());
  for (const auto& [g, v] : dynamicXGuideViews) textOverlayContainer->bringSubviewToFront(v.get());
  for (const auto& [g, v] : dynamicYGuideViews) textOverlayContainer->bringSubviewToFront(v.get());
}

// Dragging.

void EditVC::handleTextLayerPan(ui::PanGestureRecognizer& pan) {
  using S = ui::GestureRecognizer::State;
  // One drag runs through began, changed and an end state. The snap state prepared at the start is
  // read at each step and dropped at the end. The handler moves the view directly and does not
  // sync, as a move changes neither image nor size.
  if (selectedMenu_ != text) return;
  auto* view = layerViewOf(pan);
  if (!view) return;
  const fnd::UUID id = view->layerId;
  // Dragging a layer that is not selected selects it first. The index is then checked again,
  // because everything below writes to the selected layer.
  if (selectedTextLayerId != id) selectTextLayer(id);
  const auto index = selectedTextLayerIndex();
  if (!index || kivEditor->textLayers[*index].id != id) return;
  if (lockedTextLayerIds.contains(id)) {
    // The translation is thrown away while the layer is locked. Otherwise it would build up, and
    // the layer would jump by the whole distance if it were unlocked during the drag.
    pan.setTranslation({0, 0}, textOverlayContainer.get());
    return;
  }
  const cg::Rect b = textOverlayContainer->bounds();
  const auto frames = frameLookup(textLayerViews);
  const std::function<double(const XGuide&)> xAt = [&](const XGuide& g) {
    return editor::guidePosition(g, b, frames);
  };
  const std::function<double(const YGuide&)> yAt = [&](const YGuide& g) {
    return editor::guidePosition(g, b, frames);
  };
  // The frame is used rather than the bounds, so a turned layer snaps and is clamped by the
  // upright box around it. The minimum of 1 keeps an empty view from giving a zero size.
  const double w = std::max(view->frame().width(), 1.0), h = std::max(view->frame().height(), 1.0);
  switch (pan.state()) {
    case S::began: {
      if (b.width() <= 0 || b.height() <= 0) return;
      resetTextSnapState();
      removeDynamicGuideViews();
      showXGuide(std::nullopt, false);
      showYGuide(std::nullopt, false);
      // Only layers that have a view are offered for snapping, because the position lookup reads
      // view frames.
      std::vector<fnd::UUID> order;
      for (const auto& l : kivEditor->textLayers)
        if (textLayerViews.contains(l.id)) order.push_back(l.id);
      const cg::Point c = view->center();
      editor::beginSnapDrag(xSnap, editor::xSnapCandidates(order, id), c.x, w, xAt);
      editor::beginSnapDrag(ySnap, editor::ySnapCandidates(order, id), c.y, h, yAt);
      textSnapFeedbackGenerator.prepare();
      return;
    }
    case S::changed: {
      if (b.width() <= 0 || b.height() <= 0) return;
      const cg::Point c = view->center();
      // The translation is set back to zero after each step, so it is the movement since the last
      // event. With the centre at 120 and a translation of 5, the proposed centre is 125, and the
      // snap step decides between that and a guide.
      const cg::Point t = pan.translation(textOverlayContainer.get());
      const auto sx = editor::snapDragStep(xSnap, c.x, c.x + t.x, w, xAt);
      showXGuide(sx.shownGuide, true);
      // The tick is given only on the step that catches a guide, not while the layer rests on it.
      // The generator is then prepared for the next catch.
      if (sx.caught) {
        textSnapFeedbackGenerator.selectionChanged();
        textSnapFeedbackGenerator.prepare();
      }
      const auto sy = editor::snapDragStep(ySnap, c.y, c.y + t.y, h, yAt);
      showYGuide(sy.shownGuide, true);
      if (sy.caught) {
        textSnapFeedbackGenerator.selectionChanged();
        textSnapFeedbackGenerator.prepare();
      }
      // Clamping comes after snapping, so the limits on the centre have the last word even when a
      // guide has been caught.
      const cg::Point p = editor::clampedTextLayerCenter({sx.center, sy.center}, {w, h}, b.size);
      view->setCenter(p);
      pan.setTranslation({0, 0}, textOverlayContainer.get());
      if (const auto i = selectedTextLayerIndex()) {
        TextLayerModel layer = kivEditor->textLayers[*i];
        // The centre is stored as a fraction of the canvas, so it holds for any preview size: x
        // 150 on a canvas 300 wide is stored as 0.5. The early return for an empty canvas keeps
        // these divisions valid.
        layer.centerX = p.x / b.width();
        layer.centerY = p.y / b.height();
        // A position set by hand replaces the preset with -1. The corner and width handles do the
        // same.
        layer.positionPreset = -1;
        kivEditor->textLayers[*i] = layer;
      }
      updateTextControls();
      return;
    }
    case S::ended:
    case S::cancelled:
    case S::failed:
      // All three end states are treated alike: the position reached stays, even for a cancelled
      // drag. Lines tied to other layers go at once, while the fixed guides fade.
      resetTextSnapState();
      showXGuide(std::nullopt, true);
      showYGuide(std::nullopt, true);
      removeDynamicGuideViews();
      xSnap.candidates.clear();
      ySnap.candidates.clear();
      return;
    default:
      return;
  }
}

// Pinching and turning.

void EditVC::handleTextLayerPinch(ui::PinchGestureRecognizer& pinch) {
  using S = ui::GestureRecognizer::State;
  auto* view = layerViewOf(pinch);
  if (selectedMenu_ != text || !view) return;
  // A pinch on a layer that is not selected only selects it on this event. Scaling starts with the
  // next one.
  if (selectedTextLayerId != view->layerId || !selectedTextLayerIndex()) {
    selectTextLayer(view->layerId);
    return;
  }
  if (lockedTextLayerIds.contains(view->layerId)) {
    pinch.setScale(1);
    return;
  }
  if (pinch.state() != S::began && pinch.state() != S::changed) return;
  TextLayerModel layer = kivEditor->textLayers[*selectedTextLayerIndex()];
  // The recogniser's scale is set back to 1 below, so each event multiplies by the change since
  // the last. From 1, events of 1.1 and 1.05 give 1.1 and then 1.155, before the limits.
  const double product = layer.scale * pinch.scale();
  // NaN is handled apart because its comparisons are false, so std::min and std::max would pass it
  // straight through and it would be stored as the scale.
  layer.scale = std::isnan(product) ? editor::kTextLayerMaxScale
                                    : std::max(std::min(product, editor::kTextLayerMaxScale),
                                               editor::kTextLayerMinScale);
  layer.sizePreset = -1;
  writeSelectedTextLayer(layer);
  pinch.setScale(1);
  updateTextControls();
  // The scale is part of the render key, so this sync draws the text again at its new size instead
  // of stretching the old image.
  syncTextLayerViews();
}

void EditVC::handleTextLayerRotate(ui::RotationGestureRecognizer& rotation) {
  using S = ui::GestureRecognizer::State;
  auto* view = layerViewOf(rotation);
  if (selectedMenu_ != text || !view) return;
  if (selectedTextLayerId != view->layerId || !selectedTextLayerIndex()) {
    selectTextLayer(view->layerId);
    return;
  }
  if (lockedTextLayerIds.contains(view->layerId)) {
    rotation.setRotation(0);
    return;
  }
  TextLayerModel layer = kivEditor->textLayers[*selectedTextLayerIndex()];
  switch (rotation.state()) {
    case S::began:
      showXGuide(std::nullopt, false);
      showYGuide(std::nullopt, false);
      // Snapping starts from the stored angle, which does not contain the style's tilt.
      editor::beginRotationSnap(rotationSnap, layer.rotation);
      textSnapFeedbackGenerator.prepare();
      return;
    case S::changed: {
      // The rotation is set back to zero after each step, so the proposed angle is the stored one
      // plus the turn since the last event. The step returns the angle to use, which may be a
      // caught one.
      const auto step = editor::rotationSnapStep(rotationSnap, layer.rotation,
                                                 layer.rotation + rotation.rotation());
      if (step.shownGuide && rotationSnap.snapped) {
        showRotationGuide(*rotationSnap.snapped, true);
      } else {
        showXGuide(std::nullopt, true);
        showYGuide(std::nullopt, true);
      }
      if (step.caught) {
        textSnapFeedbackGenerator.selectionChanged();
        textSnapFeedbackGenerator.prepare();
      }
      layer.rotation = step.rotation;
      writeSelectedTextLayer(layer);
      updateTextPanelButtonTitles(layer);
      // Turning the view is enough here. The angle is not in the render key and leaves the bounds
      // as they are, so a full sync would change nothing more for this layer.
      view->setTransform(cg::AffineTransform::rotation(step.rotation));
      rotation.setRotation(0);
      return;
    }
    case S::ended:
    case S::cancelled:
    case S::failed:
      rotationSnap = {};
      showXGuide(std::nullopt, true);
      showYGuide(std::nullopt, true);
      updateTextPanelButtonTitles(layer);
      return;
    default:
      return;
  }
}

// The corner handles.

void EditVC::handleResizeHandlePan(ui::PanGestureRecognizer& pan,
                                   TextLayerView::ResizeHandle handle, TextLayerView& view) {
  using S = ui::GestureRecognizer::State;
  // The corner opposite the drag stays put while the text scales. The start values are stored at
  // began, each step computes the scale from them, and place then moves the centre so that the
  // fixed corner returns to its anchor.
  if (selectedMenu_ != text) return;
  const fnd::UUID id = view.layerId;
  if (selectedTextLayerId != id) selectTextLayer(id);
  const auto index = selectedTextLayerIndex();
  if (lockedTextLayerIds.contains(id) || !index) return;
  const cg::Rect b = textOverlayContainer->bounds();
  const cg::Point touch = pan.location(textOverlayContainer.get());
  // Moves the centre so that the fixed corner lies on the anchor. It reads the view's present
  // bounds, so it must run after the sync that resized the view. With no rotation, an anchor at
  // (60, 80) and a corner offset of (-80, -40), the centre becomes (140, 120).
  auto place = [&](bool custom) {
    const auto corner = editor::rotated(editor::fixedCornerOffset(handle, view.bounds().size),
                                        activeHandleResizeStartRotation);
    const cg::Point c{activeHandleResizeAnchorPos.x - corner.dx,
                      activeHandleResizeAnchorPos.y - corner.dy};
    view.setCenter(c);
    if (const auto i = selectedTextLayerIndex()) {
      TextLayerModel layer = kivEditor->textLayers[*i];
      layer.centerX = c.x / std::max(b.width(), 1.0);
      layer.centerY = c.y / std::max(b.height(), 1.0);
      // Only a real resize step gives up the position preset. The call at the end of the gesture
      // passes false and leaves the preset as it is.
      if (custom) layer.positionPreset = -1;
      kivEditor->textLayers[*i] = layer;
    }
  };
  const TextLayerModel layer = kivEditor->textLayers[*index];
  switch (pan.state()) {
    case S::began: {
      activeHandleResizeLayerId = id;
      activeHandleResizeStartScale = layer.scale;
      activeHandleResizeStartBounds = view.bounds().size;
      activeHandleResizeStartRotation = layer.rotation;
      const auto corner =
          editor::rotated(editor::fixedCornerOffset(handle, view.bounds().size), layer.rotation);
      // The anchor is the fixed corner in container coordinates. With the centre at (100, 100) and
      // a turned offset of (-40, -20) it is (60, 80), and it keeps that place for the whole
      // gesture.
      activeHandleResizeAnchorPos = {view.center().x + corner.dx, view.center().y + corner.dy};
      // This distance is the divisor for every later step, so it is kept at 1 or more even when
      // the touch starts on the anchor.
      activeHandleResizeStartDistance =
          std::max(std::hypot(touch.x - activeHandleResizeAnchorPos.x,
                              touch.y - activeHandleResizeAnchorPos.y),
                   1.0);
      resetTextSnapState();
      rotationSnap = {};
      showXGuide(std::nullopt, false);
      showYGuide(std::nullopt, false);
      return;
    }
    case S::changed: {
      // Locking a layer resets the active id, so a drag that was under way stops here, even if the
      // layer is unlocked again before the finger lifts.
      if (activeHandleResizeLayerId != id) return;
      const double d = std::max(std::hypot(touch.x - activeHandleResizeAnchorPos.x,
                                           touch.y - activeHandleResizeAnchorPos.y),
                                1.0);
      TextLayerModel scaled = layer;
      // The scale is worked out from the start values, not from the last step, so rounding does
      // not build up. A start scale of 1.2 at distance 80 gives 1.8 at distance 120, before the
      // limits.
      scaled.scale =
          std::max(std::min(activeHandleResizeStartScale * d / activeHandleResizeStartDistance,
                            editor::kTextLayerMaxScale),
                   editor::kTextLayerMinScale);
      scaled.sizePreset = -1;
      // The order matters: the new scale is written, the sync redraws the text and resizes the
      // view, and only then can place work out the centre from the new bounds.
      writeSelectedTextLayer(scaled);
      updateTextControls();
      syncTextLayerViews();
      place(true);
      return;
    }
    case S::ended:
    case S::cancelled:
    case S::failed:
      // The sync puts the view back on its stored centre, then the anchor is applied once more.
      // Both come before resetHandleResize, which clears the anchor and the start rotation that
      // place reads.
      syncTextLayerViews();
      if (pan.state() != S::failed && activeHandleResizeLayerId == id) place(false);
      resetHandleResize();
      return;
    default:
      return;
  }
}

// The width handles.

void EditVC::handleWidthHandlePan(ui::PanGestureRecognizer& pan, TextLayerView::WidthHandle handle,
                                  TextLayerView& view) {
  using S = ui::GestureRecognizer::State;
  // Dragging a width handle wraps the text anew instead of scaling it. The view's width follows
  // from the wrapped text, so it changes in jumps as words move between lines.
  if (selectedMenu_ != text) return;
  const fnd::UUID id = view.layerId;
  if (selectedTextLayerId != id) selectTextLayer(id);
  // The layer may stop offering width handles while one is being dragged, so any reflow state is
  // cleared too, and not just the translation.
  if (!view.areWidthHandlesAvailable()) {
    clearTextWidthReflow();
    pan.setTranslation({0, 0}, textOverlayContainer.get());
    return;
  }
  if (lockedTextLayerIds.contains(id)) {
    pan.setTranslation({0, 0}, textOverlayContainer.get());
    return;
  }
  auto& layers = kivEditor->textLayers;
  auto found = std::find_if(layers.begin(), layers.end(),
                            [&](const TextLayerModel& l) { return l.id == id; });
  if (found == layers.end()) return;
  const double r = found->rotation;
  switch (pan.state()) {
    case S::began:
      activeTextWidthReflowLayerId = id;
      activeTextWidthReflowHandle = handle;
      // Every step wraps this original text and not the last result, so widening the layer again
      // can undo breaks made while it was narrow. It is also what a cancelled drag restores.
      activeTextWidthReflowOriginalText = found->text;
      activeTextWidthReflowStartWidth = std::max(view.bounds().width(), 1.0);
      activeTextWidthReflowAnchorPos =
          editor::widthHandleAnchor(handle, view.center(), view.bounds().width(), r);
      activeTextWidthReflowLineCount = editor::lineCount(found->text);
      textSnapFeedbackGenerator.prepare();
      return;
    case S::changed: {
      if (activeTextWidthReflowLayerId != id || activeTextWidthReflowHandle != handle ||
          !activeTextWidthReflowOriginalText)
        return;
      const auto metrics = textRenderMetrics();
      if (!metrics) return;
      // Unlike in the layer drag, the translation is not set back to zero, so it is the whole
      // movement since the start and belongs with the start width.
      const double width = editor::widthHandleWidth(handle, activeTextWidthReflowStartWidth,
                                                    pan.translation(textOverlayContainer.get()), r);
      const std::string wrapped = reflowLayerText(*activeTextWidthReflowOriginalText, *found,
                                                  metrics->first, metrics->second, width);
      // Most small movements leave the breaks where they are. Returning here saves drawing the
      // text and the preview again.
      if (wrapped == found->text) return;
      const int64_t lines = editor::lineCount(wrapped);
      if (lines != activeTextWidthReflowLineCount) {
        activeTextWidthReflowLineCount = lines;
        textSnapFeedbackGenerator.selectionChanged();
        textSnapFeedbackGenerator.prepare();
      }
      found->text = wrapped;
      updateTextToolTitle();
      // The sync must come before the centre is computed: it gives the view the width of the newly
      // wrapped text, which widthHandleCenter then uses with the anchor to place the layer.
      syncTextLayerViews();
      const cg::Rect b = textOverlayContainer->bounds();
      const cg::Point c = editor::widthHandleCenter(handle, activeTextWidthReflowAnchorPos,
                                                    view.bounds().width(), r);
      view.setCenter(c);
      for (auto& l : layers)
        if (l.id == id) {
          l.centerX = c.x / std::max(b.width(), 1.0);
          l.centerY = c.y / std::max(b.height(), 1.0);
          l.positionPreset = -1;
        }
      updateStackButton();
      renderPreview(std::nullopt, false);
      return;
    }
    case S::ended:
      // The wrapped text was already written during the drag, so ending only drops the working
      // state.
      clearTextWidthReflow();
      updateTextToolTitle();
      return;
    case S::cancelled:
    case S::failed:
      // The text goes back before the reflow state is cleared, because that state holds the
      // original. The sync and the preview then follow the restored text.
      restoreTextWidthReflowText();
      clearTextWidthReflow();
      updateTextToolTitle();
      syncTextLayerViews();
      updateStackButton();
      renderPreview(std::nullopt, false);
      return;
    default:
      return;
  }
}

// The layer list's gestures and the recognisers' delegate.

void EditVC::handleTextCollectionTap(ui::GestureRecognizer& tap) {
  // A tap on an empty part of the list leaves remove mode. A tap on an item is ignored here, as
  // didSelectTextListItem handles it.
  if (!isTextLayerRemoveModeEnabled) return;
  auto list = textCollectionView.lock();
  if (!list) return;
  if (list->indexPathForItem(tap.location(list.get()))) return;
  isTextLayerRemoveModeEnabled = false;
  updateTextLayerRemoveMode();
  list->reloadData();
}

// A long press on a row turns on remove mode and starts moving that row with the same touch. It is
// ignored while the panel shows styles, whose order is not the user's to change.
void EditVC::handleTextLayerLongPress(ui::LongPressGestureRecognizer& press) {
  using S = ui::GestureRecognizer::State;
  if (textPanelMode == TextPanelMode::edit) return;
  auto list = textCollectionView.lock();
  if (!list) return;
  const cg::Point p = press.location(list.get());
  switch (press.state()) {
    case S::began: {
      const auto ip = list->indexPathForItem(p);
      if (!ip) return;
      ui::ImpactFeedbackGenerator impact(ui::ImpactFeedbackGenerator::Style::medium);
      impact.prepare();
      impact.impactOccurred();
      if (!isTextLayerRemoveModeEnabled) {
        isTextLayerRemoveModeEnabled = true;
        updateTextLayerRemoveMode();
        // The rows on screen are switched in place. Rows that scroll in later get the same state
        // from textListCell, so the two must stay in agreement.
        for (const auto& cell : list->visibleCells())
          if (auto row = std::dynamic_pointer_cast<TextLayerOverviewCell>(cell)) {
            row->removeButton->setHidden(false);
            if (!row->isMoveModeEnabled) {
              row->isMoveModeEnabled = true;
              row->startJiggle();
            }
          }
      }
      list->beginInteractiveMovementForItem(*ip);
      return;
    }
    case S::changed:
      list->updateInteractiveMovementTargetPosition(p);
      return;
    case S::ended:
      list->endInteractiveMovement();
      return;
    default:
      list->cancelInteractiveMovement();
  }
}

// Decides which touches a recogniser may see. The preview's magnifier pinch refuses touches that
// begin in a text layer, so pinching a layer scales the layer and not the photo view.
bool EditVC::shouldReceive(ui::GestureRecognizer& recognizer, const ui::Touch& touch) {
  if (&recognizer == magnifierPinch.get()) {
    // The touch may be on a view inside the layer, such as its image, so the whole chain of
    // superviews is searched.
    for (auto v = touch.view(); v; v = v->superview())
      if (std::dynamic_pointer_cast<TextLayerView>(v)) return false;
    return true;
  }
  auto* layerView = layerViewOf(recognizer);
  if (!layerView) return true;
  auto touched = touch.view();
  // A layer's own drag, pinch and turn ignore touches on its control views, so pulling a handle
  // does not move the layer as well.
  return !layerView->isControlView(touched.get());
}

}  // namespace mirvok
