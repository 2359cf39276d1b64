// The Done button: the export sheet, as the export subsystem presents it.

#include "editor/photo/EditVC.h"

namespace mirvok {

void EditVC::presentSaveScreen() { PhotoExportPresenting::present(*this); }

}  // namespace mirvok
