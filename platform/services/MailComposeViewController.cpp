/*
 * Turns a mail request into a mailto: address, passes it to the desktop and reports how that went;
 * it also counts review requests. The setters fill in the recipients, subject and body, and the
 * first appearance on screen builds the address from them, so they must be called before it. The
 * answer comes back through a callback that moves to the main queue, stores the result and then
 * tells the delegate. Both halves log to the same "sheets" event log.
 */
#include "platform/services/MailComposeViewController.h"

#include <atomic>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/EventLog.h"
#include "platform/uikit/Application.h"

namespace svc {
namespace {

// Markup is dropped (line breaks and paragraph ends become new lines) and the common entities
// decoded, as a plain-text mail body needs.
std::string plainText(const std::string& html) {
  // Tags are dropped in one pass and entities are decoded only afterwards, so the "<" made from
  // "&lt;" stays in the text instead of opening a tag.
  std::string out;
  bool inTag = false;
  for (size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') {
      inTag = true;
      const std::string_view rest = std::string_view(html).substr(i);
      if (rest.starts_with("<br") || rest.starts_with("</p")) out += '\n';
    } else if (c == '>') {
      inTag = false;
    } else if (!inTag) {
      out += c;
    }
  }
  for (const auto& [entity, ch] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"},
                                   {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}}) {
    for (size_t at; (at = out.find(entity)) != std::string::npos;)
      out.replace(at, std::string_view(entity).size(), ch);
  }
  return out;
}

std::atomic<int> reviews{0};

}  // namespace

void logMailComposeResult(MailComposeResult result, const std::optional<fnd::Error>& error) {
  switch (result) {
    case MailComposeResult::cancelled:
      fnd::print("Mail cancelled");
      break;
    case MailComposeResult::saved:
      fnd::print("Mail saved");
      break;
    case MailComposeResult::sent:
      fnd::print("Mail sent");
      break;
    case MailComposeResult::failed:
      fnd::print("Mail sent failure: " +
                 (error ? error->localizedDescription() : std::string("nil")));
      break;
  }
}

std::shared_ptr<MailComposeViewController> MailComposeViewController::make() {
  return std::shared_ptr<MailComposeViewController>(new MailComposeViewController());
}

bool MailComposeViewController::canSendMail() {
  return fnd::UserDefaults::standard()->boolean(kAvailableSetting);
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML) {
  body_ = isHTML ? plainText(body) : std::move(body);
}

std::string MailComposeViewController::mailtoURL() const {
  std::string to;
  for (const auto& r : recipients_) {
    // The separator goes in as a plain comma while each address is encoded. Testing the text built
    // so far, not the position, keeps an empty first recipient from leaving a leading comma.
    if (!to.empty()) to += ",";
    to += fnd::addingPercentEncoding(r, fnd::CharacterSet::urlUnreserved());
  }
  return "mailto:" + to + "?subject=" +
         fnd::addingPercentEncoding(subject_, fnd::CharacterSet::urlUnreserved()) + "&body=" +
         fnd::addingPercentEncoding(body_, fnd::CharacterSet::urlUnreserved());
}

void MailComposeViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (result_ || mailerAsked_) return;
  // The result waits for the mailer's answer; a second appearance meanwhile opens nothing more.
  mailerAsked_ = true;
  // The callback holds only a weak reference, so a controller closed in the meantime can be freed;
  // the event is still logged then, but no delegate is told. shared_from_this needs a shared
  // owner, which make() provides.
  ui::Application::shared().open(
      mailtoURL(), [weak = std::weak_ptr<MailComposeViewController>(
                        std::static_pointer_cast<MailComposeViewController>(shared_from_this()))](
                       bool opened) {
        std::optional<fnd::Error> error;
        if (!opened) error.emplace("the mail address could not be opened");
        static const EventLog log("sheets");
        log.append({{"sheet", "mail"}, {"result", opened ? "sent" : "failed"}});
        fnd::DispatchQueue::main()->async([weak, opened, error] {
          auto self = weak.lock();
          if (!self) return;
          // Stored before the delegate is called, so result() already answers inside didFinish.
          self->result_ = opened ? MailComposeResult::sent : MailComposeResult::failed;
          if (auto delegate = self->mailComposeDelegate.lock())
            delegate->didFinish(*self, *self->result_, error);
        });
      });
}

void StoreReview::requestReview() {
  ++reviews;
  static const EventLog log("sheets");
  log.append({{"sheet", "review"}, {"result", "requested"}});
}

int StoreReview::requestCount() { return reviews; }

}  // namespace svc
