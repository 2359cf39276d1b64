/*
 * Makes preset rows through the shared model, where the entity name determines the class and so
 * justifies the static cast, and lists their folders.
 */
#include "Model/MirvokVideoPreset.h"

#include "Model/EditFolder.h"
#include "Model/MirvokModel.h"

namespace mirvok {

std::shared_ptr<MirvokVideoPreset> MirvokVideoPreset::make(
    const std::shared_ptr<cd::ManagedObjectContext>& context) {
  return std::static_pointer_cast<MirvokVideoPreset>(
      MirvokModel::makeRow(context, "MirvokVideoPreset"));
}

std::vector<std::shared_ptr<EditFolder>> MirvokVideoPreset::folders() const {
  return objectsAs<EditFolder>("folders");
}

}  // namespace mirvok
