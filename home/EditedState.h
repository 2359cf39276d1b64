#pragma once

namespace mirvok {

class KivImage;
class MirvokVideo;

// Whether a gallery item carries an edit: its stored values against those of a fresh, untouched
// edit, compared exactly (a NaN counts as different). Main thread, as the records are read there.
bool photoHasEdits(const KivImage& image);
bool videoHasEdits(const MirvokVideo& video);

}  // namespace mirvok
