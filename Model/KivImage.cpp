#include "Model/KivImage.h"

#include "Model/MirvokModel.h"

namespace mirvok {

std::shared_ptr<KivImage> KivImage::make(const std::shared_ptr<cd::ManagedObjectContext>& context) {
  return std::static_pointer_cast<KivImage>(MirvokModel::makeRow(context, "KivImage"));
}

}  // namespace mirvok
