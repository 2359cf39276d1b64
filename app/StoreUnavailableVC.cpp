/*
 * Builds and lays out the screen that replaces the home screen when the store fails to load, and
 * carries out its one action. The button asks the app delegate to move the store aside; success
 * swaps the window's root for the home screen, while failure keeps this screen and puts the reason
 * in the message label.
 */
#include "app/StoreUnavailableVC.h"

#include "app/AppDelegate.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Window.h"

namespace mirvok {
namespace {

constexpr double kMargin = 24;
constexpr double kTitleHeight = 36;
constexpr double kMessageHeight = 120;
constexpr double kButtonHeight = 44;

}  // namespace

std::shared_ptr<StoreUnavailableVC> StoreUnavailableVC::make() {
  // The constructor is protected, so std::make_shared could not call it.
  return std::shared_ptr<StoreUnavailableVC>(new StoreUnavailableVC());
}

void StoreUnavailableVC::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::black());
  title_ = ui::Label::make();
  title_->setText("Library unavailable");
  title_->setTextColor(ui::Color::whiteColor());
  title_->setTextAlignment(ui::TextAlignment::center);
  message_ = ui::Label::make();
  message_->setText(kMessage);
  message_->setTextColor(ui::Color::whiteColor());
  message_->setTextAlignment(ui::TextAlignment::center);
  // Zero means no line limit, so the text wraps.
  message_->setNumberOfLines(0);
  message_->setAccessibilityIdentifier("storeUnavailable.message");
  button_ = ui::Button::make();
  button_->setTitle("Start with an empty library");
  button_->setAccessibilityIdentifier("storeUnavailable.startEmpty");
  button_->addAction(ui::controlEvent::touchUpInside, [this](ui::Control&) { startWithEmptyLibrary(); });
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{title_, message_, button_})
    view()->addSubview(v);
}

void StoreUnavailableVC::viewDidLayoutSubviews() {
  const auto b = view()->bounds();
  const double width = b.width() - 2 * kMargin;
  // The three rows total 200 points and are centred as a block: with bounds 800 high from 0, the
  // title starts at 300, the message at 336 and the button at 456.
  double y = b.midY() - (kTitleHeight + kMessageHeight + kButtonHeight) / 2;
  title_->setFrame(cg::Rect(kMargin, y, width, kTitleHeight));
  // This also advances y to the message's top, which the button's frame below relies on.
  message_->setFrame(cg::Rect(kMargin, y += kTitleHeight, width, kMessageHeight));
  button_->setFrame(cg::Rect(kMargin, y + kMessageHeight, width, kButtonHeight));
}

void StoreUnavailableVC::startWithEmptyLibrary() {
  const auto app = AppDelegate::current();
  if (!app) return;
  if (!app->moveStoreAsideAndStartEmpty()) {
    message_->setText("The library could not be replaced: " + app->storeLoadError().value_or(""));
    return;
  }
  auto* window = view()->window();
  if (!window) return;
  // Done last, since replacing the root may release this controller.
  window->setRootViewController(ui::Storyboard::instantiate("Main", "HomeVC"));
}

}  // namespace mirvok
