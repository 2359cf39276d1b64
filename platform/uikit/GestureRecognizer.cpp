#include "platform/uikit/GestureRecognizer.h"

#include "platform/uikit/View.h"

namespace ui {

std::shared_ptr<View> GestureRecognizer::view() const {
  return view_ ? view_->shared_from_this() : nullptr;
}
void GestureRecognizer::setView(View* v) { view_ = v; }

}  // namespace ui
