#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/StackEdits.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

// What the edit stack sheet asks of the editor that presented it (photo or video).
class StackVCHost {
 public:
  virtual ~StackVCHost() = default;
  virtual std::vector<StackEdits> stackEdits() = 0;
  virtual void removeAllEdits() = 0;
  virtual void removeEdit(int64_t index, const StackEdits& edit) = 0;
  // True asks the sheet to close.
  virtual bool openTool(int64_t index, const StackEdits& edit) = 0;
  virtual bool canSaveAsPreset() const = 0;
  virtual bool canShareEdit() const = 0;
  virtual void saveEditAsPreset(ui::ViewController& from) = 0;
  virtual void shareEdit(ui::ViewController& from) = 0;
};

class StackTVCell : public ui::TableViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit StackTVCell(Key) : ui::TableViewCell(Style::defaultStyle) {}
  static std::shared_ptr<StackTVCell> make();
  static constexpr const char* kReuseIdentifier = "stackCell";

  std::weak_ptr<ZLabelHeader3> toolLabel;
  std::weak_ptr<ZLabelSubHeader> amountLabel;
  std::weak_ptr<ZButtonLink> removeButton;
  std::weak_ptr<ui::ImageView> iconImageView;

 protected:
  void layoutSubviews() override;
};

// The sheet of applied edits: one row per setting with its remove button, remove all, save as
// preset and share. The "Main" storyboard scene "StackVC".
class StackVC : public ui::ViewController,
                public ui::TableViewDataSource,
                public ui::TableViewDelegate {
 public:
  static std::shared_ptr<StackVC> make();
  static void registerScene();
  static constexpr const char* kStoryboard = "Main";
  static constexpr const char* kIdentifier = "StackVC";
  // The sheet closes itself this long after its last row went.
  static constexpr double kCloseDelay = 1.0;

  // Sizes the sheet for `host`'s rows and presents it from `presenter`.
  static void present(const std::shared_ptr<StackVC>& sheet, ui::ViewController& presenter);

  std::weak_ptr<ui::View> mainView;
  std::weak_ptr<ui::TableView> stackTableView;
  std::weak_ptr<ZButtonLink> removeAllButton;
  std::weak_ptr<ZLabelBody> feedbackLabel;
  std::weak_ptr<ZButtonCTA> shareEditBtn;
  std::weak_ptr<ZButtonCTA> saveAsPresetBtn;
  std::weak_ptr<ZButtonLink> closeButton;

  std::weak_ptr<StackVCHost> host;
  std::vector<StackEdits> edits;

  void closeTap();
  void removeAllTap();
  void removeTap(const ui::Control& sender);
  void saveAsPreset();
  void shareEdit();

  int64_t numberOfRows(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForRow(ui::TableView&, const ui::IndexPath&) override;
  void didSelectRow(ui::TableView&, const ui::IndexPath&) override;

 protected:
  StackVC() = default;
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  void showEmptyState(bool empty);
  void dismissLater();
};

}  // namespace mirvok
