#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace fnd {

// NSProgress: units of work done out of a total, observable and cancellable from any thread.
// Observers of fractionCompleted run on the thread that changed it.
class Progress : public std::enable_shared_from_this<Progress> {
 public:
  static std::shared_ptr<Progress> make(int64_t totalUnitCount);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  int64_t totalUnitCount() const;
  int64_t completedUnitCount() const;
  void setCompletedUnitCount(int64_t count);
  // completed / total, 0 while the total is 0 or less.
  double fractionCompleted() const;

  // The first cancel runs the cancellation handler (set before or after) once.
  void cancel();
  bool isCancelled() const;
  void setCancellationHandler(std::function<void()> handler);

  // A key-value observation of fractionCompleted; it ends when invalidated or released.
  class Observation {
   public:
    ~Observation() { invalidate(); }
    void invalidate();

   private:
    friend class Progress;
    std::weak_ptr<Progress> progress_;
    uint64_t token_ = 0;
  };
  [[nodiscard]] std::shared_ptr<Observation> observeFractionCompleted(
      std::function<void(double)> handler);

 private:
  explicit Progress(int64_t total) : total_(total) {}
  void removeObserver(uint64_t token);

  mutable std::mutex mutex_;
  int64_t total_ = 0, completed_ = 0;
  bool cancelled_ = false;
  std::function<void()> cancellationHandler_;
  uint64_t nextToken_ = 1;
  std::map<uint64_t, std::shared_ptr<std::function<void(double)>>> observers_;
};

}  // namespace fnd
