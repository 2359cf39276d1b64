#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace fnd {

// NSCache: a thread-safe in-memory cache whose entries may be evicted at any time. When an
// insertion takes the count or the total cost past a limit (0 = no limit), the least recently
// used entries are dropped until both limits hold again; an entry costlier than the whole limit
// is therefore not kept.
template <class Key, class Value, class Hash = std::hash<Key>>
class Cache {
 public:
  Cache() = default;
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  void setTotalCostLimit(size_t limit) {
    std::lock_guard guard(mutex_);
    totalCostLimit_ = limit;
    evict();
  }
  void setCountLimit(size_t limit) {
    std::lock_guard guard(mutex_);
    countLimit_ = limit;
    evict();
  }
  size_t totalCostLimit() const {
    std::lock_guard guard(mutex_);
    return totalCostLimit_;
  }
  size_t countLimit() const {
    std::lock_guard guard(mutex_);
    return countLimit_;
  }

  // The entry, now the most recently used; nullopt when absent.
  std::optional<Value> object(const Key& key) {
    std::lock_guard guard(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    order_.splice(order_.end(), order_, it->second);
    return it->second->value;
  }
  // Stores or replaces the entry; a later store of the same key wins.
  void setObject(Value value, const Key& key, size_t cost = 0) {
    std::lock_guard guard(mutex_);
    if (auto it = index_.find(key); it != index_.end()) drop(it);
    order_.push_back({key, std::move(value), cost});
    index_.emplace(key, std::prev(order_.end()));
    totalCost_ += cost;
    evict();
  }
  void removeObject(const Key& key) {
    std::lock_guard guard(mutex_);
    if (auto it = index_.find(key); it != index_.end()) drop(it);
  }
  void removeAllObjects() {
    std::lock_guard guard(mutex_);
    index_.clear();
    order_.clear();
    totalCost_ = 0;
  }

  size_t count() const {
    std::lock_guard guard(mutex_);
    return order_.size();
  }
  size_t totalCost() const {
    std::lock_guard guard(mutex_);
    return totalCost_;
  }

 private:
  struct Entry {
    Key key;
    Value value;
    size_t cost;
  };
  using Order = std::list<Entry>;

  void drop(typename std::unordered_map<Key, typename Order::iterator, Hash>::iterator it) {
    totalCost_ -= it->second->cost;
    order_.erase(it->second);
    index_.erase(it);
  }
  void evict() {
    while (!order_.empty() && ((countLimit_ && order_.size() > countLimit_) ||
                               (totalCostLimit_ && totalCost_ > totalCostLimit_)))
      drop(index_.find(order_.front().key));
  }

  mutable std::mutex mutex_;
  Order order_;  // least recently used first
  std::unordered_map<Key, typename Order::iterator, Hash> index_;
  size_t totalCost_ = 0, totalCostLimit_ = 0, countLimit_ = 0;
};

}  // namespace fnd
