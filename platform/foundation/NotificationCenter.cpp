/*
 * Delivers posted notifications to registered blocks, one after another in order of registration;
 * post returns when the last has run. The registry owns the observers, while a token holds only a
 * weak link to it and an id, so a token may outlive its center. The registry's mutex guards the
 * list but is not held while blocks run, so a block may itself add or remove observers or post.
 */
#include "platform/foundation/NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/foundation/OperationQueue.h"

namespace fnd {
namespace {

struct Observer {
  uint64_t id;
  std::string name;
  const void* object;
  std::shared_ptr<OperationQueue> queue;
  NotificationCenter::Block block;
  std::atomic<bool> removed{false};

  bool matches(const Notification& n) const {
    // An empty name matches every name and a null object every sender; both conditions must hold.
    return (name.empty() || name == n.name) && (!object || object == n.object);
  }
};

}  // namespace

struct ObserverToken::Registry {
  std::mutex mutex;
  // Ids start at 1 because 0 marks a token that holds no observer.
  uint64_t nextId = 1;
  std::vector<std::shared_ptr<Observer>> observers;  // in order of registration

  void remove(uint64_t id) {
    std::shared_ptr<Observer> dropped;  // released outside the lock
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = observers.begin(); it != observers.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->removed.store(true);
        dropped = std::move(*it);
        observers.erase(it);
        return;
      }
    }
  }
};

ObserverToken::~ObserverToken() { remove(); }

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_) {
  // The moved-from token must lose its id, or its destructor would try to remove the observer the
  // new token now stands for.
  other.id_ = 0;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
  if (this != &other) {
    // The observer held so far is unregistered before the token takes over the other one.
    remove();
    registry_ = std::move(other.registry_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void ObserverToken::remove() {
  if (id_ == 0) return;
  // The lock yields null once the center is gone, and then there is nothing left to remove.
  if (auto registry = registry_.lock()) registry->remove(id_);
  detach();
}

void ObserverToken::detach() {
  // Forgets the observer without unregistering it: after a direct call it stays registered, and
  // this token can no longer remove it.
  registry_.reset();
  id_ = 0;
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static auto* center = new NotificationCenter();  // never destroyed: tokens may outlive main()
  return *center;
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<ObserverToken::Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

ObserverToken NotificationCenter::addObserver(std::string name, const void* object,
                                              std::shared_ptr<OperationQueue> queue, Block block) {
  auto observer = std::make_shared<Observer>();
  observer->name = std::move(name);
  observer->object = object;
  observer->queue = std::move(queue);
  observer->block = std::move(block);
  std::lock_guard<std::mutex> lock(registry_->mutex);
  observer->id = registry_->nextId++;
  registry_->observers.push_back(observer);
  return ObserverToken(registry_, observer->id);
}

void NotificationCenter::post(const Notification& notification) {
  // A snapshot: observers added while this post is being delivered don't get it, and the shared
  // pointers keep removed ones alive until the end.
  std::vector<std::shared_ptr<Observer>> matching;
  {
    std::lock_guard<std::mutex> lock(registry_->mutex);
    for (const auto& observer : registry_->observers)
      if (observer->matches(notification)) matching.push_back(observer);
  }
  for (const auto& observer : matching) {
    // An earlier block in this same post may have removed this observer.
    if (observer->removed.load()) continue;
    // Code already running on the observer's queue calls the block directly, since queueing it and
    // waiting could make the queue wait for itself.
    if (!observer->queue || OperationQueue::current() == observer->queue.get()) {
      observer->block(notification);
      continue;
    }
    auto operation = observer->queue->addOperation([observer, notification] {
      // Checked again because the observer may be removed while the operation waits its turn.
      if (!observer->removed.load()) observer->block(notification);
    });
    operation->waitUntilFinished();
  }
}

void NotificationCenter::post(std::string name, const void* object,
                              std::map<std::string, std::any> userInfo) {
  post(Notification{std::move(name), object, std::move(userInfo)});
}

}  // namespace fnd
