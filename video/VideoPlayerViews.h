#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/av/Player.h"
#include "platform/graphics/Geometry.h"
#include "platform/swiftui/Representable.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/View.h"

namespace av {
class PlayerItem;
class PlayerLayer;
}  // namespace av

namespace ui {
class LongPressGestureRecognizer;
class TapGestureRecognizer;
}  // namespace ui

namespace mirvok {

// The view whose backing layer shows a player, the whole picture fitted in.
class PlayerContainerView : public ui::View {
 public:
  static std::shared_ptr<PlayerContainerView> make(const cg::Rect& frame = {});
  av::PlayerLayer& playerLayer() const { return *playerLayer_; }

 protected:
  PlayerContainerView(std::shared_ptr<av::PlayerLayer> layer, const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  std::shared_ptr<av::PlayerLayer> playerLayer_;
};

// The editor's preview area: a scroll view that zooms the player 1 to 3 times, a tap and a
// 0.2 s press. It only reports; the screen decides what a tap or a press means.
class VideoPreviewContainerView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kMaximumZoom = 3;
  static constexpr double kLongPressDuration = 0.2;

  static std::shared_ptr<VideoPreviewContainerView> make(const cg::Rect& frame = {});

  std::function<void()> onLongPressBegan, onLongPressEnded, onPreviewTap;

  // Shows the player and plays it, unless it and its item are the ones already shown.
  void attachPlayer(const std::shared_ptr<av::Player>& player);
  void applyZoomEnabled(bool enabled);
  void applyContentTransform(const cg::AffineTransform& transform);
  // Back to the minimum zoom, without animation.
  void resetZoom();

  ui::ScrollView& scrollView() const { return *scrollView_; }
  ui::View& contentView() const { return *contentView_; }
  PlayerContainerView& playerView() const { return *playerView_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapRecognizer() const { return tap_; }
  const std::shared_ptr<ui::LongPressGestureRecognizer>& longPressRecognizer() const {
    return longPress_;
  }

  std::shared_ptr<ui::View> viewForZooming(ui::ScrollView&) override { return contentView_; }
  void scrollViewDidZoom(ui::ScrollView& scrollView) override;

 protected:
  explicit VideoPreviewContainerView(const cg::Rect& frame);
  void layoutSubviews() override;

 private:
  void build();
  void handleLongPress(ui::GestureRecognizer& recognizer);

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<PlayerContainerView> playerView_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
  std::shared_ptr<av::Player> currentPlayer_;
  std::shared_ptr<av::PlayerItem> currentItem_;
};

// The preview area as the SwiftUI editor screen places it: each update hands the callbacks,
// the player, the zoom switch and the picture's transform to the container, and a changed
// reset token returns the zoom to its minimum.
struct VideoPlayerLayerView final : sui::ViewRepresentable {
  std::shared_ptr<av::Player> player;
  std::function<void()> onLongPressBegan, onLongPressEnded, onPreviewTap;
  int64_t zoomResetToken = 0;
  bool zoomEnabled = true;
  cg::AffineTransform contentTransform;

  struct Coordinator {
    int64_t lastZoomResetToken = 0;
  };

  std::shared_ptr<void> makeCoordinator() const override;
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext& ctx) const override;
  void updateUIView(ui::View& view, sui::RepresentableContext& ctx) const override;
};

}  // namespace mirvok
