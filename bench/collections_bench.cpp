// The saved-edits screens over 1,000 saved photo edits in 20 collections of an on-disk store,
// from a cold cache: the manage-collections screen's first screen (queries, rows, the frame
// drawn: firstFrameMs, its sections closed), then every thumbnail it primes rendered from a
// photo through the editor and the frame drawn again; and what the EDITS tab's ALL SAVED row
// shows (the count, the first four edits and their thumbnails rendered, the non-empty
// collections with their first four).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "Model/EditFolder.h"
#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokModel.h"
#include "Model/PresetParams.h"
#include "Model/StoreEnvironment.h"
#include "bench/BenchSupport.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/PhotoEditsHost.h"
#include "catalog/RecentEditsStore.h"
#include "collections/ManageCollectionsView.h"
#include "collections/SavedEditsStore.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"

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
  std::shared_ptr<mirvok::EditsCatalogStore> catalog;
  std::shared_ptr<mirvok::RecentEditsStore> recents;
  // Renders each saved edit over the sample photo through the editor, as a shared link's
  // edits are rendered.
  std::shared_ptr<mirvok::LinkEditsHost> host;
  Fixture() {
    ui::Host::loadBundleResources();
    fnd::UserDefaults::standard()->set("savedEditsFoldersMigrated", true);
    container = makeStore();
    fnd::writeAtomically(home.root() / "catalog.json", mirvok::CatalogSnapshot{}.encode());
    catalog = mirvok::EditsCatalogStore::make(home.root() / "catalog.json", nullptr);
    recents = std::make_shared<mirvok::RecentEditsStore>(
        std::make_shared<fnd::UserDefaults>(home.root() / "recents.json"));
    host = mirvok::LinkEditsHost::make(mirvok::EditMedia::photo,
                                       mirvok::bench::samplePhoto(1200, 0),
                                       {catalog, recents.get()});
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
  double firstFrame = 0;
  std::ptrdiff_t made = 0;
  for (auto _ : state) {
    auto store = f.coldStore();
    auto cache = mirvok::EditsThumbnailCache::make(mirvok::EditsHost::kSavedThumbnailSize);
    auto screen = sui::HostingController::make(
        mirvok::ManageCollectionsView{f.host, [] {}, store, cache});
    const auto start = std::chrono::steady_clock::now();
    ui::Driver driver(screen);
    driver.runUntilIdle();
    benchmark::DoNotOptimize(ui::Renderer::render(driver.window(), ui::Screen::main().scale));
    firstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cache->queuedKeys().size() + cache->urgentKeys().size() + cache->renderingCount() == 0)
      state.SkipWithError("no thumbnails asked for");
    // The screen primes every saved edit's thumbnail; the frame is drawn again once all are in.
    if (!fnd::RunLoop::main().runUntil([&] { return cache->isIdle(); }, 120))
      state.SkipWithError("the thumbnails were not made");
    driver.runUntilIdle();
    benchmark::DoNotOptimize(ui::Renderer::render(driver.window(), ui::Screen::main().scale));
    const auto all = store->allSavedPresets(mirvok::EditMedia::photo);
    made = std::count_if(all.begin(), all.end(), [&](const auto& p) {
      return cache->contains(mirvok::EditsThumbnailCache::key(p));
    });
  }
  state.counters["firstFrameMs"] = firstFrame * 1e3;
  state.counters["thumbnails"] = double(made);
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
    if (!fnd::RunLoop::main().runUntil([&] { return cache->allRendered(shown); }, 120))
      state.SkipWithError("the thumbnails were not made");
  }
}
BENCHMARK(BM_AllSavedRowFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
