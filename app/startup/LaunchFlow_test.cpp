// The app's first start and its end on the desktop, as the executable runs them.

#include <gtest/gtest.h>

#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokModel.h"
#include "app/startup/FlowTesting.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/testdata/HostQuit.h"

namespace mirvok::testing {
namespace {

using LaunchFlow = AppFlowTest;

size_t seedLines(const fnd::LogCapture& log) {
  size_t n = 0;
  for (const auto& record : log.records()) n += record.message.starts_with("seeded the catalog");
  return n;
}

// Started on its own, the app seeds its empty catalog database as `make run` did, covers and
// hero clips included, and only the first time.
TEST_F(LaunchFlow, TheFirstStartSeedsTheCatalogOnce) {
  fnd::LogCapture log;
  launch(seedCatalogOnFirstStart);
  const size_t edits = fnd::readJSONFile(seed::defaultCatalogFile())["edits"].size();
  const auto& catalog = EditsCatalogStore::shared();
  ASSERT_TRUE(waitFor([&] { return !catalog->isSyncing() && catalog->edits().size() == edits; }));
  const fs::path media = fnd::Bundle::main().bundlePath() / "catalog";
  for (const auto& [id, edit] : catalog->edits()) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(fs::is_regular_file(media / seed::CatalogSeed::coverName(id)));
  }
  EXPECT_EQ(seedLines(log), 1u);

  quit();
  launch(seedCatalogOnFirstStart);
  EXPECT_EQ(catalog->edits().size(), edits);
  EXPECT_EQ(seedLines(log), 1u);
}

// The started app watches the machine's memory: once memory runs short, the gallery's thumbnails
// are dropped at the next look.
TEST_F(LaunchFlow, TheStartedAppWatchesTheMachinesMemory) {
  ui::MemoryReading reading{1.0};
  setMemoryReadingForTesting([&] { return reading; });
  const std::unique_ptr<void, void (*)(void*)> machineAgain(
      this, [](void*) { setMemoryReadingForTesting({}); });
  launch();
  home_->gridThumbCache.setObject(ui::Image::make(1, 1, {0, 0, 0, 255}), "thumb");
  driver_->advance(ui::MemoryPressureMonitor::kPollInterval);
  EXPECT_TRUE(home_->gridThumbCache.object("thumb"));
  reading.stalledPercent = 60;
  driver_->advance(ui::MemoryPressureMonitor::kPollInterval);
  EXPECT_FALSE(home_->gridThumbCache.object("thumb"));
}

// Through the window host, as a person leaves the app: what they changed is on disk, and the
// store is closed (its journal folded back into the file).
TEST_F(LaunchFlow, ClosingTheWindowOrCtrlQQuitsWithEverythingKept) {
  const double scale = ui::Screen::main().scale;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const fs::path defaults = fnd::Container::preferences() / "com.mirvok.app.json";
  for (const auto how : {ui::test::Quit::closeWindow, ui::test::Quit::controlQ}) {
    SCOPED_TRACE(ui::test::nameOf(how));
    const std::string name = std::string("kept by ") + ui::test::nameOf(how);
    ui::Host::Options options;
    ui::Host::openDisplay(options);
    ui::Application::shared().reset();
    installAppParts();
    auto window = ui::Host::makeWindow();
    launchApp(window);
    const fs::path store = AppDelegate::current()->persistentContainer()->storeURL();
    // A setting, and an edit the store has not written yet.
    fnd::UserDefaults::standard()->set("manageStorage", true);
    fnd::UserDefaults::standard()->set("lastQuit", name);
    KivPreset::make(StoreEnvironment::viewContext())->setPresetName(name);

    ui::test::queueQuit(how);
    {
      ui::test::HostWatchdog watchdog;
      EXPECT_EQ(ui::Host::run(window, options), 0);
      EXPECT_FALSE(watchdog.fired());
    }
    // Ended as the executable ends it.
    finishAppWork();
    window.reset();
    quit();
    EXPECT_FALSE(fs::exists(store.string() + "-wal"));

    const auto written = fnd::readJSONFile(defaults);
    EXPECT_EQ(written["manageStorage"], true);
    EXPECT_EQ(written["lastQuit"], name);
    auto reopened = cd::PersistentContainer::make("mirvok", MirvokModel::shared());
    reopened->loadPersistentStores([](const fnd::Error* e) { ASSERT_EQ(e, nullptr); });
    StoreEnvironment::install(reopened);
    bool found = false;
    for (const auto& preset : KivPresetCore::fetchAllPresets())
      found |= preset->presetName() == name;
    EXPECT_TRUE(found);
    StoreEnvironment::install(nullptr);
  }
  unsetenv("SDL_VIDEODRIVER");
  ui::Screen::main().scale = scale;
}

}  // namespace
}  // namespace mirvok::testing
