#include "catalog/CatalogInstalls.h"

#include "catalog/EditsCatalogStore.h"
#include "catalog/GalleryQuickEdits.h"
#include "catalog/QuickPresetVC.h"
#include "home/EditsCatalogSyncing.h"

namespace mirvok {
namespace {

// The shared store as the scene sees it; the store is made on first use.
class SharedCatalogSyncing final : public EditsCatalogSyncing {
 public:
  std::optional<fnd::Date> lastSyncAttempt() const override {
    return EditsCatalogStore::shared()->lastSyncAttempt();
  }
  void sync() override { EditsCatalogStore::shared()->sync(); }
};

}  // namespace

void installCatalog() {
  EditsCatalogSyncing::install(std::make_shared<SharedCatalogSyncing>());
  QuickPresetVC::registerScene();
  installGalleryQuickEdits();
}

}  // namespace mirvok
