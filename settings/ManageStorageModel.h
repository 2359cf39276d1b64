#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "settings/StorageItem.h"

namespace mirvok {

// The storage screen's model: every photo and video document with its measured size, in the
// chosen order, and deleting one with its files.
class ManageStorageModel : public sui::ObservableObject,
                           public std::enable_shared_from_this<ManageStorageModel> {
 public:
  enum class Sort { largest, newest, oldest };
  static constexpr Sort kSorts[] = {Sort::largest, Sort::newest, Sort::oldest};
  static std::string title(Sort sort);

  static std::shared_ptr<ManageStorageModel> make();

  sui::Published<std::vector<StorageItem>> items{this, {}};
  sui::Published<bool> isLoaded{this, false};
  sui::Published<bool> isMeasured{this, false};
  sui::Published<int64_t> totalBytes{this, 0};
  sui::Published<Sort> sort{this, Sort::largest};

  int64_t photoCount() const;
  int64_t videoCount() const;

  // Fetches the documents and starts measuring them in the background.
  void load();
  void setSort(Sort order);
  // Takes the row out at once and deletes the document in the background; a delete that fails
  // puts the row and its size back.
  void deleteItem(const StorageItem& item);

  // True while measuring or deleting started by any model runs off the main thread (a delete
  // waits on the main queue for the store).
  static bool hasBackgroundWork();

 protected:
  ManageStorageModel() = default;

 private:
  void applySizes(const std::vector<std::pair<cd::ManagedObjectID, int64_t>>& sizes);
  void deleteFinished(const StorageItem& item, bool deleted);
};

// Stable: equal keys keep their order. Largest: size (unmeasured as 0), then newest; a missing
// date counts as the distant past.
void orderStorageItems(std::vector<StorageItem>& items, ManageStorageModel::Sort sort);
// The sum of the measured sizes.
int64_t storageTotal(const std::vector<StorageItem>& items);

// Refreshes the home gallery after its documents changed, when the home screen is alive.
void refreshHomeGallery();

}  // namespace mirvok
