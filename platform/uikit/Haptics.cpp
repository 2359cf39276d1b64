/*
 * Records each feedback event as a line of text in one list shared by the whole process, which
 * grows until a caller clears it.
 */
#include "platform/uikit/Haptics.h"

#include <cstdio>

namespace ui {

std::vector<std::string>& haptics::log() {
  static std::vector<std::string> l;
  return l;
}

void ImpactFeedbackGenerator::impactOccurred(double intensity) {
  // Indexed by the enum's value, so the order must match Style.
  static const char* const names[] = {"light", "medium", "heavy", "soft", "rigid"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "impact %s %g", names[int(style_)], intensity);
  haptics::log().push_back(buf);
}

void SelectionFeedbackGenerator::selectionChanged() { haptics::log().push_back("selection"); }

void NotificationFeedbackGenerator::notificationOccurred(Type type) {
  static const char* const names[] = {"success", "warning", "error"};
  haptics::log().push_back(std::string("notification ") + names[int(type)]);
}

}  // namespace ui
