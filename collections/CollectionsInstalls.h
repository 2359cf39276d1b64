#pragma once

namespace mirvok {

// Plugs the saved-edits store in at launch: it answers the catalog's and the hosts' saved-edits
// calls, and the export sheet gets its save-edit row. The store itself is made on first use.
void installCollections();

}  // namespace mirvok
