// Gallery-sized store: 10,000 photo rows with their HSL rows in one save, then the first page
// of the gallery (newest 200).
#include <benchmark/benchmark.h>

#include <string>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/MirvokModel.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/UUID.h"

namespace {

constexpr int kRows = 10000;

// Callers declare their TemporaryContainer before calling this, so on scope exit the store is
// released before that home is destroyed. A load error is rethrown, so no caller gets a container
// whose store failed to load.
std::shared_ptr<cd::PersistentContainer> openStore() {
  auto container = cd::PersistentContainer::make("mirvok", mirvok::MirvokModel::shared());
  container->loadPersistentStores([](const fnd::Error* error) {
    if (error) throw fnd::Error(error->localizedDescription());
  });
  return container;
}

void insertGallery(const std::shared_ptr<cd::ManagedObjectContext>& context) {
  for (int i = 0; i < kRows; ++i) {
    auto image = mirvok::KivImage::make(context);
    // Dates rise one second per row, so none tie: the newest 200 are i = 9999 down to 9800.
    image->setCreated_at(fnd::Date(1000.0 + i));
    image->setFolderName(fnd::UUID().uuidString());
    image->setOriginalImageURL("original.jpg");
    image->setThumbnailFileName("thumbnail.jpg");
    image->setProcessedImageURL("");
    auto hsl = mirvok::HSL::make(context);
    image->setHsl(hsl);
  }
  // One save covers 20,000 pending objects, an image and its HSL for each i.
  context->save();
}

void BM_InsertKivImagesWithHSL(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      fnd::TemporaryContainer home;
      auto container = openStore();
      auto context = container->viewContext();
      state.ResumeTiming();
      insertGallery(context);
      // Pausing before the scope closes keeps the teardown of context, container and home out of
      // the measured time.
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  // Items are images: an iteration counts 10,000, although as many HSL objects are inserted too.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertKivImagesWithHSL)->Unit(benchmark::kMillisecond);

void BM_FetchNewest200(benchmark::State& state) {
  fnd::TemporaryContainer home;
  auto container = openStore();
  auto context = container->viewContext();
  insertGallery(context);
  auto request = mirvok::KivImage::fetchRequest();
  request.sortDescriptors = {{"created_at", false}};
  request.fetchLimit = 200;
  for (auto _ : state) {
    context->reset();  // read from the store, not from objects already in memory
    auto page = context->fetch<mirvok::KivImage>(request);
    float sum = 0;
    // Reading through hsl() adds the relationship to the timed work; it relies on insertGallery
    // having given every image an HSL.
    for (const auto& image : page) sum += image->hsl()->hslRedLightness();
    benchmark::DoNotOptimize(sum);
    if (page.size() != 200) state.SkipWithError("short page");
  }
}
BENCHMARK(BM_FetchNewest200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
