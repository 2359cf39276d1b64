#pragma once

namespace mirvok {

// Installs the export, share-link and incoming-edit sheets as the photo editor's sheets. Once,
// at launch, with the export subsystem's screens.
void installPhotoExportSheets();

}  // namespace mirvok
