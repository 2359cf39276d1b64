#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/ViewController.h"

namespace ui {

// UIActivityViewController: the share sheet. On a desktop it is a dialog the host (or the test
// driver) answers: it is recorded while presented, and finish() reports the choice.
class ActivityViewController : public ViewController {
 public:
  static std::shared_ptr<ActivityViewController> make(std::vector<std::string> activityItems);
  const std::vector<std::string>& activityItems() const { return items_; }
  std::vector<std::string> excludedActivityTypes;
  // (activity type or none, completed)
  std::function<void(std::optional<std::string>, bool)> completionWithItemsHandler;
  // Dismisses and reports: an activity type when shared, none and false when cancelled.
  void finish(std::optional<std::string> activityType, bool completed);

  Origin origin() const override { return Origin::system; }

 protected:
  ActivityViewController() = default;
  void loadView() override;

 private:
  std::vector<std::string> items_;
};

class DocumentPickerViewController;

class DocumentPickerDelegate {
 public:
  virtual ~DocumentPickerDelegate() = default;
  virtual void didPickDocuments(DocumentPickerViewController&,
                                const std::vector<std::string>& /*paths*/) {}
  virtual void wasCancelled(DocumentPickerViewController&) {}
};

// UIDocumentPickerViewController for opening files: answered by the host or the driver.
class DocumentPickerViewController : public ViewController {
 public:
  static std::shared_ptr<DocumentPickerViewController> make(std::vector<std::string> contentTypes,
                                                            bool asCopy);
  const std::vector<std::string>& contentTypes() const { return types_; }
  bool asCopy() const { return asCopy_; }
  bool allowsMultipleSelection = false;
  std::weak_ptr<DocumentPickerDelegate> delegate;
  // Dismisses and reports the files, or a cancel when the list is empty.
  void finish(const std::vector<std::string>& paths);

  Origin origin() const override { return Origin::system; }

 protected:
  DocumentPickerViewController() = default;
  void loadView() override;

 private:
  std::vector<std::string> types_;
  bool asCopy_ = true;
};

}  // namespace ui
