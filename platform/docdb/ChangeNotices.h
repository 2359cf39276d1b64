#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>

namespace svc {

// Gathers the places change notices name (a document, a collection, "" for the realtime
// tree, "*" when not known) and hands them on at most every kGap, however many arrive; more than kPlaces at
// once go out as "*". Used by one listening thread.
class ChangeNotices {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kGap = std::chrono::milliseconds(250);
  static constexpr size_t kPlaces = 16;

  void add(std::string place) { due_.insert(std::move(place)); }

  // How long the listener may wait for more notices: until the next hand-over is due, at most
  // `longest`.
  std::chrono::milliseconds wait(std::chrono::milliseconds longest) const {
    if (due_.empty()) return std::min(longest, std::chrono::milliseconds(kGap));
    const auto left = std::max(Clock::duration::zero(), handedOn_ + kGap - Clock::now());
    return std::min(longest, std::chrono::ceil<std::chrono::milliseconds>(left));
  }

  // Hands on what is due when its time has come.
  void handOn(const std::function<void(const std::string&)>& handler) {
    if (due_.empty() || Clock::now() - handedOn_ < kGap) return;
    if (due_.size() > kPlaces || due_.count("*")) due_ = {"*"};
    const auto places = std::move(due_);
    due_.clear();
    for (const auto& place : places) handler(place);
    handedOn_ = Clock::now();
  }

 private:
  std::set<std::string> due_;
  Clock::time_point handedOn_ = Clock::now() - kGap;
};

}  // namespace svc
