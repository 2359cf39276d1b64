#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UUID.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/View.h"

namespace mirvok {

// One text layer on the canvas: its rendered text, and while selected a frame, four corner
// resize handles, two width handles and a small action menu (delete, duplicate, lock). The
// owner places it and does all the geometry; the view reports each use of a control.
class TextLayerView : public ui::View {
 public:
  enum class ResizeHandle { topLeft = 0, topRight = 1, bottomLeft = 2, bottomRight = 3 };
  enum class WidthHandle { left = 0, right = 1 };
  static std::optional<ResizeHandle> resizeHandle(int64_t raw);
  static std::optional<WidthHandle> widthHandle(int64_t raw);

  static constexpr const char* kResizeHandleId = "textLayerResizeHandle";
  static constexpr const char* kWidthHandleId = "textLayerWidthHandle";
  static constexpr const char* kActionMenuId = "textLayerActionMenu";
  static constexpr const char* kDeleteId = "textLayerActionDelete";
  static constexpr const char* kDuplicateId = "textLayerActionDuplicate";
  static constexpr const char* kLockId = "textLayerActionLock";

  static constexpr double kStrokeWidth = 1.5;
  static constexpr double kDotSize = 9;
  static constexpr double kHandleTouchSize = 32;
  static constexpr cg::Size kCapsuleSize{5, 34};
  static constexpr cg::Size kMenuButtonSize{32, 32};
  static constexpr double kMenuSpacing = 6;
  static constexpr double kMenuTopSpacing = 6;
  static constexpr float kShadowOpacity = 0.17f;
  static constexpr double kShadowRadius = 5;

  static std::shared_ptr<TextLayerView> make(fnd::UUID layerId);

  const std::shared_ptr<ui::ImageView> imageView = ui::ImageView::make();
  const std::shared_ptr<ui::View> borderView = ui::View::make();
  const std::shared_ptr<ui::ShapeLayer> borderHaloLayer = ui::ShapeLayer::make();
  const std::shared_ptr<ui::ShapeLayer> borderStrokeLayer = ui::ShapeLayer::make();
  ui::Color selectedAdornmentColor = ui::Color::whiteColor();
  std::array<std::shared_ptr<ui::View>, 4> handles, handleDots;
  std::array<std::shared_ptr<ui::View>, 2> widthHandles, widthHandleCapsules;
  const std::shared_ptr<ui::View> actionMenuContainer = ui::View::make();
  std::shared_ptr<ui::Button> deleteActionButton, duplicateActionButton, lockActionButton;

  const fnd::UUID layerId;
  std::optional<std::string> renderKey;
  double contentRotation = 0;

  std::function<void(ui::PanGestureRecognizer&, ResizeHandle)> onResizeHandlePan;
  std::function<void(ui::PanGestureRecognizer&, WidthHandle)> onWidthHandlePan;
  std::function<void()> onDeleteActionTap, onDuplicateActionTap, onLockToggleActionTap;

  // Text typed while the layer hears the keys (a new layer does) goes here: the owner starts
  // editing the layer's text with it. No on-screen keyboard rises for it.
  std::function<void(const std::string&)> onTyping;
  bool canBecomeFirstResponder() const override { return bool(onTyping); }
  bool raisesKeyboard() const override { return false; }
  void insertText(const std::string& text) override {
    // A copy runs, as the handler may clear onTyping while it runs.
    if (auto typing = onTyping) typing(text);
  }

  bool isSelectedLayer = false;
  bool isLockedLayer = false;
  bool areWidthHandlesAvailable() const { return widthHandlesAvailable_; }

  // Lays every adornment out from the bounds; the owner calls it after each bounds change.
  void layoutAdornments();
  // Shows what the selection and lock states allow.
  void applyVisibility();
  void updateLockIcon();
  // "lock" while locked, else "lock.open".
  static const char* lockSymbolName(bool locked) { return locked ? "lock" : "lock.open"; }
  // Whether `view` is one of this layer's controls or inside one.
  bool isControlView(const ui::View* view) const;

  // Also the frames of the handles and the menu while selected.
  bool pointInside(cg::Point p, const ui::Event* event) const override;

  // The pans of the handles, by the handle view's tag.
  void handleResizeHandlePan(ui::PanGestureRecognizer& pan);
  void handleWidthHandlePan(ui::PanGestureRecognizer& pan);

 protected:
  explicit TextLayerView(fnd::UUID layerId);
  void setupSubviews();

 private:
  bool widthHandlesAvailable_ = true;
};

}  // namespace mirvok
