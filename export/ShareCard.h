#pragma once

#include <memory>
#include <string>

#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

// The views of the share and incoming-edit sheets: a card with the picture and the edit's name,
// a text line under it, the call to action and a close button. Identifiers are `prefix` +
// "Card", "Image", "Name", "Close", and the two given.
struct ShareCardScene {
  ShareCardScene(const std::string& prefix, const std::string& textID,
                 const std::string& buttonID);

  std::shared_ptr<ui::View> root = ui::View::make();
  std::shared_ptr<ui::View> card = ui::View::make();
  std::shared_ptr<ui::ImageView> image = ui::ImageView::make(nullptr);
  std::shared_ptr<ZLabelHeader5> name = ZLLabel::make<ZLabelHeader5>();
  std::shared_ptr<ZLabelSubHeader> text = ZLLabel::make<ZLabelSubHeader>();
  std::shared_ptr<ZButtonCTA> button = MirvokButton::make<ZButtonCTA>();
  std::shared_ptr<ui::Button> close = ui::Button::make(ui::Button::Type::system);
};

// Places the scene's views in the root's bounds and styles the card.
void layoutShareCardScene(ui::View& root, ui::View* card, ui::View* image, ui::View* name,
                          ui::View* text, double textHeight, ui::View* button, ui::View* close);

// The card of the share and incoming-edit sheets: a thin dark border and a soft shadow above.
void styleShareCard(ui::View& card);

// The sample picture the cards render edits on ("shareedit"); a blank one when the bundle has
// none.
std::shared_ptr<const ui::Image> shareCardPicture();

// ASCII letters in upper case, the rest unchanged: the sheets' upper-cased texts.
std::string upperCased(std::string text);

}  // namespace mirvok
