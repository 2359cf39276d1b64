// The explore feed over a synthetic catalog of 10,000 active edits in curated rows: the first
// screen (present, lay out, render the visible edits' thumbnails from a photo through the
// editor, draw the frame), then the whole feed and the search strip scrolled end to end with a
// renderer that hands back a stock thumbnail at once, counting the edit cells alive against
// the visible area and one screen either side.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/BenchSupport.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/PhotoEditsHost.h"
#include "catalog/RecentEditsStore.h"
#include "explore/EditsFilterModel.h"
#include "explore/ExploreEditCell.h"
#include "explore/ExploreSession.h"
#include "explore/VideoEditsExploreView.h"
#include "explore/testdata/StockEditsHost.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"

namespace {

using namespace mirvok;

constexpr int kEdits = 10000;
constexpr int kRows = 40;  // 250 edits each

double residentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  return 0;
}

// A host whose thumbnails are one stock picture of the tab's size, handed back at once.
std::shared_ptr<testing::StockEditsHost> makeHost(std::shared_ptr<EditsCatalogStore> catalog,
                                                  RecentEditsStore& recents) {
  auto host = testing::StockEditsHost::make({std::move(catalog), &recents});
  host->stock = ui::Image::make(110, 141, std::vector<uint8_t>(110 * 141 * 4, 140));
  return host;
}

// A host whose thumbnails are rendered as a shared link's are: each catalog edit's values over
// the sample photo, through the editor.
class RenderingEditsHost final : public testing::StockEditsHost {
 public:
  using StockEditsHost::StockEditsHost;
  LightweightPreset preset(const CatalogEdit& edit) override {
    return cachedCatalogPreset(edit, [&] { return photoParamsForCatalogEdit(edit); });
  }
  ThumbnailRenderer thumbnailRenderer() override { return renderer->thumbnailRenderer(); }
  std::shared_ptr<LinkEditsHost> renderer =
      LinkEditsHost::make(EditMedia::photo, bench::samplePhoto(1200, 0));
};

std::shared_ptr<EditsCatalogStore> makeCatalog(const fnd::TemporaryContainer& home) {
  CatalogSnapshot s;
  for (int i = 0; i < kEdits; ++i) {
    CatalogEdit e;
    e.id = "e" + std::to_string(i);
    e.name = "Edit " + std::to_string(i);
    e.editParams = "gra=0.5";
    e.style = {i % 2 ? "film" : "print"};
    e.updatedAt = fnd::Date(100);
    s.edits.push_back(std::move(e));
  }
  for (int r = 0; r < kRows; ++r) {
    CatalogCuration c;
    c.id = "row" + std::to_string(r);
    c.title = "Row " + std::to_string(r);
    c.type = "row";
    c.sortOrder = r;
    for (int i = r * (kEdits / kRows); i < (r + 1) * (kEdits / kRows); ++i)
      c.editIds.push_back("e" + std::to_string(i));
    s.curations.push_back(std::move(c));
  }
  const auto file = home.root() / "catalog.json";
  fnd::writeAtomically(file, s.encode());
  return EditsCatalogStore::make(file, nullptr);
}

struct Feed {
  explicit Feed(bool rendersThumbnails = false) {
    if (rendersThumbnails)
      host = testing::StockEditsHost::make<RenderingEditsHost>({catalog, &recents});
    else
      host = makeHost(catalog, recents);
  }
  fnd::TemporaryContainer home;
  std::shared_ptr<EditsCatalogStore> catalog = makeCatalog(home);
  std::shared_ptr<fnd::UserDefaults> defaults =
      std::make_shared<fnd::UserDefaults>(home.root() / "defaults.json");
  RecentEditsStore recents{defaults};
  std::shared_ptr<testing::StockEditsHost> host;

  std::shared_ptr<sui::HostingController> screen() {
    ExploreStores stores;
    stores.prefetchClip = [](const fnd::URL&) {};
    return sui::HostingController::make(VideoEditsExploreView{
        host, host->tabThumbnailsRef(), EditsFilterModel::make(), ExploreSessionState::make(),
        stores});
  }
  size_t cellsAlive() const {
    size_t n = 0;
    const auto& cache = host->tabThumbnails();
    for (int i = 0; i < kEdits; ++i) n += cache.isOnScreen("catalog:e" + std::to_string(i));
    return n;
  }
  // Whether every cell on screen has its thumbnail.
  bool visibleThumbnailsMade() const {
    const auto& cache = host->tabThumbnails();
    for (int i = 0; i < kEdits; ++i)
      if (const auto key = "catalog:e" + std::to_string(i); cache.isOnScreen(key) && !cache.contains(key))
        return false;
    return true;
  }
};

// The scroll views under `v`, outermost first.
void scrollViews(ui::View& v, std::vector<std::shared_ptr<ui::ScrollView>>& out) {
  if (auto sv = std::dynamic_pointer_cast<ui::ScrollView>(v.shared_from_this())) out.push_back(sv);
  for (const auto& s : v.subviews()) scrollViews(*s, out);
}

void BM_ExploreFirstScreen(benchmark::State& state) {
  ui::Host::loadBundleResources();
  Feed feed(true);
  double growth = 0;
  size_t cells = 0;
  // Once before: the looks, the grain and the render buffers are made once per process.
  {
    ui::Driver driver(feed.screen());
    driver.runUntilIdle();
    fnd::RunLoop::main().runUntil([&] { return feed.visibleThumbnailsMade(); }, 120);
  }
  for (auto _ : state) {
    state.PauseTiming();
    feed.host->tabThumbnails().reset(false);
    const double before = residentBytes();
    state.ResumeTiming();
    ui::Driver driver(feed.screen());
    driver.runUntilIdle();
    const bool made = fnd::RunLoop::main().runUntil([&] { return feed.visibleThumbnailsMade(); }, 120);
    driver.runUntilIdle();
    benchmark::DoNotOptimize(ui::Renderer::render(driver.window(), ui::Screen::main().scale));
    state.PauseTiming();
    growth = std::max(growth, residentBytes() - before);
    cells = feed.cellsAlive();
    if (cells == 0) state.SkipWithError("no cell asked for its thumbnail");
    if (!made) state.SkipWithError("the visible thumbnails were not made");
    state.ResumeTiming();
  }
  state.counters["cells"] = double(cells);
  state.counters["growthMB"] = growth / (1024 * 1024);
  if (growth > 64.0 * 1024 * 1024) state.SkipWithError("the first screen grew by more than 64 MB");
}
BENCHMARK(BM_ExploreFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ExploreScrollEndToEnd(benchmark::State& state) {
  ui::Host::loadBundleResources();
  Feed feed;
  size_t most = 0, bound = 0;
  for (auto _ : state) {
    ui::Driver driver(feed.screen());
    driver.runUntilIdle();
    std::vector<std::shared_ptr<ui::ScrollView>> views;
    scrollViews(driver.window(), views);
    if (views.empty()) {
      state.SkipWithError("no scroll view");
      break;
    }
    auto root = views.front();
    const cg::Size screen = root->bounds().size;
    // Rows in view plus one screen either side, each with its visible cells and one screen of
    // cells either side.
    const size_t rowsInWindow = size_t(3 * screen.height / (44 + 10 + 141 + 40)) + 2;
    const size_t cellsPerRow = size_t(3 * screen.width / (104 + 6)) + 2;
    bound = rowsInWindow * cellsPerRow + cellsPerRow;  // and the search strip's
    for (double y = 0; y <= root->contentSize().height; y += screen.height / 2) {
      root->setContentOffset({0, y});
      driver.runUntilIdle();
      std::vector<std::shared_ptr<ui::ScrollView>> strips;
      scrollViews(*root, strips);
      for (size_t i = 1; i < strips.size(); ++i) {
        const auto& strip = strips[i];
        for (double x = 0; x <= strip->contentSize().width; x += strip->bounds().width()) {
          strip->setContentOffset({x, 0});
          driver.runUntilIdle();
          most = std::max(most, feed.cellsAlive());
        }
      }
      most = std::max(most, feed.cellsAlive());
    }
    // The search strip: every edit's name holds "edit". The field sits at the top of the feed.
    root->setContentOffset({0, 0});
    driver.runUntilIdle();
    driver.tap("explore.searchTrigger");
    driver.runUntilIdle();
    driver.type("edit");
    driver.runUntilIdle();
    std::vector<std::shared_ptr<ui::ScrollView>> found;
    if (auto results = driver.find("explore.search.edits")) scrollViews(*results, found);
    if (found.empty()) {
      state.SkipWithError("no search strip");
      break;
    }
    const auto strip = found.front();
    for (double x = 0; x <= strip->contentSize().width; x += strip->bounds().width()) {
      strip->setContentOffset({x, 0});
      driver.runUntilIdle();
      most = std::max(most, feed.cellsAlive());
    }
  }
  const auto& cache = feed.host->tabThumbnails();
  const size_t kept = cache.thumbnails().size();
  state.counters["mostCellsAlive"] = double(most);
  state.counters["bound"] = double(bound);
  state.counters["thumbnailsKept"] = double(kept);
  if (most > bound) state.SkipWithError("more cells alive than the visible area and a screen each side");
  if (kept > ExploreEditCell::thumbnailBudget(cache) + most)
    state.SkipWithError("off-screen thumbnails kept past the budget");
}
BENCHMARK(BM_ExploreScrollEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
