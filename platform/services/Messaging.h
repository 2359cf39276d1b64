#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace svc {

class Messaging;

class MessagingDelegate {
 public:
  virtual ~MessagingDelegate() = default;
  virtual void didReceiveRegistrationToken(Messaging&, const std::string& token) = 0;
};

// The push-messaging client: a registration token kept in the settings, topic subscriptions,
// and the delegate told of the token. Registrations and subscriptions are logged to
// "messaging.jsonl"; the token itself is never written to a log.
class Messaging {
 public:
  static Messaging& shared();

  // Told of the token on the main queue as soon as it is set (at once when one exists).
  void setDelegate(std::weak_ptr<MessagingDelegate> delegate);
  // The token, made on first use and kept.
  std::string registrationToken();
  void subscribe(const std::string& topic);
  void unsubscribe(const std::string& topic);
  // The subscribed topics, kept in the settings.
  std::set<std::string> topics() const;

 private:
  Messaging() = default;
  mutable std::mutex mutex_;
  std::weak_ptr<MessagingDelegate> delegate_;
};

}  // namespace svc
