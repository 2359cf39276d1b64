#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace fnd {

class OperationQueue;

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender's identity, compared by address
  std::map<std::string, std::any> userInfo;
};

// Registration handle of a block observer. The observer is removed when the token is removed,
// destroyed or reassigned; detach() keeps it registered for the life of its centre.
class ObserverToken {
 public:
  ObserverToken() = default;
  ~ObserverToken();
  ObserverToken(ObserverToken&& other) noexcept;
  ObserverToken& operator=(ObserverToken&& other) noexcept;
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;

  void remove();
  void detach();
  bool isRegistered() const { return id_ != 0 && !registry_.expired(); }

 private:
  friend class NotificationCenter;
  struct Registry;
  ObserverToken(std::weak_ptr<Registry> registry, uint64_t id)
      : registry_(std::move(registry)), id_(id) {}

  std::weak_ptr<Registry> registry_;
  uint64_t id_ = 0;
};

// Delivers posted notifications to the observers whose name and object match. Without a queue an
// observer runs on the posting thread; with one it runs on that queue and the post waits for it
// (on that queue's own thread it runs at once). Observers may add or remove observers, themselves
// included, while a notification is delivered: a removed observer gets no further deliveries.
class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // An empty name matches every name; a null object matches every sender.
  [[nodiscard]] ObserverToken addObserver(std::string name, const void* object,
                                          std::shared_ptr<OperationQueue> queue, Block block);
  void removeObserver(ObserverToken& token) { token.remove(); }

  void post(const Notification& notification);
  void post(std::string name, const void* object = nullptr,
            std::map<std::string, std::any> userInfo = {});

 private:
  std::shared_ptr<ObserverToken::Registry> registry_;
};

}  // namespace fnd
