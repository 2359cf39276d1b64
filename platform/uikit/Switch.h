#pragma once

#include "platform/uikit/Control.h"

namespace ui {

// UISwitch: a tap toggles and sends valueChanged; setOn sends nothing.
class Switch : public Control {
 public:
  static std::shared_ptr<Switch> make(const cg::Rect& frame = cg::Rect(0, 0, 51, 31));
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  std::optional<Color> onTintColor;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;
  cg::Size intrinsicContentSize() const override { return {51, 31}; }

 protected:
  explicit Switch(const cg::Rect& frame) : Control(frame) { setOpaque(false); }
  void endTracking(const Touch* t) override;

 private:
  bool on_ = false;
};

// UIActivityIndicatorView.
class ActivityIndicatorView : public View {
 public:
  static std::shared_ptr<ActivityIndicatorView> make(const cg::Rect& frame = cg::Rect(0, 0, 20,
                                                                                      20));
  ~ActivityIndicatorView() override;
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The spoke that leads the turn: one on every kStepSeconds of the clock while animating.
  int64_t animationStep() const { return step_; }
  static constexpr double kStepSeconds = 1.0 / 12;
  bool hidesWhenStopped = true;
  std::optional<Color> color;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit ActivityIndicatorView(const cg::Rect& frame) : View(frame) { setOpaque(false); }

 private:
  void scheduleStep();

  bool animating_ = false;
  int64_t step_ = 0;
  uint64_t stepTimer_ = 0;
};

// UIProgressView: progress clamped to 0…1.
class ProgressView : public View {
 public:
  static std::shared_ptr<ProgressView> make(const cg::Rect& frame = {});
  float progress() const { return progress_; }
  void setProgress(float p, bool animated = false);
  std::optional<Color> progressTintColor, trackTintColor;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit ProgressView(const cg::Rect& frame) : View(frame) { setOpaque(false); }

 private:
  float progress_ = 0;
};

// UIPageControl: a tap on the left or right half moves one page and sends valueChanged.
class PageControl : public Control {
 public:
  static std::shared_ptr<PageControl> make(const cg::Rect& frame = {});
  int64_t numberOfPages() const { return pages_; }
  void setNumberOfPages(int64_t n);
  int64_t currentPage() const { return current_; }
  void setCurrentPage(int64_t p);
  bool hidesForSinglePage = false;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit PageControl(const cg::Rect& frame) : Control(frame) { setOpaque(false); }
  void endTracking(const Touch* t) override;

 private:
  int64_t pages_ = 0, current_ = 0;
};

// UIColorWell: holds a colour; a desktop picker sets it and sends valueChanged.
class ColorWell : public Control {
 public:
  static std::shared_ptr<ColorWell> make(const cg::Rect& frame = cg::Rect(0, 0, 28, 28));
  std::optional<Color> selectedColor() const { return selected_; }
  void setSelectedColor(std::optional<Color> c);
  // What the picker does when the user picks a colour.
  void pick(Color c);
  bool supportsAlpha = true;
  std::string title;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit ColorWell(const cg::Rect& frame) : Control(frame) { setOpaque(false); }

 private:
  std::optional<Color> selected_;
};

}  // namespace ui
