#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Model/PresetParams.h"
#include "export/ExportHosts.h"
#include "platform/coredata/ManagedObjectID.h"

namespace mirvok {

// The export sheet's save-edit row: whether the edit is saved, the row's subtitle, a rename and
// the sheet that saves it into collections. The saved-edits subsystem installs the factory;
// without one the sheet keeps its save-as-preset switch.
class SaveEditRowModel {
 public:
  virtual ~SaveEditRowModel() = default;
  virtual bool isSaved() = 0;
  virtual std::string savedSummary() = 0;
  virtual void presentNameAlert() = 0;
  // Opens the save-to-collection sheet; the row's state is refreshed when it reports back.
  virtual void presentSaveSheet() = 0;
  // Called after each change of the row's state, on the main thread.
  virtual void setOnChange(std::function<void()> onChange) = 0;

  using Factory =
      std::function<std::shared_ptr<SaveEditRowModel>(std::weak_ptr<PhotoEditorExporting>)>;
  static void installFactory(Factory factory);
  // A model for the editor's sheet, or null without a factory or an editor.
  static std::shared_ptr<SaveEditRowModel> make(std::weak_ptr<PhotoEditorExporting> editor);

  // Where the video save sheet's row takes its edit from.
  struct VideoSource {
    // The edit on screen; none without one.
    std::function<std::optional<PresetParams>()> currentParams;
    // The stable key of the preset last applied ("catalog:" and an id, a saved edit's object
    // URI, "builtin:" and a name), none when nothing was.
    std::function<std::optional<std::string>()> lastAppliedPresetKey;
    // Stores the edit on screen under the name as an own video edit: its id, none on failure.
    std::function<std::optional<cd::ManagedObjectID>(const std::string& name)> makeEdit;
  };
  using VideoFactory = std::function<std::shared_ptr<SaveEditRowModel>(VideoSource)>;
  static void installVideoFactory(VideoFactory factory);
  // The video save sheet's row, or null without a factory.
  static std::shared_ptr<SaveEditRowModel> makeForVideo(VideoSource source);
};

}  // namespace mirvok
