#pragma once

#include <memory>

#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

namespace ui {

// UIImageView: draws its image by its content mode; template images take the tint colour.
class ImageView : public View {
 public:
  static std::shared_ptr<ImageView> make(std::shared_ptr<const Image> image = nullptr);
  static std::shared_ptr<ImageView> make(const cg::Rect& frame);

  const std::shared_ptr<const Image>& image() const { return image_; }
  void setImage(std::shared_ptr<const Image> image);
  const std::shared_ptr<const Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<const Image> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);

  cg::Size intrinsicContentSize() const override;
  cg::Size sizeThatFits(cg::Size) const override { return image_ ? image_->size() : cg::Size{}; }
  bool drawsContent() const override { return true; }
  void draw(cg::Context& context, const cg::Rect& rect) override;
  // Where the image lands in the bounds under the content mode.
  cg::Rect imageRect() const;

 protected:
  explicit ImageView(const cg::Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
  }

 private:
  std::shared_ptr<const Image> image_, highlightedImage_;
  bool highlighted_ = false;
};

// The rect an image of `content` size takes in `bounds` under `mode`.
cg::Rect contentModeRect(ContentMode mode, cg::Size content, const cg::Rect& bounds);

}  // namespace ui
