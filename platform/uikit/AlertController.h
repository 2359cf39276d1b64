#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace ui {

class AlertController;

// UIAlertAction.
class AlertAction {
 public:
  enum class Style { defaultStyle, cancel, destructive };
  static std::shared_ptr<AlertAction> make(std::string title, Style style = Style::defaultStyle,
                                           std::function<void(AlertAction&)> handler = {});
  const std::string& title() const { return title_; }
  Style style() const { return style_; }
  bool isEnabled = true;
  const std::function<void(AlertAction&)>& handler() const { return handler_; }

 private:
  AlertAction() = default;
  std::string title_;
  Style style_ = Style::defaultStyle;
  std::function<void(AlertAction&)> handler_;
};

// UIAlertController: a card (alert) or bottom sheet (action sheet) with a button per action;
// choosing one dismisses the controller and then runs the action's handler.
class AlertController : public ViewController {
 public:
  enum class Style { actionSheet, alert };
  static std::shared_ptr<AlertController> make(std::optional<std::string> title,
                                               std::optional<std::string> message, Style style);

  std::optional<std::string> alertTitle, message;
  Style preferredStyle() const { return style_; }
  void addAction(std::shared_ptr<AlertAction> action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  std::shared_ptr<AlertAction> preferredAction;
  void addTextField(std::function<void(TextField&)> configure = {});
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }
  std::optional<Color> tintColor;

  // The action Escape chooses: the one titled "Cancel" whatever its style, else a cancel-styled
  // one, else the only action there is (an alert with OK alone); none otherwise.
  std::optional<size_t> cancellingActionIndex() const;
  // The action Return chooses (in the last text field, or in an alert without fields): the
  // preferred action, else the only action, else the one action besides the cancelling one; none
  // when that is not clear.
  std::optional<size_t> defaultActionIndex() const;
  // What a tap on the action's button does (the driver calls it too). Disabled actions do nothing.
  bool choose(size_t index);

  Origin origin() const override { return Origin::system; }

 protected:
  AlertController() { modalPresentationStyle = ModalPresentationStyle::overFullScreen; }
  void loadView() override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;

 private:
  Style style_ = Style::alert;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::vector<std::shared_ptr<TextField>> textFields_;
  std::vector<std::function<void(TextField&)>> configurators_;
  std::shared_ptr<View> card_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  bool chosen_ = false;
};

}  // namespace ui
