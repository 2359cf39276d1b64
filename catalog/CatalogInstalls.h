#pragma once

namespace mirvok {

// Plugs the catalog into the shell: its store becomes the scene's catalog sync, and the quick
// preset screen a scene of "Main".
void installCatalog();

}  // namespace mirvok
