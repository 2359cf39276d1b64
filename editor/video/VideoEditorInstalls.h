#pragma once

namespace mirvok {

// Installs the video editor as the gallery's opener of videos. Once, at launch.
void installVideoEditor();

}  // namespace mirvok
