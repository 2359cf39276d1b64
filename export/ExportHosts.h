#pragma once

// What the export and share sheets ask of the screens that open them. The photo editor and the
// home gallery implement these; the sheets hold them weakly.

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/ViewController.h"

namespace mirvok {

class EditsHost;
class KivEditor;
class KivImage;

// The home gallery, as the export run and the incoming-edit sheet use it.
class ExportHomeScreen {
 public:
  virtual ~ExportHomeScreen() = default;
  virtual void updateCounterLabel() = 0;
  virtual void updateActionMenu() = 0;
  virtual void showPopup(const std::string& text, double seconds) = 0;
  virtual void presentRateUs() = 0;
  // The banner that asks for notifications, shown above the grid.
  virtual void showNotificationsBanner() = 0;
  // The controller that presents the editor and its sheets.
  virtual ui::ViewController& homeViewController() = 0;

  // The home screen registers itself once it is shown; the export run finds it here, else
  // through the fallback (the gallery's, installed at launch).
  static void setRegistered(std::weak_ptr<ExportHomeScreen> home);
  static void setFallback(std::function<std::shared_ptr<ExportHomeScreen>()> find);
  static std::shared_ptr<ExportHomeScreen> registered();
};

// The open photo editor, as the export sheet and the link sheets use it.
class PhotoEditorExporting {
 public:
  virtual ~PhotoEditorExporting() = default;
  virtual std::shared_ptr<KivEditor> exportEditor() const = 0;
  // The gallery record being edited; none for a picture outside the gallery.
  virtual std::shared_ptr<KivImage> exportImageItem() const = 0;
  // After a shared edit was saved from a link: the edits panel at its start, and the feedback.
  virtual void showSavedLinkEdit(const std::string& feedback) = 0;
  // After a shared edit was saved into a collection: the edits panel.
  virtual void showEditsPanel() {}
  // The host of the editor's EDITS tab; none when the editor has no tab.
  virtual std::shared_ptr<EditsHost> exportEditsHost() const { return nullptr; }
  // Whether the editor is still presented and not on its way out.
  virtual bool isExportEditorShown() const { return false; }
};

// The open video editor, as the incoming-edit sheet tells it of a saved link edit.
class SharedEditVideoEditor {
 public:
  virtual ~SharedEditVideoEditor() = default;
  // Saved directly: the EDITS tab at the link edits, with the feedback.
  virtual void didSaveLinkEdit() = 0;
  // Saved through the save-to-collection sheet: the EDITS tab.
  virtual void showEditsTab() = 0;
};

}  // namespace mirvok
