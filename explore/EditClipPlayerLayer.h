#pragma once

#include <functional>
#include <memory>

#include "platform/av/Player.h"
#include "platform/swiftui/AnyView.h"
#include "platform/uikit/View.h"

namespace av {
class PlayerLayer;
}

namespace mirvok {

class EditClipPlayer;

// One player of a clip, filling its frame (cut at the edges), with touches going through.
// `onReadyForDisplay` hears whether the shown player has a frame, from the start on.
struct EditClipPlayerLayer {
  std::shared_ptr<av::Player> player;
  std::function<void(bool)> onReadyForDisplay;

  // The kit view behind it.
  class LayerView final : public ui::View {
   public:
    static std::shared_ptr<LayerView> make();
    ~LayerView() override;
    std::function<void(bool)> onReady = [](bool) {};
    const std::shared_ptr<av::Player>& player() const;
    // Keeps the same observation; the new player's first frame is reported through it.
    void setPlayer(std::shared_ptr<av::Player> player);

   private:
    LayerView() = default;
    void layoutSubviews() override;
    void report();

    std::shared_ptr<av::PlayerLayer> layer_;
    av::PlayerObserver frames_;
  };

  sui::AnyView body(sui::Context& ctx) const;
};

// The capsule over the preview: play or pause, a scrubber over the played range, mute.
struct EditClipPlayerControls {
  std::shared_ptr<EditClipPlayer> clip;

  // The scrubber's fill for the clip's position, 0 … 1.
  static double progress(double time, double start, double end);
  // The time a touch at `x` across a track `width` wide seeks to.
  static double scrubTime(double x, double width, double start, double end);

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
