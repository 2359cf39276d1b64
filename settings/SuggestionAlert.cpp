/*
 * Asks the user for a feature idea and an optional email in an alert, and passes a usable idea to
 * analytics; it also builds the support mail's body and the text shown in its place. The variant
 * decides the wording: with a tool name both the title and the sent text mention that tool.
 */
#include "settings/SuggestionAlert.h"

#include "Model/AppConfiguration.h"
#include "analytics/LAnalytics.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/TextField.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {

std::string SuggestionVariant::title() const {
  if (toolName) return "How can we improve " + *toolName + " in Mirvok?";
  return "What feature would you like to see in Mirvok?";
}

std::string SuggestionVariant::requestText(const std::string& idea) const {
  if (toolName) return "Improvment " + *toolName + ": " + idea;
  return idea;
}

bool shouldSendSuggestion(const std::string& idea) {
  // Compares whole strings: empty text, kNoText and a single space are refused.
  return !idea.empty() && idea != kNoText && idea != " ";
}

std::shared_ptr<ui::AlertController> makeSuggestionAlert(const SuggestionVariant& variant) {
  auto alert = ui::AlertController::make(variant.title(), std::string(kSuggestionMessage),
                                         ui::AlertController::Style::alert);
  // The order of the two fields is fixed: the submit handler reads the idea at index 0 and the
  // email at 1.
  alert->addTextField([](ui::TextField& field) { field.placeholder = "Add your ideas here..."; });
  alert->addTextField([](ui::TextField& field) {
    field.placeholder = "Email (optional)";
    field.keyboardType = ui::KeyboardType::emailAddress;
  });
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("Cancel"));
  // The alert owns the action and the action owns the handler, so a strong pointer there would
  // form a cycle and keep the alert alive.
  std::weak_ptr<ui::AlertController> weak = alert;
  alert->addAction(ui::AlertAction::make(
      "Submit", ui::AlertAction::Style::defaultStyle, [weak, variant](ui::AlertAction&) {
        const auto alert = weak.lock();
        // Checked before indexing, as fewer than two fields would make the reads below run out of
        // range.
        if (!alert || alert->textFields().size() < 2) return;
        const std::string& idea = alert->textFields()[0]->text();
        if (!shouldSendSuggestion(idea)) {
          fnd::print(kDontSaveFeedback);
          return;
        }
        // The email is passed on as typed and may be empty.
        LAnalytics::shared()->logFeatureRequest(variant.requestText(idea),
                                                alert->textFields()[1]->text());
      }));
  applyAppTint(*alert);
  return alert;
}

void presentSuggestionAlert(ui::ViewController& from, const SuggestionVariant& variant) {
  from.present(makeSuggestionAlert(variant), true);
}

std::string supportMailBody(const std::optional<std::string>& appVersion) {
  // The body is HTML; without a known version it says "1.0".
  return "<p>app version: Linux, " + appVersion.value_or("1.0") +
         " (<i>please don't delete this</i>)</p><b>Describe your problem:</b><br/><br/>";
}

std::string noMailMessage(const AppConfiguration& config) {
  // The "@" is added here, so the configured handle must not include it.
  return "Email us on " + config.supportEmail + " or DM @" + config.instagramHandle +
         " on Instagram";
}

}  // namespace mirvok
