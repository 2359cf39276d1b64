#include "collections/ExportSaveEditRow.h"

#include "Model/KivPresetCore.h"
#include "catalog/CatalogEditParams.h"
#include "catalog/PhotoEditsHost.h"
#include "collections/ExportSaveEditModel.h"
#include "collections/SaveToCollectionSheet.h"
#include "platform/combine/AnyCancellable.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"

namespace mirvok {
namespace {

// The export sheet's editor as the photo host sees it.
class ExportedPhotoEditing final : public PhotoEditing {
 public:
  explicit ExportedPhotoEditing(std::weak_ptr<PhotoEditorExporting> editor)
      : editor_(std::move(editor)) {}
  std::shared_ptr<KivEditor> kivEditor() const override {
    const auto e = editor_.lock();
    return e ? e->exportEditor() : nullptr;
  }
  std::shared_ptr<KivImage> kivImage() const override {
    const auto e = editor_.lock();
    return e ? e->exportImageItem() : nullptr;
  }
  // The export sheet applies nothing.
  void applyLightweightPreset(const LightweightPreset&, std::function<void(bool)> completion) override {
    if (completion) completion(false);
  }

 private:
  std::weak_ptr<PhotoEditorExporting> editor_;
};

// The video save sheet's edit as an edits host: its media, its current values and the key of
// what it applied last; catalog edits read as video link parameters.
class VideoSourceHost final : public EditsHost {
 public:
  static std::shared_ptr<VideoSourceHost> make(SaveEditRowModel::VideoSource source) {
    auto host = std::shared_ptr<VideoSourceHost>(new VideoSourceHost(std::move(source)));
    host->start();
    host->syncAppliedKey();
    return host;
  }
  EditMedia media() const override { return EditMedia::video; }
  std::optional<PresetParams> currentPreset() override {
    return source_.currentParams ? source_.currentParams() : std::nullopt;
  }
  LightweightPreset preset(const CatalogEdit& edit) override {
    return cachedCatalogPreset(edit, [&] {
      return PresetParams::fromLinkParameters(editParamsDictionary(edit.editParams));
    });
  }
  void syncAppliedKey() {
    if (source_.lastAppliedPresetKey) lastAppliedPresetKey = source_.lastAppliedPresetKey();
  }
  const SaveEditRowModel::VideoSource& source() const { return source_; }

 private:
  explicit VideoSourceHost(SaveEditRowModel::VideoSource source) : source_(std::move(source)) {}
  SaveEditRowModel::VideoSource source_;
};

class ExportSaveEditRow final : public SaveEditRowModel {
 public:
  ExportSaveEditRow(std::shared_ptr<PhotoEditing> editing,
                    std::shared_ptr<ExportSaveEditModel> model)
      : editing_(std::move(editing)), model_(std::move(model)) {}

  bool isSaved() override { return model_->isSaved(); }
  std::string savedSummary() override { return model_->savedSummary(); }
  void presentNameAlert() override { model_->presentNameAlert(); }
  // The sheet opens once the saved edits it lists have their thumbnails, or after a short wait.
  void presentSaveSheet() override {
    std::weak_ptr<ExportSaveEditModel> weak = model_;
    auto present = [weak] {
      const auto model = weak.lock();
      if (!model) return;
      presentSaveToCollection(model->request(), model->host(), false,
                              [weak](const SavedEditsStore::Outcome&, const std::optional<std::string>&) {
                                const auto m = weak.lock();
                                if (!m) return;
                                if (auto video = std::dynamic_pointer_cast<VideoSourceHost>(m->host()))
                                  video->syncAppliedKey();
                                m->refreshRequest();
                              });
    };
    if (const auto& host = model_->host())
      host->whenSavedThumbnailsDrawn(EditsHost::kSaveSheetPrewarm, std::move(present));
    else
      present();
  }
  void setOnChange(std::function<void()> onChange) override {
    // Changes only: the publisher's current value would call back at once, and a row whose
    // callback redraws it would then subscribe again without end.
    subscription_ = model_->version.publisher().dropFirst().sink([onChange](const int64_t&) {
      if (onChange) onChange();
    });
  }
 private:
  std::shared_ptr<PhotoEditing> editing_;  // the sheet's own photo host holds it weakly
  std::shared_ptr<ExportSaveEditModel> model_;
  sui::AnyCancellable subscription_;
};

}  // namespace

std::shared_ptr<SaveEditRowModel> makeExportSaveEditRow(std::weak_ptr<PhotoEditorExporting> editor) {
  // The editor's EDITS tab host knows the edit applied last; an editor without the tab gets a
  // host of the sheet's own.
  const auto open = editor.lock();
  std::shared_ptr<EditsHost> host = open ? open->exportEditsHost() : nullptr;
  std::shared_ptr<PhotoEditing> editing;
  if (!host) {
    editing = std::make_shared<ExportedPhotoEditing>(editor);
    host = PhotoEditsHost::make(editing);
  }
  std::weak_ptr<EditsHost> weakHost = host;
  auto model = ExportSaveEditModel::make(
      host, [editor, weakHost](const std::string& name) -> std::optional<cd::ManagedObjectID> {
        const auto open = editor.lock();
        const auto kiv = open ? open->exportEditor() : nullptr;
        if (!kiv) return std::nullopt;
        const auto id = KivPresetCore::savePreset(presetParams(*kiv), name, "own");
        if (id)
          if (auto h = weakHost.lock())
            h->lastAppliedPresetKey = id->uriRepresentation().absoluteString();
        return id;
      });
  return std::make_shared<ExportSaveEditRow>(std::move(editing), std::move(model));
}

std::shared_ptr<SaveEditRowModel> makeVideoSaveEditRow(SaveEditRowModel::VideoSource source) {
  auto host = VideoSourceHost::make(std::move(source));
  std::weak_ptr<VideoSourceHost> weakHost = host;
  auto model = ExportSaveEditModel::make(
      host, [weakHost](const std::string& name) -> std::optional<cd::ManagedObjectID> {
        const auto h = weakHost.lock();
        if (!h || !h->source().makeEdit) return std::nullopt;
        const auto id = h->source().makeEdit(name);
        if (id) h->lastAppliedPresetKey = id->uriRepresentation().absoluteString();
        return id;
      });
  return std::make_shared<ExportSaveEditRow>(nullptr, std::move(model));
}

}  // namespace mirvok
