#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Color.h"

namespace ui {

class PresentationController;
class ViewController;

class AdaptivePresentationControllerDelegate {
 public:
  virtual ~AdaptivePresentationControllerDelegate() = default;
  virtual bool presentationControllerShouldDismiss(PresentationController&) { return true; }
  virtual void presentationControllerWillDismiss(PresentationController&) {}
  virtual void presentationControllerDidDismiss(PresentationController&) {}
  // An attempt to dismiss a controller that is modal in presentation.
  virtual void presentationControllerDidAttemptToDismiss(PresentationController&) {}
};

// UIPresentationController: what presents a controller and how the user may dismiss it.
class PresentationController {
 public:
  explicit PresentationController(ViewController& presented) : presented_(&presented) {}
  virtual ~PresentationController() = default;
  ViewController& presentedViewController() const { return *presented_; }
  std::weak_ptr<AdaptivePresentationControllerDelegate> delegate;

 private:
  ViewController* presented_;
};

// UISheetPresentationController.Detent: a height the sheet may rest at.
struct DetentResolutionContext {
  double maximumDetentValue = 0;
  TraitCollection traitCollection;
};
struct Detent {
  std::string identifier;
  // Nil when the detent cannot be resolved in the context.
  std::function<std::optional<double>(const DetentResolutionContext&)> resolver;

  static Detent medium();
  static Detent large();
  static Detent custom(
      std::string identifier,
      std::function<std::optional<double>(const DetentResolutionContext&)> resolver);
  // A custom detent of a fixed height.
  static Detent height(std::string identifier, double points);
  std::optional<double> resolvedValue(const DetentResolutionContext& c) const {
    return resolver ? resolver(c) : std::nullopt;
  }
};

class SheetPresentationController : public PresentationController {
 public:
  using PresentationController::PresentationController;
  // Empty means the single large detent.
  std::vector<Detent> detents;
  std::optional<std::string> selectedDetentIdentifier;
  std::optional<std::string> largestUndimmedDetentIdentifier;
  bool prefersGrabberVisible = false;
  std::optional<double> preferredCornerRadius;
  // Height of the sheet for a context: the selected detent, else the smallest (UIKit's start).
  double resolvedHeight(const DetentResolutionContext& c) const;
  // Runs `changes` (new detents, say), then animates a shown sheet to its new height.
  void animateChanges(const std::function<void()>& changes);
};

}  // namespace ui
