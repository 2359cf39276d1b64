#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "platform/combine/AnyCancellable.h"
#include "platform/foundation/DispatchQueue.h"

namespace sui {

// The output of publishers that only say that something happened.
using Void = std::monostate;

namespace detail {
using Live = std::shared_ptr<std::atomic<bool>>;
inline Live makeLive() { return std::make_shared<std::atomic<bool>>(true); }
// A handle that marks `live` dead before cancelling the upstream subscription, so values
// already on their way (queued on a scheduler, or mid-send) are dropped.
inline AnyCancellable linked(Live live, AnyCancellable upstream) {
  auto up = std::make_shared<AnyCancellable>(std::move(upstream));
  return AnyCancellable([live = std::move(live), up] {
    live->store(false);
    up->cancel();
  });
}
}  // namespace detail

// A type-erased publisher of values of T that never fails. Subscribing is `sink`; operators
// return new publishers; every subscription is independent and lives as long as its handle.
template <class T>
class Publisher {
 public:
  using Output = T;
  using Receiver = std::function<void(const T&)>;
  using Subscribe = std::function<AnyCancellable(Receiver)>;

  explicit Publisher(Subscribe subscribe)
      : subscribe_(std::make_shared<const Subscribe>(std::move(subscribe))) {}

  [[nodiscard]] AnyCancellable sink(Receiver receive) const {
    auto live = detail::makeLive();
    return detail::linked(live, (*subscribe_)([live, receive = std::move(receive)](const T& v) {
      if (*live) receive(v);
    }));
  }

  // Passes a value on only when it differs from the one passed before it.
  Publisher removeDuplicates() const {
    auto up = subscribe_;
    return Publisher([up](Receiver r) {
      struct Last {
        std::mutex mutex;
        std::optional<T> value;
      };
      auto last = std::make_shared<Last>();
      return (*up)([last, r = std::move(r)](const T& v) {
        {
          std::lock_guard lock(last->mutex);
          if (last->value && *last->value == v) return;
          last->value = v;
        }
        r(v);
      });
    });
  }

  // Skips the first `count` values of each subscription.
  Publisher dropFirst(int64_t count = 1) const {
    auto up = subscribe_;
    return Publisher([up, count](Receiver r) {
      auto seen = std::make_shared<std::atomic<int64_t>>(0);
      return (*up)([seen, count, r = std::move(r)](const T& v) {
        if (seen->fetch_add(1) >= count) r(v);
      });
    });
  }

  // Delivers each value asynchronously on `queue`, in order.
  Publisher receive(std::shared_ptr<fnd::DispatchQueue> queue) const {
    auto up = subscribe_;
    return Publisher([up, queue = std::move(queue)](Receiver r) {
      auto live = detail::makeLive();
      auto receiver = std::make_shared<const Receiver>(std::move(r));
      return detail::linked(live, (*up)([live, receiver, queue](const T& v) {
        queue->async([live, receiver, v] {
          if (*live) (*receiver)(v);
        });
      }));
    });
  }

  // At most one value per `interval` seconds on `queue`: the first value of a quiet spell goes
  // out at once, and at the end of each interval the latest (or, without `latest`, the first)
  // value that came during it.
  Publisher throttle(double interval, std::shared_ptr<fnd::DispatchQueue> queue,
                     bool latest) const {
    auto up = subscribe_;
    return Publisher([up, interval, queue = std::move(queue), latest](Receiver r) {
      auto state = std::make_shared<ThrottleState>();
      state->live = detail::makeLive();
      state->receiver = std::move(r);
      state->queue = queue;
      state->interval = interval;
      state->latest = latest;
      return detail::linked(state->live, (*up)([state](const T& v) { state->offer(v); }));
    });
  }

  // Passes a value on once `interval` seconds have gone by on `queue` without another.
  Publisher debounce(double interval, std::shared_ptr<fnd::DispatchQueue> queue) const {
    auto up = subscribe_;
    return Publisher([up, interval, queue = std::move(queue)](Receiver r) {
      struct State {
        std::mutex mutex;
        uint64_t generation = 0;
        std::optional<T> pending;
      };
      auto state = std::make_shared<State>();
      auto live = detail::makeLive();
      auto receiver = std::make_shared<const Receiver>(std::move(r));
      return detail::linked(live, (*up)([state, live, receiver, queue, interval](const T& v) {
        uint64_t generation;
        {
          std::lock_guard lock(state->mutex);
          generation = ++state->generation;
          state->pending = v;
        }
        queue->asyncAfter(interval, [weak = std::weak_ptr(state), live, receiver, generation] {
          auto s = weak.lock();
          if (!s) return;
          std::optional<T> value;
          {
            std::lock_guard lock(s->mutex);
            if (s->generation != generation) return;
            value = std::exchange(s->pending, std::nullopt);
          }
          if (value && *live) (*receiver)(*value);
        });
      }));
    });
  }

 private:
  struct ThrottleState : std::enable_shared_from_this<ThrottleState> {
    std::mutex mutex;
    bool windowOpen = false;
    std::optional<T> pending;
    detail::Live live;
    Receiver receiver;
    std::shared_ptr<fnd::DispatchQueue> queue;
    double interval = 0;
    bool latest = true;

    void offer(const T& v) {
      {
        std::lock_guard lock(mutex);
        if (windowOpen) {
          if (latest || !pending) pending = v;
          return;
        }
        windowOpen = true;
      }
      queue->async([self = this->shared_from_this(), v] { self->deliver(v); });
      scheduleWindowEnd();
    }
    void deliver(const T& v) {
      if (*live) receiver(v);
    }
    void scheduleWindowEnd() {
      queue->asyncAfter(interval, [weak = this->weak_from_this()] {
        auto self = weak.lock();
        if (!self || !*self->live) return;
        std::optional<T> value;
        {
          std::lock_guard lock(self->mutex);
          value = std::exchange(self->pending, std::nullopt);
          if (!value) {
            self->windowOpen = false;
            return;
          }
        }
        self->deliver(*value);
        self->scheduleWindowEnd();
      });
    }
  };

  std::shared_ptr<const Subscribe> subscribe_;
};

namespace detail {
// The subscriber list behind subjects: values go to the receivers subscribed when the send
// began, except those cancelled since. Receivers run outside the lock, so they may subscribe,
// cancel or send.
template <class T>
class Subscribers {
 public:
  using Receiver = typename Publisher<T>::Receiver;

  AnyCancellable add(Receiver r) const {
    auto entry = std::make_shared<Entry>();
    entry->receiver = std::move(r);
    uint64_t id;
    {
      std::lock_guard lock(registry_->mutex);
      id = registry_->nextId++;
      registry_->entries.emplace_back(id, entry);
    }
    return AnyCancellable([weak = std::weak_ptr(registry_), entry, id] {
      entry->live = false;
      auto registry = weak.lock();
      if (!registry) return;
      std::lock_guard lock(registry->mutex);
      std::erase_if(registry->entries, [id](const auto& e) { return e.first == id; });
    });
  }

  void send(const T& v) const {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(registry_->mutex);
      snapshot.reserve(registry_->entries.size());
      for (const auto& e : registry_->entries) snapshot.push_back(e.second);
    }
    for (const auto& entry : snapshot)
      if (entry->live) entry->receiver(v);
  }

 private:
  struct Entry {
    std::atomic<bool> live{true};
    Receiver receiver;
  };
  struct Registry {
    std::mutex mutex;
    uint64_t nextId = 1;
    std::vector<std::pair<uint64_t, std::shared_ptr<Entry>>> entries;
  };
  std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
};
}  // namespace detail

}  // namespace sui
