/*
 * Checks which ideas are sent, the wording built from a variant, the support mail texts, and the
 * alert itself. The first three tests call plain functions. The last one presents the alert from a
 * view controller, presses its actions through the driver and reads the written feature requests
 * back with all(). Its rounds share one screen and one log, and the check for no records must come
 * before the round that writes one.
 */
#include "settings/SuggestionAlert.h"

#include <gtest/gtest.h>

#include "analytics/LAnalytics.h"
#include "analytics/testdata/BackOfficeFixture.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/TextField.h"
#include "settings/testdata/SampleConfiguration.h"

namespace mirvok {
namespace {

// The rule compares whole strings without trimming or folding case: one blank is refused but two
// are sent, and "NO TEXT" is refused while "no text" goes out.
TEST(SuggestionRule, WhatIsSent) {
  const struct {
    const char* idea;
    bool sent;
  } cases[] = {{"", false},         {" ", false},     {"NO TEXT", false}, {"  ", true},
               {"no text", true},   {"Curves", true}, {" NO TEXT", true}, {"\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.idea + "]");
    EXPECT_EQ(shouldSendSuggestion(c.idea), c.sent);
  }
}

TEST(SuggestionRule, VariantTexts) {
  const SuggestionVariant feature;
  EXPECT_EQ(feature.title(), "What feature would you like to see in Mirvok?");
  EXPECT_EQ(feature.requestText("Curves"), "Curves");
  const SuggestionVariant grain{"Grain"};
  EXPECT_EQ(grain.title(), "How can we improve Grain in Mirvok?");
  EXPECT_EQ(grain.requestText("finer"), "Improvment Grain: finer");
  // The name ToolDetailsVC keeps when its tool has no page; it is worded like any other tool name.
  const SuggestionVariant unknown{"this feature"};
  EXPECT_EQ(unknown.title(), "How can we improve this feature in Mirvok?");
  EXPECT_EQ(unknown.requestText("x"), "Improvment this feature: x");
}

TEST(SupportMail, BodyAndNoMailMessage) {
  EXPECT_EQ(supportMailBody("3.2"),
            "<p>app version: Linux, 3.2 (<i>please don't delete this</i>)</p><b>Describe your "
            "problem:</b><br/><br/>");
  // The first 29 characters end just after "1.0 (<", enough to pin the fallback version.
  EXPECT_EQ(supportMailBody(std::nullopt).substr(0, 29), "<p>app version: Linux, 1.0 (<");
  EXPECT_EQ(noMailMessage(test::sampleConfiguration()),
            "Email us on help@example.org or DM @sample.app on Instagram");
}

class SuggestionAlertTest : public test::BackOfficeFixture {};

TEST_F(SuggestionAlertTest, SubmitWritesOneFeatureRequest) {
  signIn();
  auto screen = ui::ViewController::make();
  ui::Driver d(screen);
  // One round: present, check the texts, fill both fields, press `action`. A failed ASSERT leaves
  // only this lambda, so the test goes on.
  const auto submit = [&](const SuggestionVariant& variant, const std::string& idea,
                          const std::string& email, const char* action) {
    presentSuggestionAlert(*screen, variant);
    d.runUntilIdle();
    const auto alert = d.alert();
    EXPECT_TRUE(alert);
    if (!alert) return;
    EXPECT_EQ(alert->alertTitle, variant.title());
    EXPECT_EQ(alert->message, std::string(kSuggestionMessage));
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert->preferredAction, alert->actions()[1]);
    EXPECT_EQ(alert->textFields()[0]->placeholder, "Add your ideas here...");
    EXPECT_EQ(alert->textFields()[1]->keyboardType, ui::KeyboardType::emailAddress);
    alert->textFields()[0]->setText(idea);
    alert->textFields()[1]->setText(email);
    EXPECT_TRUE(d.chooseAlertAction(action));
    d.runUntilIdle();
  };

  fnd::LogCapture log;
  submit(SuggestionVariant{}, " ", "", "Submit");
  EXPECT_TRUE(log.contains(kDontSaveFeedback));
  // The idea could be sent, so the empty list below shows that Cancel writes nothing, and neither
  // did the blank idea before it.
  submit(SuggestionVariant{}, "Curves", "a@b.c", "Cancel");
  EXPECT_TRUE(all("feature_request").empty());

  submit(SuggestionVariant{"Grain"}, "finer", "", "Submit");
  const auto requests = all("feature_request");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].data()->at("request"), svc::FieldValue("Improvment Grain: finer"));
}

}  // namespace
}  // namespace mirvok
