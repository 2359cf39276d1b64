#pragma once

namespace mirvok {

// Registers the info menu's scenes of the "Main" storyboard: "InfoVC", "WhatsnewVC",
// "ToolDetailsVC", "RateusVC", "NewsVC" and "FeatureRequestsVC".
void registerSettingsScreens();

}  // namespace mirvok
