#include "app/startup/AppStartup.h"

#include "app/BackOfficeScreens.h"
#include "app/SceneDelegate.h"
#include "camera/MIRVOKCamVC.h"
#include "catalog/CatalogInstalls.h"
#include "catalog/EditsThumbnailCache.h"
#include "collections/CollectionsInstalls.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/FilterThumbnailManager.h"
#include "editor/video/VideoEditorInstalls.h"
#include "explore/EditsTabView.h"
#include "explore/PhotoEditsTabFrame.h"
#include "explore/VideoEditsHost.h"
#include "export/ExportScreens.h"
#include "export/GalleryExportHome.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "platform/av/CaptureDevice.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Host.h"
#include "render/photo/RendererWarmUp.h"
#include "render/video/VideoKernelHealth.h"
#include "settings/SettingsScreens.h"
#include "ui/UIKitHelpers.h"
#include "video/VideoHomeServices.h"

namespace mirvok {

void installAppParts() {
  // Every presentation from here on passes through the kit's sheet adjustment.
  installPresentationFix();
  ui::Host::loadBundleResources();
  // Both renderer warm-ups, at launch and after an import, report the video kernels' self-test.
  installKernelHealthReader(VideoKernelHealth::status);
  registerShellScreens();
  registerHomeScreens();
  registerBackOfficeScreens();
  registerExportScreens();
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
}

void finishAppWork() {
  auto& application = ui::Application::shared();
  if (application.delegate) application.delegate->willTerminate(application);
  FilterThumbnailManager::shared()->stopWarming();
  HomeVC::waitForBackgroundWork();
  // An edit's thumbnail still rendering would outlive what it renders with.
  EditsThumbnailCache::waitForRendersInFlight();
}

}  // namespace mirvok
