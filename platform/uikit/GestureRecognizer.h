#pragma once

#include <memory>

namespace ui {

class View;

// UIGestureRecognizer.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  virtual ~GestureRecognizer() = default;
  std::shared_ptr<View> view() const;
  void setView(View* v);

 protected:
  GestureRecognizer() = default;

 private:
  View* view_ = nullptr;
};

}  // namespace ui
