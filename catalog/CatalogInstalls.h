#pragma once

namespace mirvok {

// Plugs the catalog into the shell: its store becomes the scene's catalog sync.
void installCatalog();

}  // namespace mirvok
