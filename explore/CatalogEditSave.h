#pragma once

#include <memory>

#include "catalog/CatalogRecords.h"

namespace mirvok {

class EditsHost;

// The longest the save sheet waits for the saved edits' thumbnails.
inline constexpr double kSaveSheetPrewarm = 0.6;

// SAVE on a catalog edit: the save-to-collection sheet for it (its saved copy when there is
// one), once the saved edits' thumbnails are drawn or `kSaveSheetPrewarm` passed.
void saveCatalogEdit(const std::shared_ptr<EditsHost>& host, const CatalogEdit& edit);

// Whether the user holds a saved copy of the catalog edit for the host's media.
bool isCatalogEditSaved(const EditsHost& host, const CatalogEdit& edit);

}  // namespace mirvok
