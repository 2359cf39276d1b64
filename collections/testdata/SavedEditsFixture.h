#pragma once

// Shared by the saved-edits tests: a temporary SQLite store, a manual clock, and helpers that
// save edits and collections the way the rest of the app does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Model/EditFolder.h"
#include "Model/testdata/PresetStoreFixture.h"
#include "collections/SavedEditsStore.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok::test {

inline std::vector<std::string> names(const std::vector<LightweightPreset>& presets) {
  std::vector<std::string> out;
  for (const auto& p : presets) out.push_back(p.name);
  return out;
}

class SavedEditsFixture : public PresetStoreFixture {
 protected:
  void SetUp() override {
    PresetStoreFixture::SetUp();
    // The collections migration is its own test; other tests start migrated.
    fnd::UserDefaults::standard()->set("savedEditsFoldersMigrated", true);
  }
  void TearDown() override {
    SavedEditsStore::setShared(nullptr);
    PresetStoreFixture::TearDown();
  }

  std::shared_ptr<SavedEditsStore> makeStore(SavedEditsStore::Services services = {}) {
    return SavedEditsStore::make(std::move(services));
  }

  // Unsaved; the caller saves the context.
  std::shared_ptr<EditFolder> folderAt(const std::string& name, int64_t sortIndex) {
    auto folder = EditFolder::make(context());
    folder->setId(fnd::UUID());
    folder->setName(name);
    folder->setSortIndex(sortIndex);
    folder->setCreatedAt(fnd::Date::now());
    folder->setUpdatedAt(fnd::Date::now());
    clock_->advance(1);
    return folder;
  }
  std::vector<std::string> photoNames(const EditFolder& folder) {
    std::vector<std::string> out;
    for (const auto& p : folder.photoEdits()) out.push_back(p->presetName().value_or("?"));
    return out;
  }

};

}  // namespace mirvok::test
