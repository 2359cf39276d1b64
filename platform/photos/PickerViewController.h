#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/AssetRecord.h"
#include "platform/photos/ItemProvider.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"

namespace ph {

class PhotoLibrary;

// PHPickerFilter: the kinds of asset the picker offers.
class PickerFilter {
 public:
  static PickerFilter images() { return PickerFilter({MediaType::image}); }
  static PickerFilter videos() { return PickerFilter({MediaType::video}); }
  static PickerFilter any(const std::vector<PickerFilter>& filters);
  bool admits(MediaType type) const { return types_.count(type) != 0; }

 private:
  explicit PickerFilter(std::set<MediaType> types) : types_(std::move(types)) {}
  std::set<MediaType> types_;
};

enum class AssetRepresentationMode { automatic, current, compatible };

// PHPickerConfiguration. With a photo library the results carry their asset identifiers.
struct PickerConfiguration {
  std::shared_ptr<PhotoLibrary> photoLibrary;
  // 0 means no limit.
  int64_t selectionLimit = 1;
  std::optional<PickerFilter> filter;
  // Files are handed over as stored; no mode converts them.
  AssetRepresentationMode preferredAssetRepresentationMode = AssetRepresentationMode::automatic;
};

struct PickerResult {
  std::optional<std::string> assetIdentifier;
  std::shared_ptr<ItemProvider> itemProvider;
};

class PickerViewController;

class PickerViewControllerDelegate {
 public:
  virtual ~PickerViewControllerDelegate() = default;
  // Empty results when the user cancelled. The delegate dismisses the picker.
  virtual void pickerDidFinishPicking(PickerViewController& picker,
                                      const std::vector<PickerResult>& results) = 0;
};

// PHPickerViewController: a grid of the library's assets, newest last, each cell found by its
// asset's local identifier; "pickerAddButton" hands over the selection in the order picked,
// "pickerCancelButton" hands over none. The picker sees the whole library whatever the app's
// authorisation, as the system's picker does.
class PickerViewController : public ui::ViewController {
 public:
  static std::shared_ptr<PickerViewController> make(PickerConfiguration configuration);
  // Waits for the thumbnail being made, if any; those not begun are dropped.
  ~PickerViewController() override;

  const PickerConfiguration& configuration() const { return configuration_; }
  void setDelegate(std::weak_ptr<PickerViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // Identifiers picked so far, in order.
  const std::vector<std::string>& selection() const { return selection_; }

 protected:
  explicit PickerViewController(PickerConfiguration configuration)
      : configuration_(std::move(configuration)) {}
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  void toggle(const std::string& localIdentifier);
  void refreshSelection();
  void finish(bool add);
  void loadThumbnail(const AssetRecord& record, const std::shared_ptr<ui::Button>& cell);
  // Thumbnails are made for the cells near the visible part of the grid, once each.
  void loadVisibleThumbnails();

  PickerConfiguration configuration_;
  std::weak_ptr<PickerViewControllerDelegate> delegate_;
  std::vector<AssetRecord> assets_;
  std::vector<std::string> selection_;
  std::map<std::string, std::shared_ptr<ui::Button>> cells_;
  std::map<std::string, std::shared_ptr<ui::Label>> badges_;
  std::set<std::string> thumbnailsRequested_;
  // Thumbnails are made one at a time, never after the picker is gone.
  std::shared_ptr<fnd::DispatchQueue> thumbnailQueue_ =
      fnd::DispatchQueue::make("com.mirvok.photos.picker.thumbnails", fnd::QoS::userInitiated);
  std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<ui::Button> cancelButton_, addButton_;
  std::shared_ptr<ui::Label> titleLabel_, emptyLabel_;
  std::shared_ptr<ui::ScrollView> grid_;
  bool finished_ = false;
};

}  // namespace ph
