#include "app/startup/AppStartup.h"

#include "app/AppDelegate.h"
#include "app/SceneDelegate.h"
#include "app/startup/LeftoverFiles.h"
#include "app/startup/QuitQuestions.h"
#include "backoffice/BackOfficeScreens.h"
#include "camera/MIRVOKCamVC.h"
#include "catalog/CatalogInstalls.h"
#include "catalog/EditsThumbnailCache.h"
#include "collections/CollectionsInstalls.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "editor/photo/PhotoExportSheets.h"
#include "editor/video/VideoEditorInstalls.h"
#include "explore/EditsTabView.h"
#include "explore/PhotoEditsTabFrame.h"
#include "explore/VideoEditsHost.h"
#include "export/ExportScreens.h"
#include "export/GalleryExportHome.h"
#include "export/SaveVC.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/av/CaptureDevice.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/Logger.h"
#include "platform/graphics/UTType.h"
#include "platform/services/Backend.h"
#include "platform/services/DesktopNotifications.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/FileChooser.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "render/photo/KivEditor.h"
#include "render/photo/RendererWarmUp.h"
#include "render/video/VideoKernelHealth.h"
#include "settings/SettingsScreens.h"
#include "tools/seed-catalog/CatalogSeed.h"
#include "ui/UIKitHelpers.h"
#include "video/VideoHomeServices.h"

namespace mirvok {
namespace {

// The watch on the machine's memory, while the app runs; and where it reads (none: the machine).
std::shared_ptr<ui::MemoryPressureMonitor>& memoryPressure() {
  static std::shared_ptr<ui::MemoryPressureMonitor> monitor;
  return monitor;
}
ui::MemoryPressureMonitor::Source& memoryReading() {
  static ui::MemoryPressureMonitor::Source source;
  return source;
}

// The desktop's notification service, while the app runs with one.
std::unique_ptr<svc::DesktopNotifications>& desktopNotifications() {
  static std::unique_ptr<svc::DesktopNotifications> desktop;
  return desktop;
}

// Delivered notifications show on the desktop, and a click on one raises the window and is
// handled as a tap; the requests an earlier run left pending are taken up.
void installDesktopNotifications() {
  const auto center = svc::UserNotificationCenter::current();
  auto& desktop = desktopNotifications();
  center->setPresenter({});
  desktop.reset();
  if (const auto address = svc::DesktopNotifications::sessionBusAddress()) {
    // The desktop entry and icon that resources/desktop installs.
    const std::string icon =
        std::filesystem::absolute(fnd::Bundle::main().bundlePath() / "AppIcon.png").string();
    desktop = svc::DesktopNotifications::connect(
        *address,
        [](const std::string& identifier) {
          ui::Host::raiseWindow();
          svc::UserNotificationCenter::current()->respond(identifier);
        },
        {"mirvok", icon},
        [](const svc::Notification& refused) {
          svc::UserNotificationCenter::current()->keepRefused(refused);
        });
  } else {
    static const fnd::Logger logger("com.mirvok.app", "notifications");
    logger.notice("no session bus: notifications stay in the app");
  }
  if (desktop) center->setPresenter([raw = desktop.get()](const auto& n) { raw->show(n); });
  center->restorePending();
}

}  // namespace

// The file chooser's rows show a movie's first frame, upright, as well as a picture.
void installFileChooserThumbnails() {
  static const ui::FileChooserView::Thumbnailer pictures = ui::FileChooserView::thumbnailer();
  ui::FileChooserView::thumbnailer() = [](const std::filesystem::path& file,
                                          double maxPixels) -> cg::ImageRef {
    const std::string extension = file.extension().string();
    const auto type = extension.empty() ? std::nullopt
                                        : cg::UTType::withFilenameExtension(extension.substr(1));
    if (!type || !type->conforms(cg::UTType::audiovisualContent())) return pictures(file, maxPixels);
    auto generator = av::AssetImageGenerator::make(av::Asset::make(fnd::URL::fileURL(file)));
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize({maxPixels, maxPixels});
    try {
      return generator->copyCGImage(av::Time::zero());
    } catch (const fnd::Error&) {
      return nullptr;
    }
  };
}

void installAppParts() {
  // Before the first picture: a render's large blocks go back to the system when freed.
  fnd::mapLargeBlocksOnTheirOwn();
  // What a write cut off by an earlier run left; the writes of this process start later, also
  // when the app is started again inside it.
  static const auto launch = std::filesystem::file_time_type::clock::now();
  removeLeftoverFiles(launch, seed::mediaFolder(fnd::Bundle::main()));
  // Every presentation from here on passes through the kit's sheet adjustment.
  installPresentationFix();
  ui::Host::loadBundleResources();
  // Both renderer warm-ups, at launch and after an import, report the video kernels' self-test.
  installKernelHealthReader(VideoKernelHealth::status);
  registerShellScreens();
  registerHomeScreens();
  registerBackOfficeScreens();
  registerExportScreens();
  installPhotoExportSheets();
  installGalleryExportHome();
  registerPhotoEditorScenes();
  installFilterThumbnails();
  registerSettingsScreens();
  MIRVOKCamVC::registerScene();
  // Without a camera the camera shows a moving pattern at 720p.
  av::SyntheticCamera syntheticCamera;
  syntheticCamera.width = 1280;
  syntheticCamera.height = 720;
  av::CaptureDevice::setSyntheticCamera(syntheticCamera);
  installCatalog();
  installCollections();
  installExplore();
  installEditsTab();
  installQuickVideoEdits();
  installVideoHomeServices();
  installVideoEditor();
  installDesktopNotifications();
  installFileChooserThumbnails();
  installQuitQuestions();
}

namespace {

// What the window shows while the first start fills its catalog: the app's background with one
// line saying what it does.
std::shared_ptr<ui::Window> seedingPicture() {
  auto window = ui::Host::makeWindow();
  auto root = ui::ViewController::make();
  const auto view = root->view();
  view->setBackgroundColor(ui::Color::named("ColorBackground").value_or(ui::Color::whiteColor()));
  auto label = ui::Label::make();
  label->setText("Preparing the catalog of edits…");
  label->setFont(ui::Font::systemFont(17, ui::Font::Weight::medium));
  label->setTextColor(ui::Color::named("ColorText").value_or(ui::Color(0, 0, 0, 1)));
  label->setTextAlignment(ui::TextAlignment::center);
  label->setNumberOfLines(0);
  label->setAccessibilityIdentifier("launch.seeding");
  const cg::Rect bounds = window->bounds();
  label->setFrame(cg::Rect(24, bounds.height() / 2 - 30, bounds.width() - 48, 60));
  view->addSubview(label);
  window->setRootViewController(root);
  return window;
}

}  // namespace

void seedCatalogOnFirstStart() {
  static const fnd::Logger logger("com.mirvok.app", "launch");
  try {
    const auto& bundle = fnd::Bundle::main();
    const auto location =
        svc::Backend::documentDatabaseLocation(svc::Backend::readConfiguration(bundle));
    if (svc::DocumentDatabase::isServerLocation(location)) return;
    seed::SeedRequest request;
    request.ifUnseeded = true;
    request.willSeed = [] { ui::Host::showStartPicture(seedingPicture()); };
    if (const auto report = seed::seedConfiguredDatabase(bundle, request))
      logger.notice("seeded the catalog: " + std::to_string(report->documents) + " documents, " +
                    std::to_string(report->mediaMade) + " media files made");
  } catch (const std::exception& e) {
    logger.error(std::string("the catalog was not seeded: ") + e.what());
  }
}

void launchApp(const std::shared_ptr<ui::Window>& window,
               const ui::SceneConnectionOptions& options) {
  ui::Application::shared().launch(AppDelegate::make(), std::make_shared<SceneDelegate>(), window,
                                   options);
  if (auto& monitor = memoryPressure()) monitor->stop();
  memoryPressure() = ui::MemoryPressureMonitor::make(memoryReading());
  memoryPressure()->start();
}

void setMemoryReadingForTesting(ui::MemoryPressureMonitor::Source source) {
  memoryReading() = std::move(source);
}

void waitForAppWorkInFlight() {
  HomeVC::waitForBackgroundWork();
  // An edit's thumbnail still rendering would outlive what it renders with.
  EditsThumbnailCache::waitForRendersInFlight();
  SaveVC::waitForRendersInFlight();
  KivEditor::waitForSavesInFlight();
}

void finishAppWork() {
  if (auto& monitor = memoryPressure()) monitor->stop();
  memoryPressure().reset();
  auto& application = ui::Application::shared();
  // An import cut short says at the next start what it did not bring in.
  if (const auto home = HomeVC::current()) home->noteUnfinishedImport();
  // The app leaves the screen before it ends, as a phone's does: its scenes resign and enter
  // the background, which saves what is not saved yet.
  application.enterBackground();
  if (application.delegate) application.delegate->willTerminate(application);
  FilterThumbnailManager::shared()->stopWarming();
  waitForAppWorkInFlight();
  svc::UserNotificationCenter::current()->setPresenter({});
  desktopNotifications().reset();
}

}  // namespace mirvok
