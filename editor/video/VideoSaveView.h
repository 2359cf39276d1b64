#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/swiftui/AnyView.h"
#include "platform/uikit/AlertController.h"

namespace sui {
class Context;
}

namespace mirvok {

class SaveEditRowModel;
class VideoSaveCoordinator;

// "LESS THAN 1 GB …" below 1,000,000,000 bytes free; none with more or when unknown.
std::optional<std::string> lowSpaceWarning(std::optional<int64_t> freeBytes);

// The video save sheet: the header (or the storage warning), the library and Stories switches,
// the older preset row with its rename, and the main button; the export overlay over it while
// an export runs or failed.
struct VideoSaveView {
  std::shared_ptr<VideoSaveCoordinator> coordinator;
  // Free bytes on the device, read once when the sheet first shows.
  std::function<std::optional<int64_t>()> freeSpace;
  // Presents the rename alert over the sheet.
  std::function<void(std::shared_ptr<ui::AlertController>)> presentAlert;

  sui::AnyView body(sui::Context& ctx) const;
  // The preset row's RENAME.
  void presentRenameAlert() const;
};

// The row that saves the edit into collections: "Save this Edit" with its name and RENAME, or
// "Edit saved" with where it is; a tap opens the save-to-collection sheet.
struct ExportSaveEditRow {
  std::shared_ptr<SaveEditRowModel> model;
  sui::AnyView body(sui::Context& ctx) const;
};

// The export's progress over the whole sheet: its status, percentage and bar, or after a
// failure the error and its retry; the close button cancels.
struct VideoExportOverlayView {
  std::shared_ptr<VideoSaveCoordinator> coordinator;
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
