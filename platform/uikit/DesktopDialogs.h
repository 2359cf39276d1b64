#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/ViewController.h"

namespace ui {

class Button;
class FileChooserPortal;
class FileChooserView;
class Label;

// The activities the share sheet offers.
namespace activityType {
inline const std::string copyToPasteboard = "com.apple.UIKit.activity.CopyToPasteboard";
inline const std::string mail = "com.apple.UIKit.activity.Mail";
inline const std::string openInBrowser = "com.mirvok.activity.OpenInBrowser";
}  // namespace activityType

// UIActivityViewController: the share sheet. It shows its items (texts, and links in the link
// colour) with COPY ("activity.copy": the items, one a line, onto the general pasteboard, said on
// the sheet, then reported), SEND BY MAIL ("activity.mail": a mailto: URL through the
// application's opener) and, when an item is a web link, OPEN IN BROWSER ("activity.open"); an
// activity in excludedActivityTypes is not offered. Closing it ("activity.close", Escape, a tap
// beside it) reports none and false. The completion runs once, after the sheet is gone.
// "activity.status" says when the items are already on the pasteboard, that they were copied,
// or that nothing opened them.
class ActivityViewController : public ViewController {
 public:
  static std::shared_ptr<ActivityViewController> make(std::vector<std::string> activityItems);
  const std::vector<std::string>& activityItems() const { return items_; }
  std::vector<std::string> excludedActivityTypes;
  // (activity type or none, completed)
  std::function<void(std::optional<std::string>, bool)> completionWithItemsHandler;
  // Dismisses and reports: an activity type when shared, none and false when cancelled.
  void finish(std::optional<std::string> activityType, bool completed);

  // What COPY puts on the pasteboard: the items, one a line.
  std::string sharedText() const;
  // The first http(s) item.
  std::optional<std::string> link() const;
  // What SEND BY MAIL opens: the first item that is no link as the subject, every item, one a
  // line, as the body.
  std::string mailURL() const;

  Origin origin() const override { return Origin::system; }

 protected:
  ActivityViewController() = default;
  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void viewDidDisappear(bool animated) override;

 private:
  void copy();
  void open(const std::string& url, const std::string& activity, const std::string& failure);
  void setStatus(const std::string& text);
  bool offers(const std::string& activity) const;

  std::vector<std::string> items_;
  bool reported_ = false;
  std::vector<std::shared_ptr<Label>> itemLabels_;
  std::shared_ptr<Label> title_, status_;
  std::shared_ptr<Button> close_;
  std::vector<std::shared_ptr<Button>> actions_;
};

class DocumentPickerViewController;

class DocumentPickerDelegate {
 public:
  virtual ~DocumentPickerDelegate() = default;
  virtual void didPickDocuments(DocumentPickerViewController&,
                                const std::vector<std::string>& /*paths*/) {}
  virtual void wasCancelled(DocumentPickerViewController&) {}
};

// UIDocumentPickerViewController for opening files of the content types (type identifiers).
// With a portal bus (FileChooserPortal::busAddress) it asks the desktop's own file chooser and
// waits for it ("documentPicker.cancel" gives up); where no portal answers, and without a bus,
// it shows the app's own chooser (FileChooserView), starting in directoryURL (else the home
// folder). Either ends in finish(): the delegate hears the files, or a cancel; so does a
// dismissal by the user (Escape, a tap beside the sheet).
class DocumentPickerViewController : public ViewController {
 public:
  static std::shared_ptr<DocumentPickerViewController> make(std::vector<std::string> contentTypes,
                                                            bool asCopy);
  ~DocumentPickerViewController() override;
  const std::vector<std::string>& contentTypes() const { return types_; }
  bool asCopy() const { return asCopy_; }
  bool allowsMultipleSelection = false;
  std::optional<std::string> directoryURL;
  std::weak_ptr<DocumentPickerDelegate> delegate;
  // Dismisses and reports the files, or a cancel when the list is empty.
  void finish(const std::vector<std::string>& paths);

  // Whether a file is of one of the content types, by its name's extension.
  bool admits(const std::string& path) const;
  // The app's own chooser once it shows, else null.
  std::shared_ptr<FileChooserView> ownChooser() const { return chooser_; }
  // True while the desktop's chooser is being waited for.
  bool waitsForDesktop() const { return portal_ != nullptr; }

  Origin origin() const override { return Origin::system; }

 protected:
  DocumentPickerViewController() = default;
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void viewDidDisappear(bool animated) override;

 private:
  void askDesktop(const std::string& bus);
  void showOwnChooser();

  std::vector<std::string> types_;
  bool asCopy_ = true;
  bool asked_ = false, reported_ = false;
  std::unique_ptr<FileChooserPortal> portal_;
  std::shared_ptr<FileChooserView> chooser_;
  std::shared_ptr<View> waiting_;
};

}  // namespace ui
