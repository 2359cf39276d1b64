/*
 * Builds an alert or action sheet from its actions and text fields and carries out the one choice
 * made in it. loadView creates the controls from the lists as they are then, so actions and fields
 * have to be added before the view loads; viewDidLayoutSubviews stacks the controls in the card. A
 * button tap and Return in the last field both end in choose(), which dismisses first and runs the
 * handler from the completion. Return's action comes from defaultActionIndex, which leans on
 * cancellingActionIndex to rule one action out.
 */
#include "platform/uikit/AlertController.h"

#include <algorithm>

namespace ui {
namespace {
constexpr double kAlertWidth = 270, kButtonHeight = 44, kPadding = 16;
}

std::shared_ptr<AlertAction> AlertAction::make(std::string title, Style style,
                                               std::function<void(AlertAction&)> handler) {
  auto a = std::shared_ptr<AlertAction>(new AlertAction());
  a->title_ = std::move(title);
  a->style_ = style;
  a->handler_ = std::move(handler);
  return a;
}

std::shared_ptr<AlertController> AlertController::make(std::optional<std::string> title,
                                                       std::optional<std::string> message,
                                                       Style style) {
  auto a = std::shared_ptr<AlertController>(new AlertController());
  a->alertTitle = std::move(title);
  a->message = std::move(message);
  a->style_ = style;
  return a;
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
  actions_.push_back(std::move(action));
}

void AlertController::addTextField(std::function<void(TextField&)> configure) {
  // A provisional frame; layout sets the real one.
  auto field = TextField::make(cg::Rect(0, 0, kAlertWidth - 2 * kPadding, 30));
  field->setBackgroundColor(*Color::named("systemBackground"));
  field->layer().setBorderWidth(0.5);
  field->layer().setBorderColor(Color::named("separator"));
  // Numbered by the count before the push, so the first field is "alertTextField0".
  field->setAccessibilityIdentifier("alertTextField" + std::to_string(textFields_.size()));
  // Runs after the settings above, so the caller can override them.
  if (configure) configure(*field);
  textFields_.push_back(field);
}

void AlertController::loadView() {
  auto root = View::make();
  root->setBackgroundColor(Color::black().withAlphaComponent(0.3));
  card_ = View::make();
  card_->setBackgroundColor(*Color::named("secondarySystemBackground"));
  card_->layer().setCornerRadius(14);
  card_->setClipsToBounds(true);
  root->addSubview(card_);
  titleLabel_ = Label::make();
  titleLabel_->setFont(Font::systemFont(17, Font::Weight::semibold));
  titleLabel_->setTextAlignment(TextAlignment::center);
  titleLabel_->setNumberOfLines(0);
  // An empty string stands for a missing title, and layout then reserves no room for it. The
  // message works the same way.
  titleLabel_->setText(alertTitle.value_or(""));
  messageLabel_ = Label::make();
  messageLabel_->setFont(Font::systemFont(13));
  messageLabel_->setTextAlignment(TextAlignment::center);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setText(message.value_or(""));
  card_->addSubview(titleLabel_);
  card_->addSubview(messageLabel_);
  for (size_t i = 0; i < textFields_.size(); ++i) {
    card_->addSubview(textFields_[i]);
    // Return moves to the next field, and on the last one chooses the default action.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The controller owns the field and the field owns this closure, so a strong pointer here
    // would keep all of them alive.
    textFields_[i]->addAction(controlEvent::editingDidEndOnExit, [weak, i](Control&) {
      auto self = std::static_pointer_cast<AlertController>(weak.lock());
      if (!self) return;
      if (i + 1 < self->textFields_.size())
        self->textFields_[i + 1]->becomeFirstResponder();
      else if (const auto index = self->defaultActionIndex())
        self->choose(*index);
    });
  }
  // Action sheets put the cancel action last.
  std::vector<size_t> order(actions_.size());
  // Indices are reordered and not the actions, since choose() takes a position in actions_. With
  // cancel first, 0, 1, 2 becomes 1, 2, 0, the others keeping their order. buttons_ is filled in
  // this order, so its positions can differ from those in actions_.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](size_t i) {
    return actions_[i]->style() != AlertAction::Style::cancel;
  });
  const auto returnPresses = defaultActionIndex();
  for (size_t i : order) {
    auto& action = actions_[i];
    auto b = Button::make(Button::Type::system);
    b->setTitle(action->title());
    // The preferred action is set in semibold; when there is none, a cancel-styled one is.
    const bool preferred = action == preferredAction ||
                           (!preferredAction && action->style() == AlertAction::Style::cancel);
    b->setTitleFont(
        Font::systemFont(17, preferred ? Font::Weight::semibold : Font::Weight::regular));
    if (action->style() == AlertAction::Style::destructive)
      b->setTitleColor(*Color::named("destructiveTitle"));
    else if (tintColor)
      b->setTitleColor(*tintColor);
    // Copied once when the view loads, whereas choose() looks at the action's current value.
    b->setEnabled(action->isEnabled);
    // An empty returnPresses equals no index, so then no button answers Return.
    b->setPressedByReturn(returnPresses == i);
    b->setAccessibilityIdentifier(action->title());
    b->layer().setBorderWidth(0.5);
    b->layer().setBorderColor(Color::named("separator"));
    std::weak_ptr<ViewController> weak = weak_from_this();
    b->addAction(controlEvent::touchUpInside, [weak, i](Control&) {
      if (auto self = std::static_pointer_cast<AlertController>(weak.lock())) self->choose(i);
    });
    card_->addSubview(b);
    buttons_.push_back(b);
  }
  setView(root);
}

// y runs down the card and ends as its height. A title 20 high, no message, one field and one
// button take 16, 20 + 4, 8 + 30, 16 and 44, which makes 138.
void AlertController::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const double width = style_ == Style::alert ? kAlertWidth : b.width() - 16;
  double y = kPadding;
  const double inner = width - 2 * kPadding;
  if (!titleLabel_->text().empty()) {
    const cg::Size s = titleLabel_->sizeThatFits({inner, 1e6});
    titleLabel_->setFrame(cg::Rect(kPadding, y, inner, s.height));
    y += s.height + 4;
  }
  if (!messageLabel_->text().empty()) {
    const cg::Size s = messageLabel_->sizeThatFits({inner, 1e6});
    messageLabel_->setFrame(cg::Rect(kPadding, y, inner, s.height));
    y += s.height;
  }
  for (auto& f : textFields_) {
    y += 8;
    f->setFrame(cg::Rect(kPadding, y, inner, 30));
    y += 30;
  }
  y += kPadding;
  // Two alert buttons share a row, each 135 wide, so y stays put in the loop and the row's height
  // is added once after it.
  const bool sideBySide = style_ == Style::alert && buttons_.size() == 2;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (sideBySide) {
      buttons_[i]->setFrame(cg::Rect(double(i) * width / 2, y, width / 2, kButtonHeight));
    } else {
      buttons_[i]->setFrame(cg::Rect(0, y, width, kButtonHeight));
      y += kButtonHeight;
    }
  }
  if (sideBySide) y += kButtonHeight;
  const double safeBottom = view()->safeAreaInsets().bottom;
  // The alert is centred. The sheet ends 8 points above the safe area: in a view 844 high with an
  // inset of 34, a card of 200 starts at 602.
  card_->setFrame(style_ == Style::alert
                      ? cg::Rect((b.width() - width) / 2, (b.height() - y) / 2, width, y)
                      : cg::Rect(8, b.height() - y - 8 - safeBottom, width, y));
}

void AlertController::viewDidAppear(bool) {
  if (!textFields_.empty()) textFields_.front()->becomeFirstResponder();
}

// All titles are searched before any style, so a later "Cancel" wins over an earlier cancel-styled
// action.
std::optional<size_t> AlertController::cancellingActionIndex() const {
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i]->title() == "Cancel") return i;
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i]->style() == AlertAction::Style::cancel) return i;
  if (actions_.size() == 1) return 0;
  return std::nullopt;
}

// With no preferred action, Cancel and Delete give Delete. Adding Save leaves two candidates, so
// the result is empty. A preferred action that was never added matches nothing and counts as none.
std::optional<size_t> AlertController::defaultActionIndex() const {
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i] == preferredAction) return i;
  if (actions_.size() == 1) return 0;
  const auto cancelling = cancellingActionIndex();
  std::optional<size_t> found;
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (i == cancelling) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

// The first accepted choice is final, since chosen_ is not set back. A refused one, for a disabled
// action or an index out of range, leaves the choice open.
bool AlertController::choose(size_t index) {
  if (chosen_ || index >= actions_.size() || !actions_[index]->isEnabled) return false;
  // Set before the dismissal starts, so a second tap while the card is leaving is turned down.
  chosen_ = true;
  auto action = actions_[index];
  // The closure holds the action itself, so the handler doesn't depend on the controller still
  // being there.
  dismiss(true, [action] {
    if (action->handler()) action->handler()(*action);
  });
  return true;
}

}  // namespace ui
