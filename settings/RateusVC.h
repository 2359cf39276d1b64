#pragma once

#include <array>
#include <memory>
#include <optional>

#include "platform/services/MailComposeViewController.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace ui {
class Button;
}

namespace mirvok {

class HomeVC;

// The rate-us steps: the sheet's height and the view it shows after the stars.
enum class RateusStep { appStore, feedback };
RateusStep rateusStep(int64_t rating);
double rateusStepHeight(RateusStep step);
// The feature request sent for feedback after a rating; none when the text is only blanks.
std::optional<std::string> rateusFeedbackRequest(int64_t rating, const std::string& text);

// The rate-us sheet: a star rating, then the App Store prompt (five stars) or a short feedback
// form with a way to write to support.
class RateusVC : public ui::ViewController,
                 public ui::TextFieldDelegate,
                 public svc::MailComposeDelegate {
 public:
  static constexpr const char* kIdentifier = "RateusVC";
  static constexpr double kOpeningHeight = 220;
  static std::shared_ptr<RateusVC> make();

  std::array<std::weak_ptr<ui::Button>, 5> starButtons;  // star1 … star5, tags 1 … 5
  std::weak_ptr<ui::View> stars, feedback, rateUs;
  std::weak_ptr<ui::TextField> feedbackTextField;
  int64_t rating = 0;
  std::weak_ptr<HomeVC> homeVC;  // set by the opener

  void starRated(ui::Button& sender);
  void sendFeedback(ui::Button& sender);
  void talkToSupport();
  void rateUsAppStore();
  bool textFieldShouldReturn(ui::TextField& field) override;
  void didFinish(svc::MailComposeViewController& composer, svc::MailComposeResult result,
                 const std::optional<fnd::Error>& error) override;

 protected:
  RateusVC() = default;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  void buildViews();
  void moveOn(RateusStep step);
  void submitFeedback();
};

}  // namespace mirvok
