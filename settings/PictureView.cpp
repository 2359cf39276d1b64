/*
 * Wraps an image view for the declarative tree: one hook makes it, another updates it in place,
 * and a third takes its size from the proposal rather than from the picture.
 */
#include "settings/PictureView.h"

#include "platform/swiftui/Representable.h"
#include "platform/uikit/ImageView.h"

namespace mirvok {
namespace {

class PictureRepresentable final : public sui::ViewRepresentable {
 public:
  PictureRepresentable(std::shared_ptr<const ui::Image> image, ui::ContentMode mode)
      : image_(std::move(image)), mode_(mode) {}
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    auto view = ui::ImageView::make(image_);
    view->setContentMode(mode_);
    view->setClipsToBounds(true);
    return view;
  }
  void updateUIView(ui::View& view, sui::RepresentableContext&) const override {
    auto& imageView = static_cast<ui::ImageView&>(view);
    // Compares pointers, not pixels, so an equal picture in a new object is set again.
    if (imageView.image() != image_) imageView.setImage(image_);
    imageView.setContentMode(mode_);
  }
  std::optional<cg::Size> sizeThatFits(const sui::ProposedViewSize& proposal, ui::View&,
                                       sui::RepresentableContext&) const override {
    // A missing dimension becomes 10: width 200 with no height gives 200 by 10.
    return cg::Size{proposal.width.value_or(10), proposal.height.value_or(10)};
  }

 private:
  std::shared_ptr<const ui::Image> image_;
  ui::ContentMode mode_;
};

}  // namespace

sui::AnyView pictureView(std::shared_ptr<const ui::Image> image, ui::ContentMode mode) {
  return sui::Representable(std::make_shared<PictureRepresentable>(std::move(image), mode));
}

}  // namespace mirvok
