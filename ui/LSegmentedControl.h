#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Layer.h"
#include "platform/uikit/SegmentedControl.h"

namespace mirvok {

// The flat, square text segments of the tool panels: a 1-point frame and divider lines in
// "ColorText", the selected segment on "ColorNEON", the others on "ColorBackground".
class LSegmentedControl : public ui::SegmentedControl {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  LSegmentedControl(Key, const std::vector<std::string>& items);
  static std::shared_ptr<LSegmentedControl> make(const std::vector<std::string>& items);

  // Remakes the two background pictures for the bounds height, when it lies in 1…200 and
  // differs from the last by more than half a point (or when forced).
  virtual void updateBackgroundImages(bool force);
  virtual void applyStyle();
  virtual void layoutDividers();

  const std::vector<std::shared_ptr<ui::Layer>>& dividerLayers() const { return dividers_; }
  double lastBackgroundHeight() const { return lastBackgroundHeight_; }

 protected:
  void layoutSubviews() override;
  void traitCollectionDidChange() override;

 private:
  std::vector<std::shared_ptr<ui::Layer>> dividers_;
  double lastBackgroundHeight_ = 0;
  std::optional<ui::UserInterfaceStyle> lastStyle_;
};

// The picture-segment controls of the grain, chromatic and colour-tone panels: a fixed list of
// bundle pictures (a title where one is missing), styled like LSegmentedControl.
class PictureSegmentedControl : public ui::SegmentedControl {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  // Rebuilds the picture segments, selects the first and styles the control.
  virtual void configure();
  virtual void layoutDividers();
  const std::vector<std::shared_ptr<ui::Layer>>& dividerLayers() const { return dividers_; }

 protected:
  struct Icon {
    const char* picture;
    const char* fallbackTitle;
  };
  PictureSegmentedControl(const cg::Rect& frame, std::vector<Icon> icons);
  template <class T>
  static std::shared_ptr<T> makeConfigured(const cg::Rect& frame) {
    auto control = std::make_shared<T>(Key{}, frame);
    control->configure();
    return control;
  }
  void layoutSubviews() override;

 private:
  std::vector<Icon> icons_;
  std::vector<std::shared_ptr<ui::Layer>> dividers_;
};

class GrainColorSegmentedControl : public PictureSegmentedControl {
 public:
  GrainColorSegmentedControl(Key, const cg::Rect& frame);
  static std::shared_ptr<GrainColorSegmentedControl> make(const cg::Rect& frame = {}) {
    return makeConfigured<GrainColorSegmentedControl>(frame);
  }
};

class ChromaticIDSegmentedControl : public PictureSegmentedControl {
 public:
  ChromaticIDSegmentedControl(Key, const cg::Rect& frame);
  static std::shared_ptr<ChromaticIDSegmentedControl> make(const cg::Rect& frame = {}) {
    return makeConfigured<ChromaticIDSegmentedControl>(frame);
  }
};

// Serves two panels: the five tone pictures, or the three chromatic titles.
class ColorToneSegmentedControl : public PictureSegmentedControl {
 public:
  ColorToneSegmentedControl(Key, const cg::Rect& frame);
  static std::shared_ptr<ColorToneSegmentedControl> make(const cg::Rect& frame = {}) {
    return makeConfigured<ColorToneSegmentedControl>(frame);
  }
  // The titles "PRISM", "G/M" and "R/B", the first selected.
  virtual void configureSegments();
  // Back to the tone pictures, the first selected.
  virtual void refreshLayout();
};

}  // namespace mirvok
