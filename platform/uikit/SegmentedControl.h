#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"

namespace ui {

// UISegmentedControl: equal-width segments; a tap on an enabled segment selects it and sends
// valueChanged; setting selectedSegmentIndex sends nothing. Each segment has a subview of its
// own (in segment order, laid out left to right) that draws nothing and takes no touches.
class SegmentedControl : public Control {
 public:
  // Where the segment's picture is drawn, in the control's coordinates; null for a segment
  // without one.
  cg::Rect imageRectForSegment(int64_t i) const;
  // Where the segment's title is drawn (its one line, centred), in the control's coordinates;
  // null for a picture segment or a segment without a title.
  cg::Rect titleRectForSegment(int64_t i) const;
  static constexpr int64_t noSegment = -1;
  static std::shared_ptr<SegmentedControl> make(std::vector<std::string> items = {},
                                                const cg::Rect& frame = {});

  int64_t numberOfSegments() const { return int64_t(segments_.size()); }
  int64_t selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int64_t i);
  void insertSegment(std::string title, int64_t at);
  // A picture segment: drawn in its own colours, or in the title colour when it is a template.
  void insertSegment(std::shared_ptr<const Image> image, int64_t at);
  std::shared_ptr<const Image> imageForSegment(int64_t i) const;
  void removeAllSegments();
  std::string titleForSegment(int64_t i) const;
  void setTitle(std::string title, int64_t segment);
  void setEnabled(bool enabled, int64_t segment);
  bool isEnabledForSegment(int64_t segment) const;
  std::optional<Color> selectedSegmentTintColor;
  Font font = Font::systemFont(13);

  // Title text attributes per state (normal or selected; others fall back to normal).
  struct TextAttributes {
    std::optional<Color> foregroundColor, backgroundColor;
    std::optional<Font> font;
  };
  void setTitleTextAttributes(TextAttributes attributes, unsigned state);
  std::optional<TextAttributes> titleTextAttributes(unsigned state) const;
  // Background pictures per state for the default bar metrics, stretched: the normal one over
  // the control, the selected one over the selected segment.
  void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state);
  std::shared_ptr<const Image> backgroundImage(unsigned state) const;
  // Segment under a point in the bounds, or noSegment.
  int64_t segmentAt(cg::Point p) const;
  // Equal segments as wide as the widest title or picture needs; 32 points high.
  cg::Size intrinsicContentSize() const override;
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;

 protected:
  explicit SegmentedControl(const cg::Rect& frame) : Control(frame) { setOpaque(false); }
  void endTracking(const Touch* t) override;
  void layoutSubviews() override;

 private:
  struct Segment {
    std::string title;
    std::shared_ptr<const Image> image;
    bool enabled = true;
    std::shared_ptr<View> view;
  };
  void insert(Segment segment, int64_t at);
  cg::Rect segmentRect(size_t i, const cg::Rect& bounds) const;
  std::vector<Segment> segments_;
  int64_t selected_ = noSegment;
  std::map<unsigned, TextAttributes> textAttributes_;
  std::map<unsigned, std::shared_ptr<const Image>> backgrounds_;
};

}  // namespace ui
