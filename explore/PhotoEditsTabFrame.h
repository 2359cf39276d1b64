#pragma once

#include <memory>

#include "catalog/PhotoEditsHost.h"
#include "editor/photo/EditorNeighbours.h"

namespace sui {
class HostingController;
}

namespace mirvok {

class EditVC;

// The EDITS tab's frame in the photo editor: the editor's photo host, and the EDITS tab in the
// editor's EDITS tab place.
class PhotoEditsTabFrame final : public PhotoEditsHosting,
                                 public PhotoEditing,
                                 public std::enable_shared_from_this<PhotoEditsTabFrame> {
 public:
  static std::shared_ptr<PhotoEditsTabFrame> make(EditVC& editor);

  // Photo hosting.
  void selectedMenuDidChange(int64_t menu) override;
  void editorDidAppear(bool editsTabVisible) override;
  void reselectTab() override;
  std::shared_ptr<EditsHost> editsHost() const override { return host_; }
  std::optional<std::string> appliedCatalogEditName() const override;
  void captureBasePreview() override;

  // What the host asks of the editor.
  std::shared_ptr<KivEditor> kivEditor() const override;
  std::shared_ptr<KivImage> kivImage() const override;
  void applyLightweightPreset(const LightweightPreset& preset,
                              std::function<void(bool)> completion) override;
  void showEditsPanel() override;
  void removeAllEdits() override;

  const std::shared_ptr<PhotoEditsHost>& host() const { return host_; }

 private:
  explicit PhotoEditsTabFrame(EditVC& editor);
  void embed(EditVC& editor);

  std::weak_ptr<EditVC> editor_;
  std::shared_ptr<PhotoEditsHost> host_;
  std::shared_ptr<sui::HostingController> tab_;
};

// Makes the photo editor build its EDITS tab frame.
void installExplore();

}  // namespace mirvok
