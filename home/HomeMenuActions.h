#pragma once

#include <memory>

namespace mirvok {

class HomeVC;

// The actions of the menu under the grid that work on the selection: quick edits, copy and
// paste of an edit, export, duplicate, delete and the share link. The batch actions install
// theirs; until then a tap logs that the action is not available.
class HomeMenuActions {
 public:
  virtual ~HomeMenuActions() = default;
  virtual void openQuickEdits(HomeVC& home) = 0;
  virtual void copyEdit(HomeVC& home) = 0;
  virtual void pasteEdit(HomeVC& home) = 0;
  virtual void exportSelection(HomeVC& home) = 0;
  virtual void duplicateSelected(HomeVC& home) = 0;
  virtual void confirmDeleteSelected(HomeVC& home) = 0;
  virtual void shareEditLink(HomeVC& home) = 0;

  // The installed actions; the gallery's own when none was installed.
  static std::shared_ptr<HomeMenuActions> installed();
  static void install(std::shared_ptr<HomeMenuActions> actions);
};

}  // namespace mirvok
