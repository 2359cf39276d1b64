/*
 * Keeps the two installed factories, one for photo and one for video, and builds row models
 * through them; a missing factory gives null.
 */
#include "export/SaveEditRowModel.h"

namespace mirvok {
namespace {

// A function-local static exists from the first call on, so installing does not depend on the
// order of static initialization.
SaveEditRowModel::Factory& factorySlot() {
  static SaveEditRowModel::Factory factory;
  return factory;
}

SaveEditRowModel::VideoFactory& videoFactorySlot() {
  static SaveEditRowModel::VideoFactory factory;
  return factory;
}

}  // namespace

void SaveEditRowModel::installVideoFactory(VideoFactory factory) {
  videoFactorySlot() = std::move(factory);
}

std::shared_ptr<SaveEditRowModel> SaveEditRowModel::makeForVideo(VideoSource source) {
  const auto& factory = videoFactorySlot();
  return factory ? factory(std::move(source)) : nullptr;
}

void SaveEditRowModel::installFactory(Factory factory) { factorySlot() = std::move(factory); }

std::shared_ptr<SaveEditRowModel> SaveEditRowModel::make(std::weak_ptr<PhotoEditorExporting> editor) {
  const auto& factory = factorySlot();
  // An editor that is already gone gives null before the factory runs.
  if (!factory || editor.expired()) return nullptr;
  return factory(std::move(editor));
}

}  // namespace mirvok
