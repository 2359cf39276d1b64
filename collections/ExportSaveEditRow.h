#pragma once

#include <memory>

#include "export/SaveEditRowModel.h"

namespace mirvok {

// The photo export sheet's save-edit row on the saved-edits model: a photo host over the open
// editor, new edits saved from the editor's values as own edits.
std::shared_ptr<SaveEditRowModel> makeExportSaveEditRow(std::weak_ptr<PhotoEditorExporting> editor);

}  // namespace mirvok
