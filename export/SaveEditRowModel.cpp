#include "export/SaveEditRowModel.h"

namespace mirvok {
namespace {

SaveEditRowModel::Factory& factorySlot() {
  static SaveEditRowModel::Factory factory;
  return factory;
}

}  // namespace

void SaveEditRowModel::installFactory(Factory factory) { factorySlot() = std::move(factory); }

std::shared_ptr<SaveEditRowModel> SaveEditRowModel::make(std::weak_ptr<PhotoEditorExporting> editor) {
  const auto& factory = factorySlot();
  if (!factory || editor.expired()) return nullptr;
  return factory(std::move(editor));
}

}  // namespace mirvok
