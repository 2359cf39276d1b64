// The gallery's first screen over a 100,000-photo library: the store's first page, the merge
// with the videos, the masonry layout and the thumbnails of the visible cells, with the peak
// resident memory of the process showing it. The process keeps to eight cores.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokModel.h"
#include "Model/StoreEnvironment.h"
#include "bench/BenchSupport.h"
#include "home/GridCVCell.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Timing.h"

namespace {

constexpr int kPhotos = 100000;

double peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  return 0;
}

std::shared_ptr<cd::PersistentContainer> openLibrary() {
  auto container = cd::PersistentContainer::make("mirvok", mirvok::MirvokModel::shared());
  container->loadPersistentStores([](const fnd::Error* error) {
    if (error) throw fnd::Error(error->localizedDescription());
  });
  mirvok::StoreEnvironment::install(container);
  return container;
}

// The library: every photo a record; the newest 200 with picture files made from the real
// photos in turn (1200 wide at their own shape), as after an import.
void makeLibrary() {
  auto container = openLibrary();
  auto context = container->viewContext();
  std::vector<std::shared_ptr<const ui::Image>> pictures;
  for (const std::string& path : mirvok::bench::realPhotoPaths())
    if (auto picture = mirvok::bench::photoAt(path, 1200, 0)) pictures.push_back(picture);
  if (pictures.empty()) throw fnd::Error("no photo could be read");
  std::optional<mirvok::KivImageCore::PendingImageFiles> files;
  for (int i = 0; i < kPhotos; ++i) {
    if (i >= kPhotos - 200 || !files)
      files = mirvok::KivImageCore::makeImageFiles(*pictures[std::size_t(i) % pictures.size()]);
    auto image = mirvok::KivImage::make(context);
    image->setCreated_at(fnd::Date(1000.0 + i));
    image->setFolderName(files->folderName);
    image->setOriginalImageURL(files->originalImageURL);
    image->setThumbnailFileName(files->thumbnailFileName);
    image->setFilter(std::string("NO FILTER"));
    image->setTextOverlay(std::string());
  }
  context->save();
  mirvok::StoreEnvironment::install(nullptr);
}

// Writes the library from a child process, so the measured process starts as the app does: with
// the store and pictures on disk, and no memory spent on writing them.
bool makeLibraryInChild() {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    try {
      makeLibrary();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether every visible cell shows its thumbnail at `now`: a picture, fully faded in.
bool visibleThumbnailsShown(mirvok::HomeVC& screen, double now) {
  const auto cells = screen.gridCollectionView->visibleCells();
  for (const auto& cell : cells) {
    auto grid = std::dynamic_pointer_cast<mirvok::GridCVCell>(cell);
    auto view = grid ? grid->gridImageView.lock() : nullptr;
    if (!view || !view->image() || view->layer().presentation(now).opacity < 1) return false;
  }
  return !cells.empty();
}

// From an empty screen to a drawn frame showing every visible thumbnail: the thumbnails arrive,
// their 0.2 s fade runs to its end on the screen's clock, and the window is drawn as the host
// draws it.
void BM_FirstScreenOf100000Photos(benchmark::State& state) {
  mirvok::bench::pinToCores();  // before the worker pool starts, so it has as many threads
  fnd::TemporaryContainer home;
  if (!makeLibraryInChild()) {
    state.SkipWithError("the library could not be written");
    return;
  }
  ui::Host::loadBundleResources();
  mirvok::registerHomeScreens();
  fnd::UserDefaults::standard()->set("migrateImagesToDisk", true);
  auto container = openLibrary();
  for (auto _ : state) {
    container->viewContext()->reset();
    auto screen =
        std::static_pointer_cast<mirvok::HomeVC>(ui::Storyboard::instantiate("Main", "HomeVC"));
    ui::Driver driver(screen);
    driver.runUntilIdle();
    const bool arrived = fnd::RunLoop::main().runUntil(
        [&] {
          for (const auto& cell : screen->gridCollectionView->visibleCells()) {
            auto grid = std::dynamic_pointer_cast<mirvok::GridCVCell>(cell);
            if (!grid || !grid->gridImageView.lock()->image()) return false;
          }
          return !screen->gridCollectionView->visibleCells().empty();
        },
        30);
    driver.advance(0.25);
    const auto frame = ui::Renderer::render(driver.window(), ui::Screen::main().scale);
    benchmark::DoNotOptimize(frame);
    if (!arrived || !frame || !visibleThumbnailsShown(*screen, ui::timing::now()) ||
        screen->gridItems.size() != 200)
      state.SkipWithError("first screen incomplete");
    // The background work the screen started (the thumbnail migration among it) ends untimed.
    state.PauseTiming();
    mirvok::HomeVC::waitForBackgroundWork();
    state.ResumeTiming();
  }
  state.counters["peakMB"] = peakResidentBytes() / (1024 * 1024);
  mirvok::StoreEnvironment::install(nullptr);
}
BENCHMARK(BM_FirstScreenOf100000Photos)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
