#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/ViewController.h"

namespace svc {

class MailComposeViewController;

enum class MailComposeResult { cancelled, saved, sent, failed };

class MailComposeDelegate {
 public:
  virtual ~MailComposeDelegate() = default;
  virtual void didFinish(MailComposeViewController&, MailComposeResult,
                         const std::optional<fnd::Error>&) = 0;
};

// Prints the composer's outcome: "Mail cancelled", "Mail saved", "Mail sent", or
// "Mail sent failure: " with the error's description ("nil" when none came).
void logMailComposeResult(MailComposeResult result, const std::optional<fnd::Error>& error);

// The mail composer stand-in: once shown, it hands a mailto: address with the recipients,
// subject and body to the desktop's mailer through ui::Application, then reports to its
// delegate: sent when the mailer took it, failed otherwise. Mail can be sent only when the
// setting kAvailableSetting is on (off by default).
class MailComposeViewController : public ui::ViewController {
 public:
  static constexpr const char* kAvailableSetting = "mailComposerAvailable";

  static std::shared_ptr<MailComposeViewController> make();
  static bool canSendMail();

  std::weak_ptr<MailComposeDelegate> mailComposeDelegate;
  void setToRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
  void setSubject(std::string subject) { subject_ = std::move(subject); }
  void setMessageBody(std::string body, bool isHTML);

  // The mailto: address handed to the mailer.
  std::string mailtoURL() const;
  const std::optional<MailComposeResult>& result() const { return result_; }

 protected:
  MailComposeViewController() = default;
  void viewDidAppear(bool animated) override;

 private:
  std::vector<std::string> recipients_;
  std::string subject_;
  std::string body_;
  std::optional<MailComposeResult> result_;
  bool mailerAsked_ = false;
};

// The review prompt stand-in: requests are counted and logged; no prompt is shown.
class StoreReview {
 public:
  static void requestReview();
  static int requestCount();
};

}  // namespace svc
