#pragma once

namespace mirvok {

// The gallery's quick edits sheet and preset strip, as its "Quick edits" action opens them.
void installGalleryQuickEdits();

}  // namespace mirvok
