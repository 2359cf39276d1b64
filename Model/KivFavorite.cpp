/*
 * Creates favourite rows through the common row factory; the unchecked cast relies on the entity
 * name.
 */
#include "Model/KivFavorite.h"

#include "Model/MirvokModel.h"

namespace mirvok {

std::shared_ptr<KivFavorite> KivFavorite::make(
    const std::shared_ptr<cd::ManagedObjectContext>& context) {
  return std::static_pointer_cast<KivFavorite>(MirvokModel::makeRow(context, "KivFavorite"));
}

}  // namespace mirvok
