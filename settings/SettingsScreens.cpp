/*
 * Maps each of the info menu's identifiers in the "Main" storyboard to a lambda that calls that
 * class's make(), so registering builds no controller. It has to run before the first
 * Storyboard::instantiate for one of these names, and tests in one process call it more than once.
 */
#include "settings/SettingsScreens.h"

#include "platform/uikit/ViewController.h"
#include "settings/FeatureRequestsVC.h"
#include "settings/InfoVC.h"
#include "settings/NewsVC.h"
#include "settings/RateusVC.h"
#include "settings/ToolDetailsVC.h"
#include "settings/WhatsnewVC.h"

namespace mirvok {

void registerSettingsScreens() {
  ui::Storyboard::registerScene("Main", InfoVC::kIdentifier, [] { return InfoVC::make(); });
  ui::Storyboard::registerScene("Main", WhatsnewVC::kIdentifier, [] { return WhatsnewVC::make(); });
  ui::Storyboard::registerScene("Main", ToolDetailsVC::kIdentifier,
                                [] { return ToolDetailsVC::make(); });
  ui::Storyboard::registerScene("Main", RateusVC::kIdentifier, [] { return RateusVC::make(); });
  ui::Storyboard::registerScene("Main", NewsVC::kIdentifier, [] { return NewsVC::make(); });
  ui::Storyboard::registerScene("Main", FeatureRequestsVC::kIdentifier,
                                [] { return FeatureRequestsVC::make(); });
}

}  // namespace mirvok
