// The whole app, headless, as a person's session uses it, each case in a process of its own
// started for it (memory figures are the process's): a photo imported from the person's
// pictures, the gallery's QUICK EDITS left to render every thumbnail, the photo editor opened
// (time to its first preview), its EDITS tab and look strip left to render every thumbnail, a
// look with grain, texture and blur applied, and the picture saved and exported.
// - Fresh48MP: that walk on a 48 MP photo in a fresh process (target: peak ≤ 2.0 GB).
// - LongSession: the walk on 8, 12, 48 and 100 MP photos one after another, then a 4K clip
//   edited with a look and exported (targets: peak ≤ 2.5 GB, idle ≤ 800 MB).
// The photos (JPEGs written by our encoder) and the clip are made by the benchmark process
// before the case's process starts. Each case prints its peak resident memory (peakMiB), the
// resident memory 10 s after its last export (idleMiB), and per step <media>.<step>S with the
// peak at that step's end, <media>.<step>PeakMiB. During the save and export the loop turns as
// the window's host turns it, a frame drawn at each turn, and <media>.saveLongestFrameGapMs is
// the longest time between two frames (target: ≤ 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/SceneDelegate.h"
#include "app/startup/AppStartup.h"
#include "bench/BenchSupport.h"
#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "editor/video/VideoEditHostVC.h"
#include "home/HomeVC.h"
#include "platform/av/TestClips.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Renderer.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/RenderGate.h"
#include "render/photo/TextureManager.h"
#include "tools/seed-catalog/CatalogSeed.h"
#include "video/VideoFilterThumbnailCache.h"

namespace {

using namespace mirvok;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Figures = std::map<std::string, double>;

double statusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(key) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size()));
  return 0;
}
double peakMiB() { return statusKiB("VmHWM") / 1024; }
double residentMiB() { return statusKiB("VmRSS") / 1024; }

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The sample photo enlarged to w × h, written as a baseline JPEG at quality 0.9.
bool writePhoto(const fs::path& file, size_t w, size_t h) {
  const auto src = cg::ImageSource::createWithURL(bench::realPhotoPaths().front());
  const auto original = src ? src->createImage(0) : nullptr;
  if (!original) return false;
  const auto scaled = cg::resampledImage(*original, w, h);
  auto destination = cg::ImageDestination::createWithURL(file.string(), "public.jpeg", 1);
  if (!destination || !scaled) return false;
  destination->addImage(scaled, {{cg::kImageDestinationLossyCompressionQuality, 0.9}});
  return destination->finalize();
}

struct Photo {
  const char* name;  // the figures' prefix and the file's stem
  size_t width, height;
};
constexpr Photo k8MP{"8MP", 3264, 2448}, k12MP{"12MP", 4000, 3000}, k48MP{"48MP", 8000, 6000},
    k100MP{"100MP", 11548, 8661};
constexpr const char* kClip = "4K";

// One launch of the app in a container of its own, reading its pictures from `pictures`.
class Session {
 public:
  explicit Session(const fs::path& pictures) : pictures_(pictures) {}

  bool launch() {
    setenv("MIRVOK_PHOTOS", (home_.root() / "PhotoLibrary").c_str(), 1);
    fnd::UserDefaults::standard()->set("photosImportFolder", pictures_.string());
    // The person answered the rate-us sheet earlier: the second export offers it no more.
    fnd::UserDefaults::standard()->set("rateus", true);
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                       ph::AuthorizationStatus::authorized);
    seed::SeedRequest request;
    request.makesMedia = false;
    if (!seed::seedConfiguredDatabase(fnd::Bundle::main(), request)) return fail("no catalog");
    driver_ = std::make_unique<ui::Driver>(nullptr);
    ui::Application::shared().reset();
    installAppParts();
    const auto window = std::static_pointer_cast<ui::Window>(driver_->window().shared_from_this());
    ui::Application::shared().launch(AppDelegate::make(), std::make_shared<SceneDelegate>(),
                                     window, {});
    driver_->runUntilIdle();
    home_vc_ = std::dynamic_pointer_cast<HomeVC>(driver_->window().rootViewController());
    return home_vc_ ? true : fail("no gallery");
  }

  // The photo walk on `<name>.jpg`; false when a step did not come to its end.
  bool photo(const Photo& p) {
    const std::string at = std::string(p.name) + ".";
    auto t = Clock::now();
    if (!import(std::string(p.name) + ".jpg")) return false;
    note(at + "import", t);

    // The gallery's quick edits on the new photo, first in the grid.
    t = Clock::now();
    if (!home_vc_->isSelected(0)) driver_->tap("gridCell.0");
    home_vc_->openQuickEditsForSelection();
    if (!waitFor([&] { return home_vc_->presentedViewController() != nullptr; }))
      return fail("no quick edits");
    if (!waitForRendersToSettle(true)) return fail("quick edits kept rendering");
    note(at + "quickEdits", t);
    home_vc_->dismiss(false);
    driver_->runUntilIdle();

    // The editor, to its first preview.
    t = Clock::now();
    driver_->doubleTap("gridCell.0");
    std::shared_ptr<EditVC> editor;
    if (!waitFor([&] {
          editor = std::dynamic_pointer_cast<EditVC>(driver_->topViewController());
          return editor && editor->previewImageView.lock()->image() &&
                 driver_->find("editorDoneButton");
        }))
      return fail("the editor did not show its preview");
    note(at + "firstPreview", t);

    // The EDITS tab (the editor opens on it) and the look strip, every thumbnail.
    t = Clock::now();
    tapMenu(*editor, EditVC::kivs);
    const auto host = editor->photoEditsHost ? editor->photoEditsHost->editsHost() : nullptr;
    if (!host) return fail("no EDITS tab");
    if (!waitFor([&] { return host->tabThumbnails().isIdle(); }) || !waitForRendersToSettle(false))
      return fail("the EDITS tab kept rendering");
    note(at + "editsTab", t);
    t = Clock::now();
    tapMenu(*editor, EditVC::filtersMenu);
    if (!waitForRendersToSettle(false)) return fail("the look strip kept rendering");
    note(at + "lookStrip", t);

    // A look with grain, a texture and blur.
    t = Clock::now();
    driver_->tap("look.1.1");
    auto& adjustments = *editor->kivEditor->adjustments;
    adjustments.grainAmount = 0.6f;
    adjustments.grainSize = 3;
    adjustments.textureDustID = 1;
    adjustments.filmBlur = 0.5f;
    editor->renderPreview(std::nullopt, false);
    if (!waitForRendersToSettle(true)) return fail("the edited preview kept rendering");
    note(at + "edit", t);

    // Done, then the export sheet's call to action: saved and exported.
    const int64_t exports = fnd::UserDefaults::standard()->integer("exportCounter");
    t = Clock::now();
    driver_->tap("editorDoneButton");
    driver_->advance(1);
    driver_->tap("saveCTA");
    const auto longestGap = drawFramesUntil([&] { return !home_vc_->presentedViewController(); });
    if (!longestGap) return fail("the export did not end");
    note(at + "save", t);
    figures[at + "saveLongestFrameGapMs"] = *longestGap * 1000;
    std::fprintf(stderr, "%ssave: longest time between frames %.0f ms\n", at.c_str(),
                 *longestGap * 1000);
    if (fnd::UserDefaults::standard()->integer("exportCounter") != exports + 1)
      return fail("nothing exported");
    return true;
  }

  // The clip `4K.mov` imported, opened with EDIT VIDEO, given a look and exported.
  bool clip() {
    const std::string at = std::string(kClip) + ".";
    auto t = Clock::now();
    if (!import(std::string(kClip) + ".mov")) return false;
    note(at + "import", t);
    t = Clock::now();
    driver_->doubleTap("gridCell.0");
    // Held only for this walk: once closed, the editor goes as it goes in a person's session.
    std::shared_ptr<VideoEditHostVC> editor;
    if (!waitFor([&] {
          editor = std::dynamic_pointer_cast<VideoEditHostVC>(driver_->topViewController());
          return editor && driver_->find("videoEdit.screen") && editor->screen().player();
        }))
      return fail("the video editor did not open");
    video_thumbnails_ = editor->thumbnailCache().shared_from_this();
    note(at + "firstPreview", t);
    driver_->tap("videoEdit.tab.FILTERS");
    if (!waitFor([&] { return driver_->find("videoEdit.look.f-1-0") != nullptr; }))
      return fail("no looks");
    driver_->tap("videoEdit.look.f-1-0");
    driver_->advance(1);
    const auto& library = ph::PhotoLibrary::shared()->state();
    const size_t before = library.allAssets().size();
    t = Clock::now();
    driver_->tap("videoEdit.save");
    if (!waitFor([&] { return driver_->find("videoSave.primary") != nullptr; }))
      return fail("no save sheet");
    driver_->tap("videoSave.primary");
    if (!waitFor([&] { return library.allAssets().size() == before + 1; }))
      return fail("the clip was not exported");
    note(at + "save", t);
    return waitFor([&] { return driver_->topViewController() == home_vc_; })
               ? true
               : fail("the video editor did not close");
  }

  // The loop left turning for ten seconds of real time after the last export; what is resident
  // then.
  void idle() {
    const auto from = Clock::now();
    waitFor([&] { return since(from) >= 10; });
    figures["idleMiB"] = residentMiB();
    figures["peakMiB"] = peakMiB();
  }

  void quit() {
    if (const auto thumbnails = video_thumbnails_.lock()) {
      thumbnails->cancelled = true;
      thumbnails->waitForWork();
    }
    if (driver_) finishAppWork();
    driver_.reset();
    home_vc_.reset();
    HomeVC::waitForBackgroundWork();
    EditsThumbnailCache::waitForRendersInFlight();
    TextureManager::shared().waitForPreloads();
    ui::Application::shared().reset();
    ph::PhotoLibrary::resetSharedForTesting();
  }

  Figures figures;
  std::string failure;

 private:
  bool fail(const std::string& why) {
    failure = why;
    return false;
  }

  void note(const std::string& step, Clock::time_point t) {
    figures[step + "S"] = since(t);
    figures[step + "PeakMiB"] = peakMiB();
    std::fprintf(stderr, "%s %.2f s, peak %.0f MiB\n", step.c_str(), figures[step + "S"],
                 figures[step + "PeakMiB"]);
  }

  // ADD PHOTOS/VIDEOS with only `file` of the pictures chosen; it is then first in the grid.
  bool import(const std::string& file) {
    const size_t items = home_vc_->gridItems.size();
    home_vc_->clearSelection();  // the call to action adds photos while nothing is selected
    driver_->runUntilIdle();
    driver_->tap("home.cta");
    if (!waitFor([&] { return driver_->find("pickerAddButton") != nullptr; }))
      return fail("no picker");
    const auto& library = ph::PhotoLibrary::shared()->state();
    bool chosen = false;
    for (const auto& record : library.allAssets())
      if (const auto path = library.fileOf(record); path && path->filename() == file) {
        driver_->tap(record.localIdentifier);
        chosen = true;
      }
    if (!chosen) return fail(file + " is not offered");
    driver_->tap("pickerAddButton");
    if (!waitFor([&] { return !home_vc_->isImporting && !home_vc_->presentedViewController(); }))
      return fail("import did not end");
    driver_->runUntilIdle();
    return home_vc_->gridItems.size() == items + 1 ? true : fail(file + " was not imported");
  }

  void tapMenu(EditVC& editor, int64_t row) {
    auto& menu = *editor.menuCollectionView.lock();
    menu.scrollToItem({0, row}, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
    driver_->runUntilIdle();
    driver_->tap("menu." + std::to_string(row));
    driver_->runUntilIdle();
  }

  // Runs the loop with the clock moving until `done` holds; false after ten minutes.
  bool waitFor(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return done();
        },
        600);
  }

  // Turns the loop as the window's host does, the clock following real time and a frame drawn
  // after each turn, until `done` holds; the longest time between two frames, in seconds, or
  // none after ten minutes.
  std::optional<double> drawFramesUntil(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::minutes(10);
    auto last = Clock::now();
    double longest = 0;
    while (!done()) {
      if (Clock::now() > end) return std::nullopt;
      fnd::RunLoop::main().runOnce(0.008);
      driver_->advance(since(last));
      benchmark::DoNotOptimize(ui::Renderer::render(driver_->window(), 1));
      longest = std::max(longest, since(last));
      last = Clock::now();
    }
    return longest;
  }

  // Every render the screens asked for has run: no photo render holds or waits for the gate
  // while the loop turns for a second of real time (after one began, with `afterOne`).
  bool waitForRendersToSettle(bool afterOne) {
    auto quietSince = Clock::now();
    bool began = !afterOne;
    return waitFor([&] {
      const auto& gate = RenderGate::shared();
      if (gate.running() > 0 || gate.waiting() > 0) {
        began = true;
        quietSince = Clock::now();
      }
      return began && since(quietSince) >= 1.0;
    });
  }

  fs::path pictures_;
  fnd::TemporaryContainer home_;
  std::unique_ptr<ui::Driver> driver_;
  std::shared_ptr<HomeVC> home_vc_;
  std::weak_ptr<VideoFilterThumbnailCache> video_thumbnails_;
};

// The case's process: the walks of `walk` ("fresh" or "session") on the media in `pictures`,
// its figures written to `out` as "<name> <value>" lines, or "failed <why>".
int runCase(const std::string& walk, const fs::path& pictures, const fs::path& out) {
  Session session(pictures);
  bool done = session.launch();
  if (walk == "fresh") {
    done = done && session.photo(k48MP);
  } else {
    for (const Photo& p : {k8MP, k12MP, k48MP, k100MP}) done = done && session.photo(p);
    done = done && session.clip();
  }
  if (done) session.idle();
  session.quit();
  std::ofstream figures(out);
  if (!done) {
    figures << "failed " << session.failure << "\n";
    return 1;
  }
  for (const auto& [name, value] : session.figures) figures << name << " " << value << "\n";
  return 0;
}

std::string programPath() { return fs::read_symlink("/proc/self/exe").string(); }

// Makes the media the case needs, starts its process and reports its figures.
void runInOwnProcess(benchmark::State& state, const std::string& walk,
                     const std::vector<Photo>& photos, bool withClip) {
  fnd::TemporaryContainer media;
  const fs::path pictures = media.root() / "Pictures";
  fs::create_directories(pictures);
  for (const Photo& p : photos)
    if (!writePhoto(pictures / (std::string(p.name) + ".jpg"), p.width, p.height))
      return state.SkipWithError("no photo written");
  if (withClip &&
      !av::test::lavfiClip((pictures / (std::string(kClip) + ".mov")).string(), 5, "3840x2160"))
    return state.SkipWithError("no clip written");
  const fs::path out = media.root() / "figures.txt";
  const std::string command = "'" + programPath() + "' --case " + walk + " '" + pictures.string() +
                              "' '" + out.string() + "'";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    std::string name;
    double value = 0;
    if (status != 0) {
      std::getline(in, name);
      return state.SkipWithError(("the case failed: " + name).c_str());
    }
    while (in >> name >> value) state.counters[name] = value;
  }
}

void BM_Fresh48MP(benchmark::State& state) { runInOwnProcess(state, "fresh", {k48MP}, false); }
BENCHMARK(BM_Fresh48MP)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_LongSession(benchmark::State& state) {
  runInOwnProcess(state, "session", {k8MP, k12MP, k48MP, k100MP}, true);
}
BENCHMARK(BM_LongSession)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  bench::pinToCores();
  if (argc == 5 && std::string(argv[1]) == "--case") return runCase(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
