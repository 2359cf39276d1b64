/*
 * Finds where to present from, and shows the toast and the name prompt used around collections.
 * Both start from the current window: the toast is added straight to it, while the alert is
 * presented by the controller on top of its stack. Without a window, or a controller for the
 * alert, they return quietly and no callback runs. These functions touch UIKit views, so they
 * belong on the main thread.
 */
#include "collections/CollectionsPresentation.h"

#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"
#include "render/photo/TextCharacters.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

constexpr double kToastFade = 0.1;
constexpr double kToastMargin = 24;
constexpr double kToastFontSize = 34;

// The overlay centres its label, at least 24 points inside each side.
class ToastView final : public ui::View {
 public:
  static std::shared_ptr<ToastView> make(const cg::Rect& frame) {
    return std::shared_ptr<ToastView>(new ToastView(frame));
  }
  std::shared_ptr<ui::Label> label = ui::Label::make();

 protected:
  explicit ToastView(const cg::Rect& frame) : ui::View(frame) {}
  // Runs again whenever the overlay is resized with its window. On a 390-point window the label
  // may use 342; if its text needs 200, it is placed at x 95.
  void layoutSubviews() override {
    const cg::Rect b = bounds();
    const double width = std::max(0.0, b.width() - 2 * kToastMargin);
    const cg::Size fits = label->sizeThatFits({width, b.height()});
    const double w = std::min(width, fits.width), h = std::min(b.height(), fits.height);
    label->setFrame(cg::Rect((b.width() - w) / 2, (b.height() - h) / 2, w, h));
  }
};

// Weak, so that remembering the toast doesn't keep it alive once it has left the window.
std::weak_ptr<ui::View>& currentToast() {
  static std::weak_ptr<ui::View> toast;
  return toast;
}

}  // namespace

std::shared_ptr<ui::Window> currentKeyWindow() {
  for (const auto& scene : ui::Application::shared().connectedScenes()) {
    using State = ui::Scene::ActivationState;
    if (scene->activationState != State::foregroundActive &&
        scene->activationState != State::foregroundInactive)
      continue;
    const auto windows = scene->windows();
    for (const auto& w : windows)
      if (w->isKeyWindow()) return w;
    // The first foreground scene decides: its key window, else its first window, else null. Later
    // scenes aren't tried.
    return windows.empty() ? nullptr : windows.front();
  }
  return nullptr;
}

std::shared_ptr<ui::ViewController> topMostViewController() {
  const auto window = currentKeyWindow();
  auto top = window ? window->rootViewController() : nullptr;
  while (top) {
    auto next = top->presentedViewController();
    // A controller on its way out is not used, as whatever it presented would go away with it; its
    // presenter is returned instead.
    if (!next || next->isBeingDismissed()) break;
    top = std::move(next);
  }
  return top;
}

void showToast(const std::string& message, double delay) {
  const auto window = currentKeyWindow();
  if (!window) return;
  // The old toast goes at once, so two messages never overlap. Its pending completion holds its
  // own overlay and can't remove the new one.
  if (auto old = currentToast().lock()) old->removeFromSuperview();
  auto overlay = ToastView::make(window->bounds());
  overlay->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  overlay->setBackgroundColor(ui::Color::named("ColorFadedBackground")
                                  .value_or(ui::Color::whiteColor().withAlphaComponent(0.8)));
  // Touches pass through to the screen below, although the overlay covers the whole window.
  overlay->setUserInteractionEnabled(false);
  overlay->setAccessibilityIdentifier("toast");
  auto& label = overlay->label;
  label->setText(message);
  label->setFont(ui::Font::named("InstrumentSerif-Regular", kToastFontSize)
                     .value_or(ui::Font::systemFont(kToastFontSize)));
  label->setTextColor(ui::Color::named("ColorText").value_or(ui::Color::black()));
  label->setTextAlignment(ui::TextAlignment::center);
  // Zero means no limit on lines, so long messages wrap.
  label->setNumberOfLines(0);
  overlay->addSubview(label);
  window->addSubview(overlay);
  currentToast() = overlay;
  std::weak_ptr<ui::View> weak = overlay;
  ui::View::animate(
      kToastFade, delay, 0, [overlay] { overlay->setAlpha(0); },
      [weak](bool) {
        if (auto v = weak.lock()) v->removeFromSuperview();
      });
}

void presentCollectionNameAlert(const std::string& title, const std::string& actionTitle,
                                const std::optional<std::string>& initialText,
                                std::function<void(const std::string&)> onSubmit) {
  const auto presenter = topMostViewController();
  // `onSubmit` is not called in this case, nor after Cancel.
  if (!presenter) return;
  auto alert = ui::AlertController::make(title, std::nullopt, ui::AlertController::Style::alert);
  alert->addTextField([initialText](ui::TextField& field) {
    field.placeholder = "Name";
    if (initialText) field.setText(*initialText);
  });
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  // The alert owns its actions and the action owns this handler; a strong pointer here would close
  // a cycle and leak the alert.
  std::weak_ptr<ui::AlertController> weak = alert;
  auto confirm = ui::AlertAction::make(
      actionTitle, ui::AlertAction::Style::defaultStyle,
      [weak, onSubmit = std::move(onSubmit)](ui::AlertAction&) {
        const auto shown = weak.lock();
        const std::string typed =
            shown && !shown->textFields().empty() ? shown->textFields().front()->text() : "";
        const std::string name = trimmingWhitespaceAndNewlines(typed);
        // A name of nothing but white space closes the alert without a submission. "  Trips " is
        // submitted as "Trips".
        if (!name.empty() && onSubmit) onSubmit(name);
      });
  alert->addAction(confirm);
  applyAppTint(*alert, confirm);
  presenter->present(alert, true);
}

}  // namespace mirvok
