#pragma once

#include <string>
#include <vector>

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"

namespace ui {

// UISegmentedControl: equal-width segments; a tap on an enabled segment selects it and sends
// valueChanged; setting selectedSegmentIndex sends nothing.
class SegmentedControl : public Control {
 public:
  static constexpr int64_t noSegment = -1;
  static std::shared_ptr<SegmentedControl> make(std::vector<std::string> items = {},
                                                const cg::Rect& frame = {});

  int64_t numberOfSegments() const { return int64_t(segments_.size()); }
  int64_t selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int64_t i);
  void insertSegment(std::string title, int64_t at);
  void removeAllSegments();
  std::string titleForSegment(int64_t i) const;
  void setTitle(std::string title, int64_t segment);
  void setEnabled(bool enabled, int64_t segment);
  bool isEnabledForSegment(int64_t segment) const;
  std::optional<Color> selectedSegmentTintColor;
  Font font = Font::systemFont(13);
  // Segment under a point in the bounds, or noSegment.
  int64_t segmentAt(cg::Point p) const;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit SegmentedControl(const cg::Rect& frame) : Control(frame) { setOpaque(false); }
  void endTracking(const Touch* t) override;

 private:
  struct Segment {
    std::string title;
    bool enabled = true;
  };
  std::vector<Segment> segments_;
  int64_t selected_ = noSegment;
};

}  // namespace ui
