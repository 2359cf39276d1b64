#pragma once

#include <memory>

#include "platform/photos/PickerViewController.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/ViewController.h"

namespace demo {

// The demonstration screen, shown by the window until the app provides its own: labels in
// the bundle's fonts, buttons, a picture, controls, a sheet with a custom detent, and the
// photo picker on the user's pictures, and a page of the SwiftUI layer.
class DemoViewController : public ui::ViewController, public ph::PickerViewControllerDelegate {
 public:
  static std::shared_ptr<DemoViewController> make();
  void openSheet(bool animated);
  void openPictures();
  void openSwiftUIPage();
  void pickerDidFinishPicking(ph::PickerViewController& picker,
                              const std::vector<ph::PickerResult>& results) override;

 protected:
  DemoViewController() = default;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> title_, subtitle_;
  std::shared_ptr<ui::ImageView> image_;
  std::shared_ptr<ui::Button> sheetButton_, alertButton_, picturesButton_, swiftUIButton_;
  std::shared_ptr<ui::Slider> slider_;
  std::shared_ptr<ui::Switch> toggle_;
  std::shared_ptr<ui::SegmentedControl> segments_;
};

}  // namespace demo
