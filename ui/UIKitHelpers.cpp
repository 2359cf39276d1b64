/*
 * Adapts the platform kit to the app with free functions for alerts, selection borders, sheets,
 * disk space and angles. The sheet functions form a chain: installPresentationFix() registers
 * adjustSheetForSideInsets() as a hook, which screens the controller with
 * isAppOrHostingController() and then swaps in the detents of cappedSheetDetents(), whose
 * resolvers call compactSheetDetentHeight(). The install flag is the one piece of state kept
 * between calls.
 */
#include "ui/UIKitHelpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"

namespace mirvok {

void applyAppTint(ui::AlertController& alert, const std::shared_ptr<ui::AlertAction>& preferred) {
  alert.tintColor = ui::Color::named("ColorText");
  if (preferred) {
    alert.preferredAction = preferred;
    return;
  }
  const auto& actions = alert.actions();
  // Searched from the back: with Cancel, One, Two added in that order, Two is picked. The actions
  // must be on the alert before this call.
  for (auto it = actions.rbegin(); it != actions.rend(); ++it)
    if ((*it)->style() == ui::AlertAction::Style::defaultStyle) {
      alert.preferredAction = *it;
      return;
    }
}

void openInBrowser(const std::string& url, std::weak_ptr<ui::ViewController> from) {
  // The callback owns a copy of the url and holds the screen weakly, so a pending open does not
  // keep a closed screen alive.
  ui::Application::shared().open(url, [url, from = std::move(from)](bool opened) {
    if (opened) return;
    const auto screen = from.lock();
    ui::Window* window = screen && screen->isViewLoaded() ? screen->view()->window() : nullptr;
    const auto key = window ? nullptr : ui::Application::shared().keyWindow();
    if (!window) window = key.get();
    const auto top = window ? window->topViewController() : nullptr;
    if (!top) return;
    auto alert = ui::AlertController::make(
        "Couldn't open the page",
        "No web browser took " + url + ". Check that your desktop has a default web browser.",
        ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::cancel));
    applyAppTint(*alert);
    top->present(alert, true);
  });
}

void applySelectionBorder(ui::CollectionViewCell& cell, ui::View& gridImageView, bool selected) {
  std::shared_ptr<ui::View> overlay;
  // Looks at direct subviews, not deeper ones; if several carry the tag, the last wins.
  for (const auto& sub : gridImageView.subviews())
    if (sub->tag() == kSelectionOverlayTag) overlay = sub;
  ui::View* target = &cell;
  if (overlay) {
    fnd::print("Subview with tag 13337 found: overlay " + overlay->accessibilityIdentifier());
    target = overlay.get();
  } else {
    fnd::print("Subview with tag 13337 not found");
  }
  target->layer().setBorderWidth(selected ? 6 : 0);
  target->layer().setBorderColor(selected ? ui::Color::named("ColorNEON") : std::nullopt);
  cell.setNeedsLayout();
  cell.layoutIfNeeded();
}

std::pair<double, double> compactSheetHeights(ui::ViewController& controller) {
  const auto& view = controller.view();
  const ui::EdgeInsets insets = view->window() ? view->window()->safeAreaInsets()
                                               : view->safeAreaInsets();
  return {std::max(insets.left, insets.right) > 0 ? 160.0 : 60.0, 160.0};
}

std::optional<int64_t> availableDiskCapacity() {
  std::error_code ec;
  const auto space = std::filesystem::space(fnd::Container::root(), ec);
  // On failure the error_code overload throws nothing and reports sizes as -1 in the unsigned
  // type, which must not pass for a capacity.
  if (ec || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return int64_t(space.available);
}

double compactSheetDetentHeight(const ui::Detent& detent, const ui::DetentResolutionContext& context,
                                double inset) {
  // With a maximum of 700 and an inset of 160, a 300 detent stays 300, while a 700 one, or one
  // that resolves to nothing, becomes 540.
  const double h = detent.resolvedValue(context).value_or(context.maximumDetentValue);
  return std::min(h, context.maximumDetentValue - inset);
}

std::vector<ui::Detent> cappedSheetDetents(const std::vector<ui::Detent>& detents) {
  std::vector<ui::Detent> capped;
  // Each resolver captures its detent by value because it runs after this loop has ended. Capping
  // a capped detent gives the same height, so presenting a sheet again does not shrink it further.
  for (const auto& d : detents)
    capped.push_back(ui::Detent::custom(d.identifier, [d](const ui::DetentResolutionContext& c) {
      return std::optional<double>(compactSheetDetentHeight(d, c, kSheetTopInset));
    }));
  return capped;
}

bool isAppOrHostingController(ui::ViewController& controller) {
  ui::ViewController* c = &controller;
  // Goes down one level, to the root screen and not the top one. An empty navigation controller is
  // judged by its own origin.
  if (dynamic_cast<ui::NavigationController*>(c) && !c->children().empty())
    c = c->children().front().get();
  return c->origin() != ui::ViewController::Origin::system;
}

void adjustSheetForSideInsets(ui::ViewController& presented, ui::ViewController& presenting) {
  auto view = presenting.viewIfLoaded();
  ui::Window* window = view ? view->window() : nullptr;
  if (!window) return;
  const ui::EdgeInsets insets = window->safeAreaInsets();
  if (!(insets.left > 0) && !(insets.right > 0)) return;
  using Style = ui::ModalPresentationStyle;
  const Style style = presented.modalPresentationStyle;
  if (style != Style::automatic && style != Style::pageSheet && style != Style::formSheet) return;
  if (!isAppOrHostingController(presented)) return;
  ui::SheetPresentationController* sheet = presented.sheetPresentationController();
  if (!sheet) return;
  std::vector<ui::Detent> detents = sheet->detents;
  if (detents.empty()) detents.push_back(ui::Detent::large());
  sheet->detents = cappedSheetDetents(detents);
  // Left and right are assigned, not added to, so a second pass with 47-point insets gives -47
  // again and not -94. Top and bottom keep the controller's values.
  ui::EdgeInsets extra = presented.additionalSafeAreaInsets();
  extra.left = -insets.left;
  extra.right = -insets.right;
  presented.setAdditionalSafeAreaInsets(extra);
}

void installPresentationFix() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ui::ViewController::installPresentationHook(adjustSheetForSideInsets);
}

double normalizedAngle(double angle) {
  constexpr double kTurn = 2 * std::numbers::pi;
  if (!std::isfinite(angle)) return angle;
  if (angle >= 0 && angle <= kTurn) return angle;
  // Whole turns off in one step. Stepping a turn at a time stops on the first value in range,
  // so a whole number of turns above 2π ends at 2π, and below zero at 0.
  double r = std::fmod(angle, kTurn);
  // fmod keeps the sign of its input: -π/2 stays -π/2 and becomes 3π/2 here.
  if (r < 0) r += kTurn;
  if (r == 0 && angle > kTurn) r = kTurn;
  // Adding 0.0 turns the -0.0 that fmod gives for -2π into a plain 0.
  return r + 0.0;
}

}  // namespace mirvok
