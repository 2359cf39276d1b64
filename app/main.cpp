#include <string>

#include "app/AppDelegate.h"
#include "app/BackOfficeScreens.h"
#include "app/LaunchArguments.h"
#include "app/SceneDelegate.h"
#include "camera/MIRVOKCamVC.h"
#include "catalog/CatalogInstalls.h"
#include "collections/CollectionsInstalls.h"
#include "explore/EditsTabView.h"
#include "explore/PhotoEditsTabFrame.h"
#include "explore/VideoEditsHost.h"
#include "export/ExportScreens.h"
#include "export/GalleryExportHome.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "editor/video/VideoEditorInstalls.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "platform/av/CaptureDevice.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/StopSignals.h"
#include "settings/SettingsScreens.h"
#include "ui/UIKitHelpers.h"
#include "video/VideoHomeServices.h"

// Entry: lays out the app container, launches the application with its delegates, then runs the
// main loop until SIGINT or SIGTERM.
int main(int argc, char** argv) {
  ui::StopSignals stopSignals;  // before any thread starts

  try {
    fnd::Container::layOut();
  } catch (const fnd::Error& e) {
    fnd::print("mirvok: cannot create the app container: " + e.localizedDescription());
    return 1;
  }

  // Every presentation from here on passes through the kit's sheet adjustment.
  mirvok::installPresentationFix();
  const ui::Host::Options hostOptions = ui::Host::parseArguments(argc, argv);
  ui::Host::loadBundleResources();
  mirvok::registerShellScreens();
  mirvok::registerHomeScreens();
  mirvok::registerBackOfficeScreens();
  mirvok::registerExportScreens();
  mirvok::installGalleryExportHome();
  mirvok::registerPhotoEditorScenes();
  mirvok::installFilterThumbnails();
  mirvok::registerSettingsScreens();
  mirvok::MIRVOKCamVC::registerScene();
  // Without a camera (MIRVOK_CAMERA unset) the camera shows a moving pattern at 720p.
  av::SyntheticCamera syntheticCamera;
  syntheticCamera.width = 1280;
  syntheticCamera.height = 720;
  av::CaptureDevice::setSyntheticCamera(syntheticCamera);
  mirvok::installCatalog();
  mirvok::installCollections();
  mirvok::installExplore();
  mirvok::installEditsTab();
  mirvok::installQuickVideoEdits();
  mirvok::installVideoHomeServices();
  mirvok::installVideoEditor();
  const auto window = ui::Host::makeWindow();
  ui::Application::shared().launch(mirvok::AppDelegate::make(),
                                   std::make_shared<mirvok::SceneDelegate>(), window,
                                   mirvok::sceneOptionsFromArguments(argc, argv));

  const int status = stopSignals.run(window, hostOptions);
  auto& application = ui::Application::shared();
  if (application.delegate) application.delegate->willTerminate(application);
  mirvok::FilterThumbnailManager::shared()->stopWarming();
  mirvok::HomeVC::waitForBackgroundWork();
  return status;
}
