#include "Model/LightweightPreset.h"

namespace mirvok {

std::string LightweightPreset::stableKey() const {
  if (objectID) return objectID->uriRepresentation().absoluteString();
  if (catalogID) return "catalog:" + *catalogID;
  return "builtin:" + name;
}

}  // namespace mirvok
