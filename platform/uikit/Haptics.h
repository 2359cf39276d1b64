#pragma once

#include <string>
#include <vector>

namespace ui {

// Feedback generators: a desktop has no haptic engine, so each event is recorded instead.
namespace haptics {
// "impact light 1", "selection", "notification success", … in the order they happened.
std::vector<std::string>& log();
}  // namespace haptics

class ImpactFeedbackGenerator {
 public:
  enum class Style { light, medium, heavy, soft, rigid };
  explicit ImpactFeedbackGenerator(Style style = Style::medium) : style_(style) {}
  void prepare() {}
  void impactOccurred(double intensity = 1);

 private:
  Style style_;
};

class SelectionFeedbackGenerator {
 public:
  void prepare() {}
  void selectionChanged();
};

class NotificationFeedbackGenerator {
 public:
  enum class Type { success, warning, error };
  void prepare() {}
  void notificationOccurred(Type type);
};

}  // namespace ui
