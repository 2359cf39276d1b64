#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/docdb/DocumentDatabase.h"
#include "platform/uikit/ViewController.h"

namespace ui {
class Button;
}

namespace mirvok {

// A back-office detail screen: its content under a close button, fed by one database listener
// that lives while the screen shows (removed when it disappears, never added twice).
class BackOfficeListVC : public ui::ViewController {
 protected:
  BackOfficeListVC() = default;
  // The listener to keep while the screen shows; nullptr without a database.
  virtual std::shared_ptr<svc::ListenerRegistration> startListening() = 0;
  // Adds the close button ("<prefix>.close"); `content` views fill the screen below it.
  // Answers the close button.
  std::shared_ptr<ui::Button> addContent(std::vector<std::shared_ptr<ui::View>> content,
                                         const std::string& prefix);
  void listen();

  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  std::vector<std::weak_ptr<ui::View>> content_;
  std::shared_ptr<svc::ListenerRegistration> listener_;
};

}  // namespace mirvok
