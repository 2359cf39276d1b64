#pragma once

#include <memory>

#include "platform/uikit/ScrollView.h"

namespace mirvok {

// A picture area: a touch that lands on the area itself, not on a subview, goes to its scroll
// view.
class ScrollViewContainer : public ui::View {
 public:
  static std::shared_ptr<ScrollViewContainer> make(const cg::Rect& frame);
  std::shared_ptr<ui::ScrollView> scrollView;

  std::shared_ptr<ui::View> hitTest(cg::Point p, const ui::Event* event) override;

 protected:
  using View::View;
};

}  // namespace mirvok
