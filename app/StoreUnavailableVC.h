#pragma once

#include <memory>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

// Shown instead of the home screen when the library's store cannot be opened: it says so and
// offers to keep the store aside and start with an empty library.
class StoreUnavailableVC : public ui::ViewController {
 public:
  static std::shared_ptr<StoreUnavailableVC> make();
  static constexpr const char* kMessage =
      "Your library could not be opened. You can keep it aside and start with an empty library; "
      "the old one is not deleted.";

  void startWithEmptyLibrary();
  const std::shared_ptr<ui::Label>& messageLabel() const { return message_; }

 protected:
  StoreUnavailableVC() = default;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> title_, message_;
  std::shared_ptr<ui::Button> button_;
};

}  // namespace mirvok
