/*
 * Hands the storyboard a factory for the home scene, then lets MigrationVC register its own.
 */
#include "home/HomeScreens.h"

#include "home/HomeVC.h"
#include "ui/MigrationVC.h"

namespace mirvok {

void registerHomeScreens() {
  ui::Storyboard::registerScene(HomeVC::kStoryboard, HomeVC::kIdentifier, [] { return HomeVC::make(); });
  MigrationVC::registerScene();
}

}  // namespace mirvok
