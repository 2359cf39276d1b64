#pragma once

#include <memory>
#include <vector>

#include "catalog/RecentEditsStore.h"
#include "explore/EditsTabModel.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

// The EDITS tab's content rows. Each is a horizontal strip inset 8 points with a "rowStart"
// anchor it returns to when the chosen chip is tapped again; a cell's tap applies its edit (or
// resets the applied one) and scrolls to it.

// The catalog sections of a tab curation behind vertical headers.
sui::AnyView catalogRowStrip(const std::shared_ptr<EditsTabModel>& model,
                             const std::vector<CatalogTabSection>& sections);
// The recently used edits, newest first; the row scrolls to an edit the host reveals.
sui::AnyView recentRow(const std::shared_ptr<EditsTabModel>& model,
                       const std::vector<RecentEditsStore::Item>& items);
// ALL SAVED, the collections and MANAGE COLLECTIONS.
sui::AnyView collectionsStrip(const std::shared_ptr<EditsTabModel>& model,
                              const std::vector<SavedEditsStoring::Folder>& folders);
// An open collection: the back cell, then its saved edits.
sui::AnyView collectionRow(const std::shared_ptr<EditsTabModel>& model,
                           const EditsTabCollection& collection,
                           const std::vector<LightweightPreset>& presets);

}  // namespace mirvok
