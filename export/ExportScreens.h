#pragma once

namespace mirvok {

// Installs the short-link service as the app's short-link lookup and registers the export
// subsystem's "Main" scenes. Once, at launch, after the shell's own screens.
void registerExportScreens();

}  // namespace mirvok
