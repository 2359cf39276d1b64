/*
 * Holds the process-wide slots through which other subsystems give the photo editor its look
 * thumbnails, its export sheets and its edits host. Installers fill a slot, and the editor asks
 * through the static functions, which fall back to a plain provider, null or false while the slot
 * is empty. One mutex guards both the thumbnail provider and the host factory.
 */
#include "editor/photo/EditorNeighbours.h"

#include <mutex>

#include "Model/UserDefaultsFlags.h"

namespace mirvok {
namespace {

// Keeps the base picture only: no thumbnail is cached, none is warmed.
class PlainLookThumbnails final : public LookThumbnailProviding {
 public:
  void setSections(const std::vector<LFilterCollection>&) override {}
  void setBaseImage(ImageRef image) override {
    std::lock_guard lock(mutex_);
    base_ = std::move(image);
  }
  ImageRef baseImage() const override {
    // The pointer is copied under the lock, so a caller keeps its picture alive even if
    // setBaseImage replaces it right after.
    std::lock_guard lock(mutex_);
    return base_;
  }
  ImageRef thumbnail(int64_t, int64_t) const override { return nullptr; }
  void startWarmUp(const std::shared_ptr<KivImage>&, const std::string&) override {}
  void setOnScreen(bool) override {}
  void stopWarming() override {}
  void clearCache() override {}
  void cancelRenders() override {}

 private:
  mutable std::mutex mutex_;
  ImageRef base_;
};

std::mutex installMutex;
std::shared_ptr<LookThumbnailProviding> thumbnails;
PhotoEditsHosting::Factory hostFactory;

}  // namespace

void LookThumbnailProviding::install(std::shared_ptr<LookThumbnailProviding> provider) {
  std::lock_guard lock(installMutex);
  // Callers that already hold the earlier provider keep using it, and its base picture is not
  // carried over. Installing null brings the plain default back on the next shared().
  thumbnails = std::move(provider);
}

std::shared_ptr<LookThumbnailProviding> LookThumbnailProviding::shared() {
  std::lock_guard lock(installMutex);
  // Created under the lock, so two first callers get the same default.
  if (!thumbnails) thumbnails = std::make_shared<PlainLookThumbnails>();
  return thumbnails;
}

namespace {
PhotoExportPresenting::Sheets& exportSheets() {
  static PhotoExportPresenting::Sheets sheets;
  return sheets;
}
}  // namespace

void PhotoExportPresenting::install(Sheets sheets) { exportSheets() = std::move(sheets); }

PhotoExportPresenting::Sheet PhotoExportPresenting::makeSaveSheet(EditVC& editor) {
  const auto& make = exportSheets().save;
  // Calling an empty std::function throws, so a missing maker is turned into null, meaning no
  // sheet.
  return make ? make(editor) : nullptr;
}

PhotoExportPresenting::Sheet PhotoExportPresenting::makeShareSheet(EditVC& editor,
                                                                   const std::string& presetName) {
  const auto& make = exportSheets().share;
  return make ? make(editor, presetName) : nullptr;
}

PhotoExportPresenting::Sheet PhotoExportPresenting::makeSharedEditSheet(
    EditVC& editor, const std::map<std::string, std::string>& parameters) {
  const auto& make = exportSheets().sharedEdit;
  return make ? make(editor, parameters) : nullptr;
}

bool PhotoExportPresenting::isBusy(ui::ViewController& shown) {
  const auto& busy = exportSheets().busy;
  return busy && busy(shown);
}

void PhotoEditsHosting::installFactory(Factory factory) {
  std::lock_guard lock(installMutex);
  hostFactory = std::move(factory);
}

std::shared_ptr<PhotoEditsHosting> PhotoEditsHosting::makeForEditor(EditVC& editor) {
  Factory factory;
  {
    std::lock_guard lock(installMutex);
    // The factory is copied out so that it runs with the lock released. The mutex is not
    // recursive, so a factory that called LookThumbnailProviding::shared() under it would
    // deadlock.
    factory = hostFactory;
  }
  return factory && userDefaultsBool("newPhotoEditsTab", true) ? factory(editor) : nullptr;
}

}  // namespace mirvok
