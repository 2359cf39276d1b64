#pragma once

#include <functional>
#include <memory>
#include <string>

#include "catalog/EditsHost.h"

namespace mirvok {

class KivEditor;
class KivImage;

// What the photo host needs of the photo editor screen; the editor implements it.
class PhotoEditing {
 public:
  virtual ~PhotoEditing() = default;
  virtual std::shared_ptr<KivEditor> kivEditor() const = 0;
  // The photo's record as the editor holds it.
  virtual std::shared_ptr<KivImage> kivImage() const = 0;
  // Applies the preset's values and renders the preview; the completion runs on the main
  // thread with whether the edit was applied (false without an editor).
  virtual void applyLightweightPreset(const LightweightPreset& preset,
                                      std::function<void(bool)> completion) = 0;
  // Brings the editor's EDITS panel to the front.
  virtual void showEditsPanel() {}
  virtual void removeAllEdits() {}
  virtual void showFeedbackPopup(const std::string& text) { (void)text; }
  // Overwrites a saved photo edit with the editor's values; false when it is missing.
  virtual bool updateSavedEdit(const cd::ManagedObjectID& savedEdit) {
    (void)savedEdit;
    return false;
  }
};

// The EDITS tab's host inside the photo editor: previews catalog and saved edits on the open
// photo, compares before and after, applies an edit to the editor.
class PhotoEditsHost : public EditsHost {
 public:
  // `editor` is held weakly; the host never keeps the editor alive.
  static std::shared_ptr<PhotoEditsHost> make(std::weak_ptr<PhotoEditing> editor,
                                              Stores stores = {});

  EditMedia media() const override { return EditMedia::photo; }
  void showEditsTab() override;
  std::optional<PresetParams> currentPreset() override;
  std::optional<cg::Size> sourceSize() override;
  LightweightPreset preset(const CatalogEdit& edit) override;
  ImageRef basePreview() override { return basePreview_; }
  ThumbnailRenderer thumbnailRenderer() override;
  std::optional<EditComparisonRendering> comparisonRenderer() override;
  void apply(const LightweightPreset& preset) override;
  void apply(const LightweightPreset& preset, std::function<void()> completion) override;
  void resetAppliedEdit() override;
  void showFeedback(const std::string& text) override;
  bool updateSavedEdit(const cd::ManagedObjectID& savedEdit) override;

  // A detached copy of the photo's record; the quick host uses its own photo.
  virtual std::shared_ptr<KivImage> sourceItem();
  // Takes the editor's preview as the base of thumbnails and comparisons.
  void captureBasePreview();
  // Sets the base directly (the quick host's unedited preview).
  void setBasePreview(ImageRef image, double editorScale);

  double editorScale() const { return editorScale_; }
  bool editorHasAppeared = false;

 protected:
  PhotoEditsHost(std::weak_ptr<PhotoEditing> editor, Stores stores);
  std::shared_ptr<PhotoEditing> editor() const { return editor_.lock(); }

 private:
  std::weak_ptr<PhotoEditing> editor_;
  ImageRef basePreview_;
  double editorScale_ = 1.0;
};

// A host for an edit opened from a link: previews edits on a fixed picture; nothing to apply to.
class LinkEditsHost : public EditsHost {
 public:
  static std::shared_ptr<LinkEditsHost> make(EditMedia media, ImageRef source, Stores stores = {});

  EditMedia media() const override { return linkMedia_; }
  LightweightPreset preset(const CatalogEdit& edit) override;
  ThumbnailRenderer thumbnailRenderer() override;

 private:
  LinkEditsHost(EditMedia media, ImageRef source, Stores stores)
      : EditsHost(std::move(stores)), linkMedia_(media), source_(std::move(source)) {}

  EditMedia linkMedia_;
  ImageRef source_;
};

// A catalog edit's preset as the photo editor reads it: the link values through a 4 × 4 editor.
PresetParams photoParamsForCatalogEdit(const CatalogEdit& edit);

}  // namespace mirvok
