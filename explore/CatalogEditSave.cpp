/*
 * Turns a catalog edit into a save request for the save sheet and answers whether it is already
 * saved, looking up the installed store on each call unless the caller passes one, so that without
 * a store saving does nothing and no edit counts as saved.
 */
#include "explore/CatalogEditSave.h"

#include "catalog/EditsHost.h"

namespace mirvok {

SaveEditRequest catalogEditSaveRequest(EditsHost& host,
                                       const std::shared_ptr<SavedEditsStoring>& store,
                                       const CatalogEdit& edit) {
  const EditMedia media = host.media();
  SaveEditRequest request;
  request.name = edit.name;
  request.media = media;
  request.catalogID = edit.id;
  request.objectID = store->savedObjectID(edit.id, media);
  std::weak_ptr<SavedEditsStoring> weakStore = store;
  // The closure copies the edit's values now and holds the store weakly, so running it later needs
  // no host and does not keep the store alive; if the store is gone, it returns no object.
  request.create = [weakStore, params = host.preset(edit).params, name = edit.name, id = edit.id,
                    media]() -> std::optional<cd::ManagedObjectID> {
    auto s = weakStore.lock();
    if (!s) return std::nullopt;
    return s->createCatalogPreset(params, name, id, media);
  };
  return request;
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
