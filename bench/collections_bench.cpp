// The saved-edits screens over 1,000 saved photo edits in 20 collections of an on-disk store,
// from a cold cache: the manage-collections screen's first screen (queries, rows, thumbnails
// asked for) and what the EDITS tab's ALL SAVED row shows (the count, the first four edits and
// their thumbnails, the non-empty collections with their first four).
#include <benchmark/benchmark.h>

#include "Model/EditFolder.h"
#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokModel.h"
#include "Model/PresetParams.h"
#include "Model/StoreEnvironment.h"
#include "catalog/EditsThumbnailCache.h"
#include "collections/ManageCollectionsView.h"
#include "collections/SavedEditsStore.h"
#include "collections/testdata/TestEditsHost.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"

namespace {

constexpr int kEdits = 1000;
constexpr int kCollections = 20;

std::shared_ptr<cd::PersistentContainer> makeStore() {
  auto container = cd::PersistentContainer::make("mirvok", mirvok::MirvokModel::shared());
  container->loadPersistentStores([](const fnd::Error* error) {
    if (error) throw fnd::Error(error->localizedDescription());
  });
  mirvok::StoreEnvironment::install(container);
  auto context = container->viewContext();
  std::vector<std::shared_ptr<mirvok::EditFolder>> folders;
  for (int f = 0; f < kCollections; ++f) {
    auto folder = mirvok::EditFolder::make(context);
    folder->setId(fnd::UUID());
    folder->setName("COLLECTION " + std::to_string(f));
    folder->setSortIndex(f);
    folder->setCreatedAt(fnd::Date(1000.0 + f));
    folder->setUpdatedAt(fnd::Date(1000.0 + f));
    folders.push_back(folder);
  }
  for (int i = 0; i < kEdits; ++i) {
    mirvok::PresetParams params;
    params.grainAmount = float(i % 10) / 10;
    const auto id = mirvok::KivPresetCore::savePreset(params, "EDIT " + std::to_string(i), "own");
    if (!id) throw fnd::Error("could not save an edit");
    folders[size_t(i % kCollections)]->addObject("photoEdits", context->existingObject(*id));
  }
  context->save();
  return container;
}

struct Fixture {
  fnd::TemporaryContainer home;
  std::shared_ptr<cd::PersistentContainer> container;
  std::shared_ptr<mirvok::test::TestEditsHost> host;
  Fixture() {
    ui::Host::loadBundleResources();
    fnd::UserDefaults::standard()->set("savedEditsFoldersMigrated", true);
    container = makeStore();
    host = mirvok::test::TestEditsHost::make(mirvok::EditMedia::photo, home.root());
  }
  // A cold start: nothing registered in the context, a new store with empty caches.
  std::shared_ptr<mirvok::SavedEditsStore> coldStore() {
    container->viewContext()->reset();
    auto store = mirvok::SavedEditsStore::make();
    mirvok::SavedEditsStore::setShared(store);
    return store;
  }
};

void BM_ManageCollectionsFirstScreen(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto store = f.coldStore();
    auto cache = mirvok::EditsThumbnailCache::make(mirvok::EditsHost::kSavedThumbnailSize);
    auto screen = sui::HostingController::make(
        mirvok::ManageCollectionsView{f.host, [] {}, store, cache});
    ui::Driver driver(screen);
    driver.runUntilIdle();
    if (cache->queuedKeys().size() + cache->urgentKeys().size() + cache->renderingCount() == 0)
      state.SkipWithError("no thumbnails asked for");
  }
}
BENCHMARK(BM_ManageCollectionsFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllSavedRowFirstScreen(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto store = f.coldStore();
    auto cache = mirvok::EditsThumbnailCache::make(mirvok::EditsHost::kSavedThumbnailSize);
    const auto media = mirvok::EditMedia::photo;
    benchmark::DoNotOptimize(store->allSavedCount(media));
    auto shown = store->allSavedPresets(media, 4);
    for (const auto& folder : store->nonEmptyFolders(media)) {
      auto first = store->presets(*folder, media, 4);
      shown.insert(shown.end(), first.begin(), first.end());
    }
    cache->requestUrgentBatch(shown, f.host);
    if (shown.size() != 4 + 4 * kCollections) state.SkipWithError("row incomplete");
  }
}
BENCHMARK(BM_AllSavedRowFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
