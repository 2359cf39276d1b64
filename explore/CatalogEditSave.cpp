#include "explore/CatalogEditSave.h"

#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/SavedEditsStoring.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

namespace mirvok {
namespace {

// Polls until every saved edit has its thumbnail or the wait is over, then opens the sheet.
void presentWhenDrawn(std::weak_ptr<EditsHost> weak, SaveEditRequest request,
                      std::vector<LightweightPreset> saved, double started) {
  auto host = weak.lock();
  auto store = SavedEditsStoring::installed();
  if (!host || !store) return;
  auto& cache = host->savedThumbnails();
  if (!cache.allRendered(saved) && fnd::Clock::now() - started < kSaveSheetPrewarm) {
    fnd::DispatchQueue::main()->asyncAfter(
        EditsHost::kPollInterval,
        [weak, request = std::move(request), saved = std::move(saved), started]() mutable {
          presentWhenDrawn(weak, std::move(request), std::move(saved), started);
        });
    return;
  }
  cache.flushPending();
  store->presentSaveToCollection(request, host, true, {});
}

}  // namespace

void saveCatalogEdit(const std::shared_ptr<EditsHost>& host, const CatalogEdit& edit) {
  auto store = SavedEditsStoring::installed();
  if (!host || !store) return;
  const EditMedia media = host->media();
  const PresetParams params = host->preset(edit).params;
  SaveEditRequest request;
  request.name = edit.name;
  request.media = media;
  request.catalogID = edit.id;
  request.objectID = store->savedObjectID(edit.id, media);
  std::weak_ptr<SavedEditsStoring> weakStore = store;
  request.create = [weakStore, params, name = edit.name, id = edit.id,
                    media]() -> std::optional<cd::ManagedObjectID> {
    auto s = weakStore.lock();
    if (!s) return std::nullopt;
    return s->createCatalogPreset(params, name, id, media);
  };
  auto saved = host->savedPresets();
  host->savedThumbnails().requestUrgentBatch(saved, host);
  presentWhenDrawn(host, std::move(request), std::move(saved), fnd::Clock::now());
}

bool isCatalogEditSaved(const EditsHost& host, const CatalogEdit& edit) {
  auto store = SavedEditsStoring::installed();
  return store && store->isCatalogEditSaved(edit.id, host.media());
}

}  // namespace mirvok
