/*
 * Ties a database listener to a screen's visibility and lays out the content below the close
 * button. Appearing calls listen(), which keeps what the subclass's startListening() returns;
 * disappearing removes it, so the next appearance starts afresh.
 */
#include "backoffice/BackOfficeListVC.h"

#include "backoffice/BackOfficeScreens.h"
#include "platform/uikit/Button.h"

namespace mirvok {
namespace {

constexpr double kTopInset = 60;  // the close button's row

}  // namespace

std::shared_ptr<ui::Button> BackOfficeListVC::addContent(
    std::vector<std::shared_ptr<ui::View>> content, const std::string& prefix) {
  for (const auto& v : content) {
    view()->addSubview(v);
    content_.push_back(v);
  }
  return addBackOfficeCloseButton(*this, prefix + ".close");
}

// Does nothing while a listener is held; after a null result, the next call tries again.
void BackOfficeListVC::listen() {
  if (!listener_) listener_ = startListening();
}

void BackOfficeListVC::viewWillAppear(bool) { listen(); }

void BackOfficeListVC::viewDidDisappear(bool) {
  if (listener_) listener_->remove();
  listener_.reset();
}

void BackOfficeListVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  // The height is clamped at zero for views shorter than the inset. All content views get this
  // same frame, so they overlap.
  const cg::Rect frame(0, kTopInset, b.width(), std::max(0.0, b.height() - kTopInset));
  for (const auto& weak : content_)
    if (const auto v = weak.lock()) v->setFrame(frame);
}

}  // namespace mirvok
