#include "Model/KivPreset.h"

#include "Model/EditFolder.h"
#include "Model/MirvokModel.h"

namespace mirvok {

std::shared_ptr<KivPreset> KivPreset::make(
    const std::shared_ptr<cd::ManagedObjectContext>& context) {
  return std::static_pointer_cast<KivPreset>(MirvokModel::makeRow(context, "KivPreset"));
}

std::vector<std::shared_ptr<EditFolder>> KivPreset::folders() const {
  return objectsAs<EditFolder>("folders");
}

}  // namespace mirvok
