#pragma once

// A catalog for host tests: a store loaded from a snapshot written in a temporary container.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/EditsCatalogStore.h"
#include "catalog/RecentEditsStore.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok::testing {

inline CatalogEdit catalogEdit(const std::string& id, EditMedia media = EditMedia::photo,
                               const std::string& params = "gra=0.5") {
  CatalogEdit e;
  e.id = id;
  e.name = "Edit " + id;
  e.media = media;
  e.editParams = params;
  e.updatedAt = fnd::Date(100);
  return e;
}

inline CatalogCuration tabCuration(const std::string& id, std::vector<std::string> editIds,
                                   EditMedia media = EditMedia::photo, int64_t sortOrder = 0,
                                   std::string type = "tab") {
  CatalogCuration c;
  c.id = id;
  c.title = id;
  c.media = media;
  c.type = std::move(type);
  c.editIds = std::move(editIds);
  c.sortOrder = sortOrder;
  return c;
}

// Writes a catalog snapshot of `edits` and `curations` to `file`, as a sync leaves it on disk.
inline void writeSnapshot(const std::filesystem::path& file, std::vector<CatalogEdit> edits,
                          std::vector<CatalogCuration> curations) {
  CatalogSnapshot s;
  s.edits = std::move(edits);
  s.curations = std::move(curations);
  fnd::writeAtomically(file, s.encode());
}

struct CatalogFixture {
  fnd::TemporaryContainer container;
  std::shared_ptr<fnd::UserDefaults> defaults =
      std::make_shared<fnd::UserDefaults>(container.root() / "defaults.json");
  RecentEditsStore recents{defaults};
  std::shared_ptr<EditsCatalogStore> catalog =
      EditsCatalogStore::make(container.root() / "c.json", nullptr);

  // Replaces the catalog, as a new snapshot would.
  void load(std::vector<CatalogEdit> edits, std::vector<CatalogCuration> curations) {
    writeSnapshot(container.root() / "c.json", std::move(edits), std::move(curations));
    catalog = EditsCatalogStore::make(container.root() / "c.json", nullptr);
  }
};

}  // namespace mirvok::testing
