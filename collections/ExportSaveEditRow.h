#pragma once

#include <memory>

#include "export/SaveEditRowModel.h"

namespace mirvok {

// The photo export sheet's save-edit row on the saved-edits model: a photo host over the open
// editor, new edits saved from the editor's values as own edits.
std::shared_ptr<SaveEditRowModel> makeExportSaveEditRow(std::weak_ptr<PhotoEditorExporting> editor);
// The video save sheet's row: a video host over the source.
std::shared_ptr<SaveEditRowModel> makeVideoSaveEditRow(SaveEditRowModel::VideoSource source);

}  // namespace mirvok
