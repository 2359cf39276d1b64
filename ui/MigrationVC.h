#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Model/KivImageCore.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ViewController.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

class KivImage;

// What the migration screen asks of the gallery that presented it.
class MigrationHost {
 public:
  virtual ~MigrationHost() = default;
  // Shows these photos (the newest, at most 200) as the grid's first page.
  virtual void showFirstPage(std::vector<std::shared_ptr<KivImage>> images) = 0;
  virtual void updateEmptyState() = 0;
};

// The full-screen progress screen behind which the gallery's pictures move from their records
// into files: a counter of photos done, then a continue button back to the gallery. The
// "Main" storyboard scene "MigrationVC".
class MigrationVC : public ui::ViewController, public MigrationReporting {
 public:
  static std::shared_ptr<MigrationVC> make();
  // Registers the scene with the storyboard "Main".
  static void registerScene();
  static constexpr const char* kStoryboard = "Main";
  static constexpr const char* kIdentifier = "MigrationVC";
  // The gallery's first page after the migration.
  static constexpr int64_t kFirstPageSize = 200;

  std::weak_ptr<ui::ImageView> doneImageView;
  std::weak_ptr<ZLabelHeader3> descLabel;
  std::weak_ptr<ZLabelSubHeader> counterLabel;
  std::weak_ptr<ZButtonCTA> continueBtn;
  int64_t totalCount = 0;
  // The gallery that presented this screen; set before presentation.
  std::shared_ptr<MigrationHost> homeVC;

  void migrationProgressed(int64_t processed, int64_t total) override;
  void migrationCompleted(int64_t processed, int64_t total, bool finished) override;
  void doneTap();

 protected:
  MigrationVC() = default;
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  void showCount(int64_t processed, int64_t total);
  bool started_ = false;
};

}  // namespace mirvok
