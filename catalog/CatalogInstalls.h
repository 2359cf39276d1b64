#pragma once

namespace mirvok {

// Plugs the catalog into the shell: its store becomes the scene's catalog sync, and the quick
// preset screen a scene of "Main"; the gallery's quick edits open the catalog's sheets.
void installCatalog();

}  // namespace mirvok
