/*
 * Builds the views of a card scene and places them from top to bottom: card, text, button, with
 * the close button in the corner. The scene only creates the views and joins them under its root;
 * frames come from the layout function, which also styles the card and can be run again whenever
 * the bounds change.
 */
#include "export/ShareCard.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Layer.h"

namespace mirvok {
namespace {
constexpr double kMargin = 24;
constexpr double kCardSize = 240;
constexpr double kNameHeight = 40;
constexpr double kButtonHeight = 52;
constexpr double kGap = 16;
constexpr double kCloseSize = 44;
}  // namespace

ShareCardScene::ShareCardScene(const std::string& prefix, const std::string& textID,
                               const std::string& buttonID) {
  root->setBackgroundColor(ui::Color::named("ColorBackground"));
  card->setBackgroundColor(ui::Color::whiteColor());
  card->setAccessibilityIdentifier(prefix + "Card");
  image->setContentMode(ui::ContentMode::scaleAspectFill);
  image->setClipsToBounds(true);
  image->setAccessibilityIdentifier(prefix + "Image");
  name->setTextAlignment(ui::TextAlignment::center);
  // Labels ignore touches by default, and a sheet may put a tap on the name.
  name->setUserInteractionEnabled(true);
  name->setAccessibilityIdentifier(prefix + "Name");
  text->setTextAlignment(ui::TextAlignment::center);
  text->setNumberOfLines(0);
  text->setAccessibilityIdentifier(textID);
  button->setAccessibilityIdentifier(buttonID);
  close->setImage(ui::Image::systemNamed("xmark"));
  close->setAccessibilityIdentifier(prefix + "Close");
  card->addSubview(image);
  card->addSubview(name);
  for (const std::shared_ptr<ui::View>& v :
       std::initializer_list<std::shared_ptr<ui::View>>{card, text, button, close})
    root->addSubview(v);
}

void layoutShareCardScene(ui::View& root, ui::View* card, ui::View* image, ui::View* name,
                          ui::View* text, double textHeight, ui::View* button, ui::View* close) {
  const cg::Rect b = root.bounds();
  const double width = b.width() - 2 * kMargin;
  // In a root 390 wide, `width` is 342 and the card 240; in one 200 wide, both are 152.
  const double side = std::min(kCardSize, width);
  if (close) close->setFrame(cg::Rect(b.width() - kCloseSize - 8, 8, kCloseSize, kCloseSize));
  // The rest is placed below the card, so without one only the close button gets a frame.
  if (!card) return;
  card->setFrame(cg::Rect((b.width() - side) / 2, kMargin + kCloseSize, side, side + kNameHeight));
  if (image) image->setFrame(cg::Rect(0, 0, side, side));
  if (name) name->setFrame(cg::Rect(8, side, side - 16, kNameHeight));
  // After the card's frame is set, because the shadow path is taken from its bounds.
  styleShareCard(*card);
  double y = card->frame().maxY() + kGap;
  if (text) {
    text->setFrame(cg::Rect(kMargin, y, width, textHeight));
    // Advances only when there is a text, so the button closes the gap otherwise.
    y += textHeight + kGap;
  }
  if (button) button->setFrame(cg::Rect(kMargin, y, width, kButtonHeight));
}

void styleShareCard(ui::View& card) {
  auto& layer = card.layer();
  layer.setBorderWidth(1);
  layer.setBorderColor(ui::Color(0, 0, 0, 0.15));
  layer.setShadowColor(ui::Color::black());
  layer.setShadowOpacity(0.1f);
  layer.setShadowOffset(cg::Size{0, -2});
  layer.setShadowRadius(15);
  // Clipping to the bounds would cut off the shadow.
  layer.setMasksToBounds(false);
  layer.setShadowPath(ui::BezierPath::rect(card.bounds()));
}

std::shared_ptr<const ui::Image> shareCardPicture() {
  if (auto picture = ui::Image::named("shareedit")) return picture;
  // A single opaque white pixel, so callers get a picture to render on.
  return ui::Image::make(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
}

std::string upperCased(std::string text) {
  // Taken as unsigned char, since toupper is undefined for negative values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace mirvok
