#pragma once

#include <memory>

namespace mirvok {

class ExportHomeScreen;
class HomeVC;

// The home gallery as the export run and the incoming-edit sheet see it: its counter, menu,
// popup, rate-us sheet and notifications banner. One per gallery screen; none without one.
std::shared_ptr<ExportHomeScreen> galleryExportHome(const std::shared_ptr<HomeVC>& home);

// Lets the export run find the live gallery when no other home screen registered itself.
// Once, at launch.
void installGalleryExportHome();

}  // namespace mirvok
