/*
 * Checks the rating rules as plain functions, then plays the whole sheet through a driver that
 * taps by accessibility identifier and advances a simulated clock. The fixture presents a RateusVC
 * on a host controller, so a closed sheet shows up as the host presenting nothing. The wait, fades
 * and dismissals progress only as the clock is advanced, so the expectations depend on the amounts
 * given.
 */
#include "settings/RateusVC.h"

#include <gtest/gtest.h>

#include "Model/AppConfiguration.h"
#include "analytics/testdata/BackOfficeFixture.h"
#include "platform/foundation/Logger.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/PresentationController.h"
#include "settings/SettingsScreens.h"
#include "settings/SuggestionAlert.h"
#include "settings/testdata/SamePicture.h"

namespace mirvok {
namespace {

// Rating 0 is the state before a star is tapped; it falls to the feedback step like the low
// ratings.
TEST(RateusRules, StepsAndFeedback) {
  const struct {
    int64_t rating;
    RateusStep step;
    double height;
  } steps[] = {{5, RateusStep::appStore, 180}, {4, RateusStep::feedback, 240},
               {1, RateusStep::feedback, 240}, {0, RateusStep::feedback, 240}};
  for (const auto& c : steps) {
    SCOPED_TRACE(c.rating);
    EXPECT_EQ(rateusStep(c.rating), c.step);
    EXPECT_EQ(rateusStepHeight(rateusStep(c.rating)), c.height);
  }
  EXPECT_EQ(rateusFeedbackRequest(4, "  great \n"), "XP FEEDBACK (4): great");
  EXPECT_EQ(rateusFeedbackRequest(2, "a b"), "XP FEEDBACK (2): a b");
  EXPECT_FALSE(rateusFeedbackRequest(3, " \n\t "));
  EXPECT_FALSE(rateusFeedbackRequest(3, ""));
}

class RateusTest : public test::BackOfficeFixture {
 protected:
  void SetUp() override {
    BackOfficeFixture::SetUp();
    // The screens must be registered before the storyboard is asked for one below.
    registerSettingsScreens();
    ui::Application::shared().reset();
    host_ = ui::ViewController::make();
    driver_ = std::make_unique<ui::Driver>(host_);
    sheet_ = std::static_pointer_cast<RateusVC>(ui::Storyboard::instantiate("Main", "RateusVC"));
    // The style comes before the sheet controller is used, and the opening height before the
    // presentation, so the sheet opens at 220.
    sheet_->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
    sheet_->sheetPresentationController()->detents = {ui::Detent::height("", RateusVC::kOpeningHeight)};
    host_->present(sheet_, true);
    // Lets the presentation finish, so the tests tap a settled sheet.
    driver_->advance(1);
  }
  void TearDown() override {
    // The setting is kept in shared defaults; left behind, it would make mail available to the
    // test that expects the directions.
    fnd::UserDefaults::standard()->removeObject(svc::MailComposeViewController::kAvailableSetting);
    driver_.reset();
    BackOfficeFixture::TearDown();
  }
  double sheetHeight() {
    return *sheet_->sheetPresentationController()->detents.at(0).resolvedValue({1000, {}});
  }
  // Stars showing the filled picture, counted from the first.
  int filledStars() {
    const auto filled = ui::Image::named("icon-star-fill");
    int n = 0;
    for (const auto& star : sheet_->starButtons) {
      // Stops at the first unfilled star, so a gap in the row lowers the count: stars 1, 2 and 4
      // filled would give 2.
      if (!test::samePicture(star.lock()->image(ui::controlState::normal), filled)) break;
      ++n;
    }
    return n;
  }
  std::shared_ptr<ui::ViewController> host_;
  std::unique_ptr<ui::Driver> driver_;
  std::shared_ptr<RateusVC> sheet_;
};

TEST_F(RateusTest, FiveStarsLeadToTheAppStoreStep) {
  ui::Driver& d = *driver_;
  EXPECT_TRUE(sheet_->feedback.lock()->isHidden());
  EXPECT_TRUE(sheet_->rateUs.lock()->isHidden());
  d.tap("rateus.star5");
  EXPECT_EQ(filledStars(), 5);
  EXPECT_EQ(sheet_->rating, 5);
  EXPECT_FALSE(sheet_->stars.lock()->isUserInteractionEnabled());
  // Stops 0.05 s short of the 0.25 s wait, when the fade hasn't begun.
  d.advance(0.2);
  EXPECT_FALSE(sheet_->stars.lock()->isHidden());  // still waiting
  // The rest of the wait, the 0.5 s fade-out and a small margin, which puts the clock just past
  // the point where the steps are swapped.
  d.advance(0.05 + 0.5 + 0.01);
  EXPECT_TRUE(sheet_->stars.lock()->isHidden());
  EXPECT_FALSE(sheet_->rateUs.lock()->isHidden());
  EXPECT_TRUE(sheet_->feedback.lock()->isHidden());
  EXPECT_EQ(sheetHeight(), 180);
  // Covers the 0.5 s delay and the 0.5 s fade-in of the new step.
  d.advance(1.1);
  EXPECT_EQ(sheet_->rateUs.lock()->alpha(), 1);

  // No scene is active in the test host: only the event, and the sheet closes.
  const int requests = svc::StoreReview::requestCount();
  d.tap("rateus.rate");
  d.advance(1);
  EXPECT_EQ(svc::StoreReview::requestCount(), requests);
  EXPECT_FALSE(host_->presentedViewController());
}

TEST_F(RateusTest, FewerStarsLeadToFeedbackWhichIsSentTrimmed) {
  ui::Driver& d = *driver_;
  signIn();
  d.tap("rateus.star2");
  EXPECT_EQ(filledStars(), 2);
  // Longer than the 1.75 s from the tap to the fully visible form.
  d.advance(2);
  EXPECT_FALSE(sheet_->feedback.lock()->isHidden());
  EXPECT_TRUE(sheet_->rateUs.lock()->isHidden());
  EXPECT_EQ(sheetHeight(), 240);
  sheet_->feedbackTextField.lock()->setText("  great  ");
  d.tap("rateus.send");
  d.advance(1);
  EXPECT_FALSE(host_->presentedViewController());
  const auto requests = all("feature_request");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].data()->at("request"), svc::FieldValue("XP FEEDBACK (2): great"));
  EXPECT_EQ(requests[0].data()->count("email"), 0u);
}

TEST_F(RateusTest, BlankFeedbackSendsNothingAndCloses) {
  ui::Driver& d = *driver_;
  signIn();
  d.tap("rateus.star3");
  d.advance(2);
  // Capturing has to start before the submission, which prints the line at once.
  fnd::LogCapture log;
  sheet_->feedbackTextField.lock()->setText(" \n ");
  // Takes the return-key path, where the test above taps the send button; both end in
  // submitFeedback.
  sheet_->textFieldShouldReturn(*sheet_->feedbackTextField.lock());
  d.advance(1);
  EXPECT_TRUE(log.contains(kDontSaveFeedback));
  EXPECT_FALSE(host_->presentedViewController());
  EXPECT_TRUE(all("feature_request").empty());
}

TEST_F(RateusTest, DismissedDuringTheWaitNothingFollows) {
  ui::Driver& d = *driver_;
  d.tap("rateus.star1");
  std::weak_ptr<RateusVC> weak = sheet_;
  host_->dismiss(false);
  // The fixture's own pointer must be dropped as well. The weak one expiring then shows that the
  // pending timer block doesn't keep the sheet alive.
  sheet_.reset();
  d.advance(2);
  EXPECT_TRUE(weak.expired());
}

TEST_F(RateusTest, SupportWithoutMailShowsTheDirections) {
  ui::Driver& d = *driver_;
  d.tap("rateus.star1");
  d.advance(2);
  d.tap("rateus.support");
  d.runUntilIdle();
  // Asserted because the lines below dereference the alert.
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->alertTitle, "Need help?");
  EXPECT_EQ(d.alert()->message, noMailMessage(AppConfiguration::shared()));
}

TEST_F(RateusTest, SupportMailClosesTheSheetAfterAnyResult) {
  ui::Driver& d = *driver_;
  // Set before the support tap, since availability is checked at that moment.
  fnd::UserDefaults::standard()->set(svc::MailComposeViewController::kAvailableSetting, true);
  d.tap("rateus.star1");
  d.advance(2);
  fnd::LogCapture log;
  d.tap("rateus.support");
  // Leaves time for the composer to report its result and for the two dismissals, one after the
  // other.
  d.advance(2);
  EXPECT_TRUE(log.contains("Mail sent"));
  EXPECT_FALSE(host_->presentedViewController());
  const auto& opened = ui::Application::shared().openedURLs();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back().rfind("mailto:", 0), 0u);
  // The subject travels inside the mailto URL, so its spaces appear as %20.
  EXPECT_NE(opened.back().find("Mirvok%20Support%20Ticket"), std::string::npos) << opened.back();
}

}  // namespace
}  // namespace mirvok
