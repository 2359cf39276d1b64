/*
 * Supplies the colours, text styles, glyphs and picture view used to draw the explore screen.
 * Colours are looked up by name on each call and not cached here, while the button style is one
 * shared instance. Captions and tag chips both go through styledText, and pictures wrap a UIKit
 * image view in a representable.
 */
#include "explore/ExploreStyle.h"

#include "explore/ExploreSearch.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/ImageView.h"

namespace mirvok {
namespace {

ui::Color named(std::string_view name, ui::Color fallback) {
  return ui::Color::named(name).value_or(fallback);
}

class PictureRepresentable final : public sui::ViewRepresentable {
 public:
  explicit PictureRepresentable(std::shared_ptr<const ui::Image> image) : image_(std::move(image)) {}
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    auto view = ui::ImageView::make(image_);
    view->setContentMode(ui::ContentMode::scaleAspectFill);
    // Aspect fill draws past the view's bounds when the proportions differ, so the overflow has to
    // be clipped.
    view->setClipsToBounds(true);
    return view;
  }
  void updateUIView(ui::View& view, sui::RepresentableContext&) const override {
    // The cast relies on makeUIView creating an ImageView. Setting the image again lets an
    // existing view show a newer picture.
    static_cast<ui::ImageView&>(view).setImage(image_);
  }
  std::optional<cg::Size> sizeThatFits(const sui::ProposedViewSize& p, ui::View&,
                                       sui::RepresentableContext&) const override {
    // Answers with the proposed size rather than the image's own, so the surrounding layout
    // decides the frame.
    return p.replacingUnspecifiedDimensions();
  }

 private:
  std::shared_ptr<const ui::Image> image_;
};

}  // namespace

std::shared_ptr<const sui::ButtonStyle> NoTapEffectButtonStyle::shared() {
  // Built on the first call and then shared, which works because the style holds no state.
  static const auto style = std::make_shared<const NoTapEffectButtonStyle>();
  return style;
}

namespace exploreColor {
ui::Color background() { return named("ColorBackground", ui::Color::whiteColor()); }
ui::Color text() { return named("ColorText", ui::Color::black()); }
// Falls back in two steps: the system gray by name, then a fixed gray of 0.56 white.
ui::Color midGray() { return named("ColorMidGray", named("systemGray", ui::Color::white(0.56))); }
ui::Color muted() { return named("ColorMuted", named("systemGray", ui::Color::white(0.56))); }
ui::Color neon() { return named("ColorNEON", named("systemYellow", ui::Color(1, 0.8, 0, 1))); }
ui::Color border() { return named("ColorBorder", ui::Color::black()); }
ui::Color button() { return named("ColorButton", ui::Color::black()); }
ui::Color buttonText() { return named("ColorButtonText", ui::Color::whiteColor()); }
}  // namespace exploreColor

sui::AnyView styledText(std::string text, const std::string& font, double size, ui::Color color) {
  return sui::Text(std::move(text)).font(sui::customFont(font, size)).foregroundColor(color);
}

sui::AnyView mutedCaptionText(std::string text) {
  return styledText(std::move(text), "Geist-Regular", 10, exploreColor::midGray());
}

sui::AnyView tagChipLabel(const std::string& label) {
  // The padding is 5 points above and below and 12 at the sides. The border lies over the label,
  // so it is kept out of hit testing to let touches through.
  return styledText(upperCased(label), "Geist-Light", 12, exploreColor::text())
      .lineLimit(1)
      .padding(sui::EdgeInsets{5, 12, 5, 12})
      .background(sui::Color(exploreColor::background()))
      .overlay(sui::Rectangle().strokeBorder(exploreColor::text(), 1).allowsHitTesting(false));
}

namespace {
sui::AnyView glyph(const char* name, double side) {
  // Template rendering uses only the image's shape, which lets the foreground colour tint it.
  return sui::AnyView(sui::Image::named(name).renderingModeTemplate())
      .foregroundColor(exploreColor::text())
      .frame(side, side);
}
}  // namespace

sui::AnyView FilterGlyph() { return glyph("icon-FILTER-UI", 24); }
sui::AnyView SearchGlyph() { return glyph("icon-SEARCH-UI", 22); }

sui::AnyView pictureView(std::shared_ptr<const ui::Image> image) {
  // A clear colour still takes up the offered space, so the layout holds without a picture.
  if (!image) return sui::Color(ui::Color::clear());
  return sui::Representable(std::make_shared<PictureRepresentable>(std::move(image)));
}

}  // namespace mirvok
