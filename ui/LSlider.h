#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/uikit/Layer.h"
#include "platform/uikit/Slider.h"

namespace mirvok {

// The three colours of a slider's gradient track, left to right.
struct GradientColors {
  ui::Color min, mid, max;
  friend bool operator==(const GradientColors&, const GradientColors&) = default;
};

// The tool panels' slider: the bundle's thumb picture, and a track that can show a gradient,
// rendered into track pictures and rendered again only when the width or the appearance
// changes.
class LSlider : public ui::Slider {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  LSlider(Key, const cg::Rect& frame) : ui::Slider(frame) {}
  template <class T = LSlider>
  static std::shared_ptr<T> make(const cg::Rect& frame = {}) {
    auto slider = std::make_shared<T>(Key{}, frame);
    slider->applyThumbStyle();
    return slider;
  }
  void awakeFromNib() override;

  // The picture "icon-sliderthumb" for normal and highlighted, tinted "ColorText".
  virtual void applyThumbStyle();
  // Stores the colours and renders the track.
  virtual void setGradientColors(const GradientColors& colors);
  // Renders the track pictures from the colours for the current width and appearance; nothing
  // without colours or width.
  virtual void applyGradientTrack();

  const std::optional<GradientColors>& gradientColors() const { return gradientColors_; }
  // The layer of the last rendering (never shown itself); null before the first.
  const std::shared_ptr<ui::GradientLayer>& gradientLayer() const { return gradientLayer_; }
  double renderedWidth() const { return renderedWidth_; }

 protected:
  void layoutSubviews() override;
  void traitCollectionDidChange() override;
  std::optional<GradientColors> gradientColors_;

 private:
  std::shared_ptr<ui::GradientLayer> gradientLayer_;
  double renderedWidth_ = 0;
  ui::UserInterfaceStyle renderedStyle_ = ui::UserInterfaceStyle::unspecified;
  std::optional<ui::UserInterfaceStyle> lastStyle_;
};

// The slider of the declarative panels: always a track, in "ColorText" when no gradient is
// wanted, re-rendered in layout only when the wanted colours or the width changed.
class GradientReadyLSlider : public LSlider {
 public:
  using LSlider::LSlider;
  // The colours the panel asks for; none means the single-colour track.
  void setWantedGradientColors(std::optional<GradientColors> colors) {
    wantedColors_ = std::move(colors);
  }
  const std::optional<GradientColors>& wantedGradientColors() const { return wantedColors_; }

 protected:
  void layoutSubviews() override;

 private:
  std::optional<GradientColors> wantedColors_, lastAppliedColors_;
  double lastBoundsWidth_ = 0;
};

// A slider value snapped to `step`, in 32-bit floats with halves rounded away from zero:
// s·round(v/s) for every step s > 0; hundredths for a step of 0 or less.
float snappedSliderValue(float value, float step);

// What the declarative slider's coordinator does with a slider's value change: snaps it, sets
// it back on the slider, writes it through the binding, then tells the panel.
struct SliderCoordinator {
  std::function<void(float)> bindingValue;
  float step = 0;
  std::function<void(float)> onValueChanged;
  std::function<void()> onDoubleTap;

  void changed(ui::Slider& slider) const;
  void doubleTapped() const {
    if (onDoubleTap) onDoubleTap();
  }
};

}  // namespace mirvok
