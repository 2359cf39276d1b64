#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ui {
class AlertController;
class ViewController;
}  // namespace ui

namespace mirvok {

struct AppConfiguration;

// Where the idea alert is opened from: the info menu and the news page ask for a feature, a
// tool page for an improvement of its tool.
struct SuggestionVariant {
  std::optional<std::string> toolName;  // set on a tool page

  std::string title() const;
  // What is sent for an idea.
  std::string requestText(const std::string& idea) const;
};

inline constexpr const char* kSuggestionMessage =
    "Leave your email if you'd like us to follow up or discuss your idea further.";
inline constexpr const char* kNoText = "NO TEXT";
inline constexpr const char* kDontSaveFeedback = "Don't save feedback";

// Empty ideas, "NO TEXT" and a single space are not sent.
bool shouldSendSuggestion(const std::string& idea);

// Builds the alert: the idea and e-mail fields, "Cancel" and "Submit"; Submit sends the idea as a
// feature request (or logs that it was not sent).
std::shared_ptr<ui::AlertController> makeSuggestionAlert(const SuggestionVariant& variant);
void presentSuggestionAlert(ui::ViewController& from, const SuggestionVariant& variant);

// The support mail's HTML body for an app version (the bundle's, else "1.0").
std::string supportMailBody(const std::optional<std::string>& appVersion);
inline constexpr const char* kSupportMailSubject = "Mirvok Support Ticket";
// The message of the alert shown when no mail can be sent.
std::string noMailMessage(const AppConfiguration& config);

}  // namespace mirvok
