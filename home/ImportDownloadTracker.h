#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Progress.h"
#include "platform/foundation/UUID.h"

namespace mirvok {

// The download progress of the loads of one import, so the banner can show one iCloud
// percentage instead of the item count. A load counts as a download once it is still running
// one second after it was first seen. Main queue only; observers hop there first.
class ImportDownloadTracker : public std::enable_shared_from_this<ImportDownloadTracker> {
 public:
  // `active`: whether progress may be recorded (an import runs and is not cancelled).
  // `refresh`: rewrites the banner text.
  static std::shared_ptr<ImportDownloadTracker> make(std::function<bool()> active,
                                                     std::function<void()> refresh);

  // A load that has just started: its first fraction, an observation of its progress and the
  // one-second confirmation.
  void registerLoad(const fnd::UUID& id, const std::shared_ptr<fnd::Progress>& progress);
  void updateProgress(const fnd::UUID& id, double fraction);
  void finish(const fnd::UUID& id);
  // Forgets every load and the percentage shown.
  void reset();

  // The banner line: the iCloud percentage (never lower than one shown before) while a
  // confirmed download has a fraction, else the count of the import.
  std::string labelText(int64_t completed, int64_t total);
  std::optional<int64_t> shownDownloadPercent() const { return shownPercent_; }
  bool isConfirmed(const fnd::UUID& id) const { return confirmed_.count(id) != 0; }
  size_t runningLoads() const { return fractions_.size(); }

  static constexpr double kConfirmationDelay = 1.0;

 private:
  ImportDownloadTracker() = default;
  void scheduleConfirmation(const fnd::UUID& id);
  void confirmIfRunning(const fnd::UUID& id);

  std::function<bool()> active_;
  std::function<void()> refresh_;
  std::map<fnd::UUID, double> fractions_;
  std::set<fnd::UUID> confirmed_;
  std::map<fnd::UUID, std::shared_ptr<fnd::Progress::Observation>> observations_;
  std::optional<int64_t> shownPercent_;
};

}  // namespace mirvok
