#pragma once

namespace mirvok {

// Registers the gallery's screens of the "Main" storyboard: the home screen "HomeVC" (in place
// of the shell's stand-in) and the migration screen it presents.
void registerHomeScreens();

}  // namespace mirvok
