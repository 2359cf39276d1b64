#pragma once

#include <memory>
#include <vector>

#include "Model/AspectRatio.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ScrollView.h"

namespace mirvok::QCropper {

// Which of the picker's two box buttons shows as selected.
enum class Box { none, vertical, horizontal };

class AspectRatioPickerDelegate {
 public:
  virtual ~AspectRatioPickerDelegate() = default;
  virtual void didSelectAspectRatio(const AspectRatio& ratio) = 0;
};

// Two box buttons (portrait, landscape) over a scrolling row of ratio buttons. Tapping a ratio
// selects it; tapping the unselected box turns every ratio round. Both tell the delegate. The
// list and the selected box are the cropper screen's to set.
class AspectRatioPicker : public ui::View {
 public:
  static std::shared_ptr<AspectRatioPicker> make(const cg::Rect& frame);

  std::weak_ptr<AspectRatioPickerDelegate> delegate;
  AspectRatio selectedAspectRatio = AspectRatio::freeForm();
  Box selectedBox = Box::none;
  bool rotated = false;
  std::vector<AspectRatio> aspectRatios = {
      AspectRatio::original(),   AspectRatio::freeForm(),   AspectRatio::square(),
      AspectRatio::ratio(9, 16), AspectRatio::ratio(8, 10), AspectRatio::ratio(5, 7),
      AspectRatio::ratio(3, 4),  AspectRatio::ratio(3, 5),  AspectRatio::ratio(2, 3)};

  static constexpr double kBoxButtonShortSide = 21;
  static constexpr double kBoxButtonLongSide = 31;

  const std::shared_ptr<ui::Button>& horizontalButton() const { return horizontal_; }
  const std::shared_ptr<ui::Button>& verticalButton() const { return vertical_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  // The ratio buttons, tagged with their list index.
  std::vector<std::shared_ptr<ui::Button>> ratioButtons() const;

  // Shows `selectedBox` on the box buttons.
  void updateBoxButtons();
  // Rebuilds the row of ratio buttons from `aspectRatios`, none selected.
  void reloadAspectRatioButtons();
  // Selects the button of the first entry equal to `ratio` (the first button when none is) and
  // scrolls it into view.
  void selectButton(const AspectRatio& ratio);
  // Turns the list and the selection round and tells the delegate the turned selection.
  void rotateAspectRatios();

 protected:
  explicit AspectRatioPicker(const cg::Rect& frame);

 private:
  void build();
  void aspectRatioButtonPressed(ui::Button& button);
  void horizontalButtonPressed();
  void verticalButtonPressed();
  void tellDelegate();
  std::shared_ptr<ui::Button> makeBoxButton(double width, double height);

  std::shared_ptr<ui::Button> horizontal_, vertical_;
  std::shared_ptr<ui::ScrollView> scrollView_;
};

}  // namespace mirvok::QCropper
