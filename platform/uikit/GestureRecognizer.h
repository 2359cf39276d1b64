#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Touch.h"

namespace ui {

class GestureRecognizer;
class View;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool shouldReceive(GestureRecognizer&, const Touch&) { return true; }
  virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) {
    return false;
  }
  virtual bool shouldRequireFailure(GestureRecognizer&, GestureRecognizer& /*other*/) {
    return false;
  }
};

// UIGestureRecognizer. Fed by the window before the hit view sees the touches. Discrete
// recognisers go possible → ended (recognized) or failed; continuous ones go possible → began →
// changed… → ended or cancelled. `require(toFail:)` holds a recognition back until the other
// recogniser fails; when the other succeeds, this one fails.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  enum class State { possible, began, changed, ended, cancelled, failed };
  static constexpr State recognized = State::ended;

  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  State state() const { return state_; }
  std::shared_ptr<View> view() const;

  using Action = std::function<void(GestureRecognizer&)>;
  void addTarget(Action action) { actions_.push_back(std::move(action)); }

  bool isEnabled() const { return enabled_; }
  // Disabling cancels a recognition in progress.
  void setEnabled(bool e);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }

  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }

  void require(const std::shared_ptr<GestureRecognizer>& toFail);

  // Centroid of the touches being tracked (the last one after they lift), in `in`'s coordinates.
  cg::Point location(const View* in) const;
  size_t numberOfTouches() const { return touches_.size(); }

  // Called by the window and the test driver.
  void setView(View* v);
  void deliverBegan(const TouchSet& touches, const Event& event);
  void deliverMoved(const TouchSet& touches, const Event& event);
  void deliverEnded(const TouchSet& touches, const Event& event);
  void deliverCancelled(const TouchSet& touches, const Event& event);
  // Back to possible once the touches of a sequence are up and the state is final.
  void resetIfFinished();
  bool isActive() const { return state_ == State::began || state_ == State::changed; }
  bool hasPendingRecognition() const { return pending_.has_value(); }
  // True once this recogniser began or recognised while its touches were down: the hit view's
  // touches get cancelled.
  bool takeCancelRequest();

  bool canRecognizeSimultaneously(GestureRecognizer& other);

 protected:
  GestureRecognizer() = default;

  virtual void touchesBegan(const TouchSet&, const Event&) {}
  virtual void touchesMoved(const TouchSet&, const Event&) {}
  virtual void touchesEnded(const TouchSet&, const Event&) {}
  virtual void touchesCancelled(const TouchSet&, const Event&) { setState(State::cancelled); }
  virtual void reset() {}

  // The transition rules above apply here; actions run for began, changed, ended and cancelled.
  void setState(State s);
  const TouchSet& touches() const { return touches_; }
  cg::Point centroid(const View* in) const;

 private:
  void applyState(State s);
  void othersRecognized();
  // Recognisers this one waits on: require(toFail:) and the delegate's answers.
  std::vector<std::shared_ptr<GestureRecognizer>> requirements();
  // Re-checks every recogniser whose recognition is held back.
  static void resolvePending();
  bool peerActiveBlocking();

  State state_ = State::possible;
  std::optional<State> pending_;
  View* view_ = nullptr;
  std::vector<Action> actions_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool cancelRequest_ = false;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
  bool tracking_ = false;  // saw touches since the last reset
  TouchSet touches_;
  cg::Point lastWindowLocation_;
};

}  // namespace ui
