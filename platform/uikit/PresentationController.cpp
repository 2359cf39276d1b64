/*
 * Pairs each detent's identifier with a resolver that runs only when a height is asked for, so one
 * detent can follow changing contexts.
 */
#include "platform/uikit/PresentationController.h"

#include <algorithm>

namespace ui {

Detent Detent::medium() {
  return {"com.apple.UIKit.medium", [](const DetentResolutionContext& c) {
            return std::optional<double>(c.maximumDetentValue / 2);
          }};
}

Detent Detent::large() {
  return {"com.apple.UIKit.large", [](const DetentResolutionContext& c) {
            return std::optional<double>(c.maximumDetentValue);
          }};
}

Detent Detent::custom(
    std::string identifier,
    std::function<std::optional<double>(const DetentResolutionContext&)> resolver) {
  return {std::move(identifier), std::move(resolver)};
}

Detent Detent::height(std::string identifier, double points) {
  // Not limited here; resolvedHeight clamps it, so 1000 points under a maximum of 800 gives 800.
  return custom(std::move(identifier),
                [points](const DetentResolutionContext&) { return std::optional<double>(points); });
}

double SheetPresentationController::resolvedHeight(const DetentResolutionContext& c) const {
  const std::vector<Detent> list = detents.empty() ? std::vector<Detent>{Detent::large()} : detents;
  std::optional<double> selected, smallest;
  for (const auto& d : list) {
    const auto v = d.resolvedValue(c);
    // An unresolved detent drops out even if selected, leaving the choice to the others.
    if (!v) continue;
    const double h = std::clamp(*v, 0.0, c.maximumDetentValue);
    if (selectedDetentIdentifier && d.identifier == *selectedDetentIdentifier) selected = h;
    smallest = std::min(smallest.value_or(h), h);
  }
  // With a maximum of 800, medium and a 300-point detent give 300, or 400 once medium is selected;
  // if none resolves, 800.
  return selected.value_or(smallest.value_or(c.maximumDetentValue));
}

}  // namespace ui
