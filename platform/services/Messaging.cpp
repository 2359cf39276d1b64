/*
 * Keeps a push registration token and a list of topics in the user defaults, behind one shared
 * object. The token is made on the first request and read from the settings afterwards; setting a
 * delegate makes that request and passes the token on through the main queue. Changes run under
 * one mutex, so two threads cannot overwrite each other's update of the settings.
 */
#include "platform/services/Messaging.h"

#include <algorithm>

#include "platform/docdb/Auth.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/EventLog.h"

namespace svc {
namespace {

constexpr const char* kTokenKey = "messagingRegistrationToken";
constexpr const char* kTopicsKey = "messagingTopics";

const EventLog& messagingLog() {
  static const EventLog log("messaging");
  return log;
}

}  // namespace

Messaging& Messaging::shared() {
  static Messaging messaging;
  return messaging;
}

void Messaging::setDelegate(std::weak_ptr<MessagingDelegate> delegate) {
  {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
  }
  // The lock above is already released here, since registrationToken takes the same non-recursive
  // mutex and would deadlock under it.
  const std::string token = registrationToken();
  fnd::DispatchQueue::main()->async([this, delegate, token] {
    if (auto d = delegate.lock()) d->didReceiveRegistrationToken(*this, token);
  });
}

std::string Messaging::registrationToken() {
  std::lock_guard lock(mutex_);
  auto defaults = fnd::UserDefaults::standard();
  if (auto token = defaults->string(kTokenKey)) return *token;
  const std::string token = makeAutoID(64);
  defaults->set(kTokenKey, token);
  messagingLog().append({{"registration", "token issued"}});
  return token;
}

void Messaging::subscribe(const std::string& topic) {
  std::lock_guard lock(mutex_);
  auto defaults = fnd::UserDefaults::standard();
  auto topics = defaults->stringArray(kTopicsKey).value_or(std::vector<std::string>{});
  // A topic already stored is not added twice, though the list is saved and the event logged
  // again.
  if (std::find(topics.begin(), topics.end(), topic) == topics.end()) topics.push_back(topic);
  defaults->set(kTopicsKey, topics);
  messagingLog().append({{"subscribe", topic}});
}

void Messaging::unsubscribe(const std::string& topic) {
  std::lock_guard lock(mutex_);
  auto defaults = fnd::UserDefaults::standard();
  auto topics = defaults->stringArray(kTopicsKey).value_or(std::vector<std::string>{});
  std::erase(topics, topic);
  defaults->set(kTopicsKey, topics);
  messagingLog().append({{"unsubscribe", topic}});
}

std::set<std::string> Messaging::topics() const {
  const auto topics = fnd::UserDefaults::standard()->stringArray(kTopicsKey);
  return topics ? std::set<std::string>(topics->begin(), topics->end()) : std::set<std::string>{};
}

}  // namespace svc
