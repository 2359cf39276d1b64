#pragma once

#include <memory>

#include "platform/uikit/Application.h"

namespace mirvok {

// The window scene's delegate: the first screen, the links a scene is opened with, and the
// work of becoming active and entering the background.
class SceneDelegate : public ui::SceneDelegate {
 public:
  void willConnect(ui::Scene& scene, const ui::SceneConnectionOptions& options) override;
  void continueUserActivity(ui::Scene& scene, const std::string& url) override;
  void openURLContexts(ui::Scene& scene, const std::vector<std::string>& urls) override;
  void sceneDidBecomeActive(ui::Scene& scene) override;
  void sceneDidEnterBackground(ui::Scene& scene) override;
};

// Registers the shell's screens of the "Main" storyboard: the stand-in home screen "HomeVC",
// its news page "NewsVC", and the screen shown when the store cannot be opened.
void registerShellScreens();

}  // namespace mirvok
