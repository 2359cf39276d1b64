#include "explore/CatalogEditSave.h"

#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

namespace mirvok {
namespace {

using OnFinish = std::function<void(const SaveSheetResult&)>;

// Polls until every saved edit has its thumbnail or the wait is over, then opens the sheet.
void presentWhenDrawn(std::weak_ptr<EditsHost> weak, std::weak_ptr<SavedEditsStoring> weakStore,
                      SaveEditRequest request, OnFinish onFinish,
                      std::vector<LightweightPreset> saved, double started) {
  auto host = weak.lock();
  auto store = weakStore.lock();
  if (!host || !store) return;
  auto& cache = host->savedThumbnails();
  if (!cache.allRendered(saved) && fnd::Clock::now() - started < kSaveSheetPrewarm) {
    fnd::DispatchQueue::main()->asyncAfter(
        EditsHost::kPollInterval, [weak, weakStore, request = std::move(request),
                                   onFinish = std::move(onFinish), saved = std::move(saved), started]() mutable {
          presentWhenDrawn(weak, weakStore, std::move(request), std::move(onFinish), std::move(saved),
                           started);
        });
    return;
  }
  cache.flushPending();
  store->presentSaveToCollection(request, host, true, std::move(onFinish));
}

}  // namespace

SaveEditRequest catalogEditSaveRequest(EditsHost& host, const std::shared_ptr<SavedEditsStoring>& store,
                                       const CatalogEdit& edit) {
  const EditMedia media = host.media();
  SaveEditRequest request;
  request.name = edit.name;
  request.media = media;
  request.catalogID = edit.id;
  request.objectID = store->savedObjectID(edit.id, media);
  std::weak_ptr<SavedEditsStoring> weakStore = store;
  request.create = [weakStore, params = host.preset(edit).params, name = edit.name, id = edit.id,
                    media]() -> std::optional<cd::ManagedObjectID> {
    auto s = weakStore.lock();
    if (!s) return std::nullopt;
    return s->createCatalogPreset(params, name, id, media);
  };
  return request;
}

void presentSaveSheetWhenDrawn(const std::shared_ptr<EditsHost>& host,
                               const std::shared_ptr<SavedEditsStoring>& store, SaveEditRequest request,
                               OnFinish onFinish) {
  if (!host || !store) return;
  auto saved = host->savedPresets();
  host->savedThumbnails().requestUrgentBatch(saved, host);
  presentWhenDrawn(host, store, std::move(request), std::move(onFinish), std::move(saved),
                   fnd::Clock::now());
}

void saveCatalogEdit(const std::shared_ptr<EditsHost>& host, const CatalogEdit& edit) {
  auto store = SavedEditsStoring::installed();
  if (!host || !store) return;
  presentSaveSheetWhenDrawn(host, store, catalogEditSaveRequest(*host, store, edit));
}

bool isCatalogEditSaved(const EditsHost& host, const CatalogEdit& edit) {
  auto store = SavedEditsStoring::installed();
  return store && store->isCatalogEditSaved(edit.id, host.media());
}

std::shared_ptr<sui::ObservableObject> savedEditsChanges() {
  auto store = SavedEditsStoring::installed();
  return store ? store->changes() : nullptr;
}

}  // namespace mirvok
