/*
 * Lists the stored photos and videos with their disk sizes and deletes them, keeping slow file
 * work off the main thread. load() publishes the unmeasured rows first, then a background block
 * measures the folders and posts the sizes to the main queue, where applySizes merges them.
 * deleteItem works the same way: the row goes at once and deleteFinished restores it on failure.
 * Published state is changed by the calling thread or in main-queue blocks, so load, setSort and
 * deleteItem belong on the main thread.
 */
#include "settings/ManageStorageModel.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "Model/KivImageCore.h"
#include "home/HomeVC.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/CollectionView.h"
#include "video/MirvokVideoCore.h"

namespace mirvok {
namespace {

// A missing date becomes minus infinity, so such an item comes last under newest and first under
// oldest. Two missing dates compare equal, which keeps the ordering valid for the sort.
double dateKey(const StorageItem& item) {
  return item.date ? item.date->timeIntervalSinceReferenceDate()
                   : -std::numeric_limits<double>::infinity();
}

std::atomic<int> runningWork{0};

// Counts one piece of background work for as long as it lives.
struct WorkToken {
  WorkToken() { ++runningWork; }
  ~WorkToken() { --runningWork; }
};

}  // namespace

bool ManageStorageModel::hasBackgroundWork() { return runningWork.load() > 0; }

std::string ManageStorageModel::title(Sort sort) {
  switch (sort) {
    case Sort::newest:
      return "NEWEST";
    case Sort::oldest:
      return "OLDEST";
    case Sort::largest:
      break;
  }
  return "LARGEST";
}

void orderStorageItems(std::vector<StorageItem>& items, ManageStorageModel::Sort sort) {
  using Sort = ManageStorageModel::Sort;
  std::stable_sort(items.begin(), items.end(), [sort](const StorageItem& a, const StorageItem& b) {
    switch (sort) {
      case Sort::largest: {
        const int64_t sa = a.bytes.value_or(0), sb = b.bytes.value_or(0);
        if (sa != sb) return sa > sb;
        // Equal sizes fall back to the newer date: of two 10-byte items dated 100 and 200, the
        // second comes first.
        return dateKey(a) > dateKey(b);
      }
      case Sort::newest:
        return dateKey(a) > dateKey(b);
      case Sort::oldest:
        return dateKey(a) < dateKey(b);
    }
    return false;
  });
}

int64_t storageTotal(const std::vector<StorageItem>& items) {
  int64_t total = 0;
  for (const auto& item : items) total += item.bytes.value_or(0);
  return total;
}

void refreshHomeGallery() {
  const auto home = HomeVC::current();
  if (!home) return;
  // The selection goes first, as it may still hold a document that was just deleted.
  home->selectedItems.clear();
  home->reloadGallery();
  if (home->gridCollectionView) home->gridCollectionView->reloadData();
  home->updateActionMenu();
  home->updateCallToActionButton();
  home->updateEmptyState();
}

std::shared_ptr<ManageStorageModel> ManageStorageModel::make() {
  return std::shared_ptr<ManageStorageModel>(new ManageStorageModel());
}

int64_t ManageStorageModel::photoCount() const {
  const auto list = items.get();
  return std::count_if(list.begin(), list.end(), [](const auto& i) { return !i.isVideo(); });
}

int64_t ManageStorageModel::videoCount() const {
  const auto list = items.get();
  return std::count_if(list.begin(), list.end(), [](const auto& i) { return i.isVideo(); });
}

void ManageStorageModel::load() {
  std::vector<StorageItem> list;
  for (const auto& image : KivImageCore::fetchAllImages()) list.push_back(StorageItem::photo(image));
  for (const auto& video : MirvokVideoCore::shared()->fetchAll())
    list.push_back(StorageItem::video(video));
  orderStorageItems(list, sort.get());
  // Gathered before the list is moved away below. The background block gets just IDs and paths,
  // not the items.
  std::vector<std::pair<cd::ManagedObjectID, std::optional<std::filesystem::path>>> folders;
  for (const auto& item : list) folders.emplace_back(item.id, item.folderURL);
  items = std::move(list);
  isLoaded = true;

  // A weak reference lets the model go away while measuring runs; the sizes are then dropped.
  std::weak_ptr<ManageStorageModel> weak = shared_from_this();
  auto work = std::make_shared<WorkToken>();
  // The token belongs to this outer block, so the count falls only after the result has been
  // posted. No background work therefore means posted, not yet applied.
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, folders, work] {
    std::vector<std::pair<cd::ManagedObjectID, int64_t>> sizes;
    for (const auto& [id, folder] : folders) sizes.emplace_back(id, folder ? allocatedSize(*folder) : 0);
    fnd::DispatchQueue::main()->async([weak, sizes] {
      if (const auto self = weak.lock()) self->applySizes(sizes);
    });
  });
}

void ManageStorageModel::applySizes(const std::vector<std::pair<cd::ManagedObjectID, int64_t>>& sizes) {
  // Starts from the current rows, not those load() saw, so a row deleted meanwhile does not
  // return. The current sort is read for the same reason.
  auto list = items.get();
  for (auto& item : list)
    for (const auto& [id, size] : sizes)
      if (id == item.id) {
        item.bytes = size;
        break;
      }
  orderStorageItems(list, sort.get());
  totalBytes = storageTotal(list);
  items = std::move(list);
  isMeasured = true;
}

void ManageStorageModel::setSort(Sort order) {
  sort = order;
  auto list = items.get();
  orderStorageItems(list, order);
  items = std::move(list);
}

void ManageStorageModel::deleteItem(const StorageItem& item) {
  auto list = items.get();
  std::erase_if(list, [&](const StorageItem& i) { return i.id == item.id; });
  items = std::move(list);
  // An unmeasured item subtracts 0, and the clamp keeps the total from going negative.
  totalBytes = std::max<int64_t>(0, totalBytes.get() - item.bytes.value_or(0));

  std::weak_ptr<ManageStorageModel> weak = shared_from_this();
  auto work = std::make_shared<WorkToken>();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, item, work] {
    bool deleted = false;
    if (const auto* video = std::get_if<std::shared_ptr<MirvokVideo>>(&item.kind))
      deleted = MirvokVideoCore::shared()->deleteVideo(*video);
    else
      deleted = KivImageCore::deleteImageAndFiles(std::get<std::shared_ptr<KivImage>>(item.kind));
    fnd::DispatchQueue::main()->async([weak, item, deleted] {
      if (const auto self = weak.lock()) self->deleteFinished(item, deleted);
      // Runs even when the model is gone, since the home gallery must drop the document either
      // way.
      if (deleted) refreshHomeGallery();
    });
  });
}

// Success needs nothing more, as the row is already out. On failure the same bytes that deleteItem
// subtracted are added back, and sorting returns the row to its place.
void ManageStorageModel::deleteFinished(const StorageItem& item, bool deleted) {
  if (deleted) return;
  auto list = items.get();
  list.push_back(item);
  orderStorageItems(list, sort.get());
  items = std::move(list);
  totalBytes = totalBytes.get() + item.bytes.value_or(0);
}

}  // namespace mirvok
