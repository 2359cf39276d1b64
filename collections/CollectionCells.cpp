/*
 * Builds the cards, caption, menu dots and selection badge of the saved-edits screens from plain
 * values. The bodies read just their struct's fields, constants and named colours, so equal fields
 * give the same view description. A collection card stacks its layers from the top left corner at
 * fixed offsets and passes its non-null images to imageTile, which wraps a UIKit image view. The
 * two path functions scale their drawings to whatever rectangle sui::Shape gives them. Tile
 * origins, the name's offset and kCollectionCellSize depend on one another and have to change
 * together.
 */
#include "collections/CollectionCells.h"

#include <algorithm>

#include "collections/CollectionsPresentation.h"
#include "platform/graphics/Context.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/ImageView.h"

namespace mirvok {
namespace {

// Tiles run row by row with gaps of 4: the left column spans x 10 to 40 and the right one 44 to
// 74, the rows y 7 to 45 and 49 to 87. That leaves the strip from 89 down for the name.
constexpr double kTileWidth = 30, kTileHeight = 38;
constexpr cg::Point kTileOrigins[4] = {{10, 7}, {44, 7}, {10, 49}, {44, 49}};

class ImageTileRepresentable final : public sui::ViewRepresentable {
 public:
  explicit ImageTileRepresentable(CellImage image) : image_(std::move(image)) {}
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    auto view = ui::ImageView::make(image_);
    view->setContentMode(ui::ContentMode::scaleAspectFill);
    view->setClipsToBounds(true);
    return view;
  }
  // The cast relies on makeUIView, which creates nothing but an ImageView. Images are compared by
  // pointer, so a redraw with the same shared image leaves the view untouched, while an equal
  // picture in another object is set again.
  void updateUIView(ui::View& view, sui::RepresentableContext&) const override {
    auto& imageView = static_cast<ui::ImageView&>(view);
    if (imageView.image() != image_) imageView.setImage(image_);
  }

 private:
  CellImage image_;
};

}  // namespace

sui::AnyView imageTile(CellImage image) {
  return sui::Representable(std::make_shared<ImageTileRepresentable>(std::move(image)));
}

// Points are laid out on an 18 × 18 grid and scaled per axis. In the badge's 18-point frame u and
// v are 1; a 36-point frame would double each coordinate.
cg::Path checkShapePath(const cg::Rect& rect) {
  const double u = rect.width() / 18, v = rect.height() / 18;
  cg::Path p;
  p.moveTo({4.5 * u, 9 * v});
  p.lineTo({7.65 * u, 12.15 * v});
  p.lineTo({14.25 * u, 5.625 * v});
  return p;
}

// Drawn on a 26 × 35.125 grid, the size the "add" card gives it. The outer rectangle is inset by
// 0.5 so that half of a 1-point stroke fits inside the frame; the columns span x 3 to 12 and 14 to
// 23.
cg::Path collectionIconPath(const cg::Rect& rect) {
  const double u = rect.width() / 26, v = rect.height() / 35.125;
  cg::Path p;
  p.addRect(cg::Rect(0.5 * u, 0.5 * v, 25 * u, 34.125 * v));
  for (const auto& [x, y] : {std::pair{3.0, 3.5625}, {14.0, 3.5625}, {3.0, 16.5625}, {14.0, 16.5625}})
    p.addRect(cg::Rect(x * u, y * v, 9 * u, 11 * v));
  p.moveTo({4 * u, 31.0625 * v});
  p.lineTo({22 * u, 31.0625 * v});
  return p;
}

sui::AnyView CheckBadge::body(sui::Context&) const {
  sui::StrokeStyle style;
  style.lineWidth = 0.9;
  return sui::ZStack({sui::Circle().fill(assetColour("ColorNEON")),
                      sui::Shape(checkShapePath).stroke(ui::Color::black(), style).frame(18, 18)})
      .frame(22, 22);
}

sui::AnyView EditCollectionCellView::body(sui::Context&) const {
  const ui::Color text = assetColour("ColorText");
  std::vector<sui::AnyView> layers = {sui::Color(assetColour("ColorBackground", ui::Color::whiteColor()))
                                          .frame(kCollectionCellSize.width, kCollectionCellSize.height)};
  // Four tiles are laid out however many images there are; a fifth image is ignored. With two
  // images, tiles 2 and 3 are a bare tint without a border, whereas a null entry among the first
  // two keeps its border.
  for (size_t i = 0; i < 4; ++i) {
    const cg::Point at = kTileOrigins[i];
    sui::AnyView tile = sui::Color(text.withAlphaComponent(0.1));
    if (i < images.size()) {
      std::vector<sui::AnyView> stack = {tile};
      if (images[i]) stack.push_back(imageTile(images[i]));
      tile = sui::ZStack(std::move(stack))
                 .frame(kTileWidth, kTileHeight)
                 .clipped()
                 .overlay(sui::Rectangle().strokeBorder(ui::Color::black(), 1));
    }
    layers.push_back(tile.frame(kTileWidth, kTileHeight)
                         .offset(at.x, at.y)
                         .accessibilityIdentifier("collectionCell.tile." + std::to_string(i)));
  }
  // The name's box is 82 wide at x 2, leaving 2 points on either side of the 86-point card, and
  // ends at y 107. A longer name is cut to one line.
  layers.push_back(sui::Text(name)
                       .font(sui::customFont("InstrumentSerif-Regular", 14))
                       .foregroundColor(text)
                       .lineLimit(1)
                       .frame(82, 18, sui::Alignment::leading())
                       .offset(2, 89));
  sui::AnyView card = sui::ZStack(sui::Alignment::topLeading(), std::move(layers))
                          .frame(kCollectionCellSize.width, kCollectionCellSize.height,
                                 sui::Alignment::topLeading());
  // The badge goes on before the border, so the border is the topmost layer.
  if (isSelected) card = card.overlay(sui::AnyView(CheckBadge{}));
  return card.overlay(sui::Rectangle().strokeBorder(isSelected ? assetColour("ColorNEON") : text, 1));
}

sui::AnyView DashedCollectionCellView::body(sui::Context&) const {
  const ui::Color gray = assetColour("ColorGray", ui::Color(0.5, 0.5, 0.5, 1));
  // This stroke is centred on its edge, unlike strokeBorder, so the overlay is padded by 0.5 to
  // keep the line inside the card.
  sui::StrokeStyle dashed;
  dashed.dash = {4, 3};
  return sui::VStack(sui::HorizontalAlignment::center, 8.0,
                     {sui::Shape(collectionIconPath).stroke(gray).frame(26, 35.125),
                      sui::Text(title)
                          .font(sui::customFont("Geist-Regular", 10))
                          .foregroundColor(assetColour("ColorMuted", ui::Color(0.46, 0.46, 0.46, 1)))
                          .multilineTextAlignment(ui::TextAlignment::center)
                          .lineSpacing(0)
                          .fixedSize()})
      .frame(kCollectionCellSize.width, kCollectionCellSize.height)
      .background(sui::Color(assetColour("ColorBackground", ui::Color::whiteColor())))
      .overlay(sui::Rectangle().stroke(gray, dashed).padding(0.5));
}

sui::AnyView EditsBackCellView::body(sui::Context&) const {
  const ui::Color text = assetColour("ColorText");
  return sui::AnyView(sui::Image::system("chevron.left"))
      .font(ui::Font::systemFont(20, ui::Font::Weight::ultraLight))
      .foregroundColor(text)
      .frame(28, kCollectionCellSize.height)
      .background(sui::Color(assetColour("ColorBackground", ui::Color::whiteColor())))
      .overlay(sui::Rectangle().strokeBorder(text, 1));
}

// Rotation changes the drawing but not the layout size. The text therefore takes its full natural
// width first, through fixedSize, and the 14-point frame is applied after the turn; otherwise the
// caption would be squeezed to 14 points before rotating.
sui::AnyView CollectionsSectionLabel::body(sui::Context&) const {
  return sui::Text("COLLECTIONS")
      .font(sui::customFont("Geist-Regular", 12))
      .foregroundColor(assetColour("ColorText"))
      .lineLimit(1)
      .fixedSize()
      .rotationEffect(-90)
      .frame(14, kCollectionCellSize.height)
      .padding(sui::edges::horizontal, 2);
}

sui::AnyView SettingsDotsView::body(sui::Context&) const {
  std::vector<sui::AnyView> dots;
  // Three 2-point dots with 2-point gaps make a column 10 high, centred in the larger 18 × 26
  // frame.
  for (int i = 0; i < 3; ++i) dots.push_back(sui::Circle().fill(ui::Color::whiteColor()).frame(2, 2));
  return sui::VStack(sui::HorizontalAlignment::center, 2.0, std::move(dots))
      .shadow(ui::Color::black().withAlphaComponent(0.4), 1)
      .frame(18, 26)
      .offset(0, -0.5);
}

}  // namespace mirvok
