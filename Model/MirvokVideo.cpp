#include "Model/MirvokVideo.h"

#include "Model/MirvokModel.h"

namespace mirvok {

std::shared_ptr<MirvokVideo> MirvokVideo::make(
    const std::shared_ptr<cd::ManagedObjectContext>& context) {
  return std::static_pointer_cast<MirvokVideo>(MirvokModel::makeRow(context, "MirvokVideo"));
}

}  // namespace mirvok
