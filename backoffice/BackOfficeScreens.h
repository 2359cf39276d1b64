#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ViewController;
}  // namespace ui

namespace mirvok {

// Registers the back-office scenes in "Main": "DashboardVC", "DashExportsDetailVC", "FunnelVC"
// and "DashNpsDetailVC".
void registerBackOfficeScreens();

// The home screen's hidden entry: registers its segue "dashboard" to the dashboard scene.
void registerDashboardSegue(ui::ViewController& home);
// Performs "dashboard" when the stored user id ("uuidFirebase", else "None") is one of `admins`
// (exactly); does nothing otherwise. The database's rules guard the dashboards' reads as well.
void openDashboardIfAdmin(ui::ViewController& home, const std::vector<std::string>& admins);

// A hidden control in the top left corner of a home screen ("home.dashboard") and the screen's
// "dashboard" segue: a tap opens the dashboard when admins/<uid> exists for the signed-in user.
void addDashboardEntry(ui::ViewController& home);

// Keeps a back-office screen on its light ground in both appearances: its views draw their
// light colours whatever the window's appearance.
void keepBackOfficeScreenLight(ui::ViewController& screen);

// A close button at the top right of a back-office screen: dismisses it.
std::shared_ptr<ui::Button> addBackOfficeCloseButton(ui::ViewController& screen,
                                                     const std::string& identifier);

}  // namespace mirvok
