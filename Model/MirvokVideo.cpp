/*
 * Makes MirvokVideo rows through the shared model and converts their metadata between a dictionary
 * and stored bytes.
 */
#include "Model/MirvokVideo.h"

#include "Model/MirvokModel.h"
#include "Model/PropertyDictionaryCoding.h"

namespace mirvok {

std::shared_ptr<MirvokVideo> MirvokVideo::make(
    const std::shared_ptr<cd::ManagedObjectContext>& context) {
  return std::static_pointer_cast<MirvokVideo>(MirvokModel::makeRow(context, "MirvokVideo"));
}

std::optional<cg::PropertyDictionary> MirvokVideo::metadata() const {
  auto bytes = dataValue("metadata");
  return bytes ? decodePropertyDictionary(*bytes) : std::nullopt;
}

// Encoding finishes before setData is called, so a throw leaves the stored bytes alone.
void MirvokVideo::setMetadata(const std::optional<cg::PropertyDictionary>& v) {
  setData("metadata", v ? std::optional<fnd::Data>(encodePropertyDictionary(*v)) : std::nullopt);
}

}  // namespace mirvok
