/*
 * Drives a gesture's state machine and settles which of the recognizers sharing a touch may go on.
 * The deliver methods record touches and call the subclass's hooks; a state given to setState() is
 * let through, turned into a failure, or held in pending_ while a required recognizer is
 * undecided. applyState() runs the actions and, through resolvePending(), takes up those held
 * back, from one list shared by all recognizers. Nothing here is locked, so it all belongs on one
 * thread.
 */
#include "platform/uikit/GestureRecognizer.h"

#include <algorithm>

#include "platform/uikit/View.h"

namespace ui {
namespace {
// Weak entries, so waiting does not keep a recognizer alive; resolvePending() drops the dead ones.
std::vector<std::weak_ptr<GestureRecognizer>>& pendingRecognizers() {
  static std::vector<std::weak_ptr<GestureRecognizer>> list;
  return list;
}

bool isFinal(GestureRecognizer::State s) {
  using S = GestureRecognizer::State;
  return s == S::ended || s == S::cancelled || s == S::failed;
}
bool succeeded(GestureRecognizer::State s) {
  using S = GestureRecognizer::State;
  return s == S::began || s == S::changed || s == S::ended;
}
}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

std::shared_ptr<View> GestureRecognizer::view() const {
  return view_ ? view_->shared_from_this() : nullptr;
}
void GestureRecognizer::setView(View* v) { view_ = v; }

void GestureRecognizer::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // An active gesture is cancelled, so its actions hear of it; one merely tracking fails without a
  // call. The touches go before resetIfFinished(), which does nothing while any remain.
  if (!e) {
    if (isActive())
      applyState(State::cancelled);
    else if (state_ == State::possible && tracking_)
      applyState(State::failed);
    touches_.clear();
    resetIfFinished();
  }
}

void GestureRecognizer::require(const std::shared_ptr<GestureRecognizer>& other) {
  requiredToFail_.push_back(other);
}

// Averages in window coordinates and converts only the result: touches at (10, 20) and (30, 40)
// give (20, 30). With no touches the last recorded point is used, which also avoids dividing by
// zero.
cg::Point GestureRecognizer::centroid(const View* in) const {
  if (touches_.empty())
    return in ? in->convertFrom(lastWindowLocation_, nullptr) : lastWindowLocation_;
  cg::Point sum;
  for (const auto& t : touches_) {
    const cg::Point p = t->location(nullptr);
    sum.x += p.x, sum.y += p.y;
  }
  const cg::Point w{sum.x / double(touches_.size()), sum.y / double(touches_.size())};
  return in ? in->convertFrom(w, nullptr) : w;
}

cg::Point GestureRecognizer::location(const View* in) const { return centroid(in); }

void GestureRecognizer::deliverBegan(const TouchSet& touches, const Event& event) {
  if (!enabled_ || isFinal(state_)) return;
  tracking_ = true;
  for (const auto& t : touches) touches_.push_back(t);
  lastWindowLocation_ = centroid(nullptr);
  touchesBegan(touches, event);
}

void GestureRecognizer::deliverMoved(const TouchSet& touches, const Event& event) {
  if (!enabled_ || isFinal(state_)) return;
  lastWindowLocation_ = centroid(nullptr);
  touchesMoved(touches, event);
}

void GestureRecognizer::deliverEnded(const TouchSet& touches, const Event& event) {
  lastWindowLocation_ = centroid(nullptr);
  // The hook runs before the lifted touches are removed, so centroid() still counts them there.
  // The removal happens even when the recognizer is disabled or finished.
  if (enabled_ && !isFinal(state_)) touchesEnded(touches, event);
  for (const auto& t : touches) std::erase(touches_, t);
}

void GestureRecognizer::deliverCancelled(const TouchSet& touches, const Event& event) {
  if (enabled_ && !isFinal(state_)) touchesCancelled(touches, event);
  for (const auto& t : touches) std::erase(touches_, t);
}

// A final state is kept until the last touch has gone, so the same touches cannot start the
// gesture again.
void GestureRecognizer::resetIfFinished() {
  if (!touches_.empty() || !isFinal(state_)) return;
  state_ = State::possible;
  pending_.reset();
  tracking_ = false;
  cancelRequest_ = false;
  reset();
}

bool GestureRecognizer::takeCancelRequest() {
  const bool r = cancelRequest_;
  cancelRequest_ = false;
  return r;
}

// One delegate's yes is enough; without delegates the two exclude each other.
bool GestureRecognizer::canRecognizeSimultaneously(GestureRecognizer& other) {
  if (auto d = delegate(); d && d->shouldRecognizeSimultaneously(*this, other)) return true;
  if (auto d = other.delegate(); d && d->shouldRecognizeSimultaneously(other, *this)) return true;
  return false;
}

// A recognizer can be listed twice, which does no harm, as the callers only look at states.
std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::requirements() {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  for (const auto& w : requiredToFail_)
    if (auto r = w.lock()) out.push_back(r);
  if (auto d = delegate()) {
    for (const auto& t : touches_)
      for (const auto& w : t->gestureRecognizers)
        if (auto o = w.lock(); o && o.get() != this && d->shouldRequireFailure(*this, *o))
          out.push_back(o);
  }
  return out;
}

bool GestureRecognizer::peerActiveBlocking() {
  for (const auto& t : touches_)
    for (const auto& w : t->gestureRecognizers)
      if (auto o = w.lock(); o && o.get() != this && succeeded(o->state_) &&
                             o->state_ != State::ended && !canRecognizeSimultaneously(*o))
        return true;
  return false;
}

// Only the step from possible to began or ended is contested. A single tap that requires a double
// tap to fail has its ended held back while the double tap is tracking; it is applied if that
// fails and becomes failed if that succeeds.
void GestureRecognizer::setState(State s) {
  const bool starting = (s == State::began || s == State::ended) && state_ == State::possible;
  if (!starting) {
    if (pending_) {
      // The gesture never began for its actions, so even cancelled becomes failed: applying
      // cancelled would call them.
      if (s == State::failed || s == State::cancelled) {
        pending_.reset();
        applyState(State::failed);
      } else {
        pending_ = s;  // still held back: keep the latest
      }
      return;
    }
    applyState(s);
    return;
  }
  if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
    applyState(State::failed);
    return;
  }
  bool waiting = false;
  for (const auto& r : requirements()) {
    if (succeeded(r->state_)) {
      applyState(State::failed);
      return;
    }
    if (r->state_ == State::possible && r->tracking_) waiting = true;
  }
  if (waiting) {
    // With pending_ set it is in the list already; this avoids a second entry.
    if (!pending_) pendingRecognizers().push_back(weak_from_this());
    pending_ = s;
    return;
  }
  if (peerActiveBlocking()) {
    applyState(State::failed);
    return;
  }
  pending_.reset();
  if (cancelsTouchesInView_) cancelRequest_ = true;
  // Rivals fail first, so the actions run with the contest settled.
  othersRecognized();
  applyState(s);
}

void GestureRecognizer::othersRecognized() {
  for (const auto& t : touches_)
    for (const auto& w : t->gestureRecognizers)
      if (auto o = w.lock();
          o && o.get() != this && o->state_ == State::possible && !canRecognizeSimultaneously(*o)) {
        // Cleared first, or resolvePending() inside applyState() could still let it through.
        o->pending_.reset();
        o->applyState(State::failed);
      }
}

void GestureRecognizer::applyState(State s) {
  // An action may drop the last owner or alter actions_, hence the strong reference and the copy.
  // The recognizer must be owned by a shared_ptr.
  auto keep = shared_from_this();
  state_ = s;
  if (s != State::possible && s != State::failed) {
    const auto actions = actions_;
    for (const auto& a : actions) a(*this);
  }
  if (s == State::failed || s == State::began || s == State::ended) resolvePending();
  resetIfFinished();
}

void GestureRecognizer::resolvePending() {
  auto& list = pendingRecognizers();
  std::erase_if(list, [](const auto& w) {
    auto g = w.lock();
    return !g || !g->pending_;
  });
  // applyState() below can come back into this method and change the list, so the loop walks a
  // copy and checks pending_ again for each entry.
  const auto snapshot = list;
  for (const auto& w : snapshot) {
    auto g = w.lock();
    if (!g || !g->pending_) continue;
    bool waiting = false, lost = false;
    for (const auto& r : g->requirements()) {
      if (succeeded(r->state_))
        lost = true;
      else if (r->state_ == State::possible && r->tracking_)
        waiting = true;
    }
    // One requirement that succeeded decides it, even while others are still open.
    if (lost) {
      g->pending_.reset();
      g->applyState(State::failed);
    } else if (!waiting) {
      const State s = *g->pending_;
      g->pending_.reset();
      if (g->cancelsTouchesInView_ && !g->touches_.empty()) g->cancelRequest_ = true;
      g->othersRecognized();
      g->applyState(s);
    }
  }
}

}  // namespace ui
