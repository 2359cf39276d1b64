#pragma once

#include <functional>
#include <memory>

#include "catalog/CatalogRecords.h"
#include "catalog/SavedEditsStoring.h"

namespace mirvok {

class EditsHost;

// The save request of a catalog edit: its saved copy when there is one, else a maker that
// stores it from the host's values of the edit.
SaveEditRequest catalogEditSaveRequest(EditsHost& host,
                                       const std::shared_ptr<SavedEditsStoring>& store,
                                       const CatalogEdit& edit);

// SAVE on a catalog edit: the sheet for it through the installed store.
void saveCatalogEdit(const std::shared_ptr<EditsHost>& host, const CatalogEdit& edit);

// Whether the user holds a saved copy of the catalog edit for the host's media.
bool isCatalogEditSaved(const EditsHost& host, const CatalogEdit& edit);
// What announces the saved state's changes; none without a store.
std::shared_ptr<sui::ObservableObject> savedEditsChanges();

}  // namespace mirvok
