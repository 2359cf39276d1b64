#include "explore/EditCardSort.h"

namespace mirvok {

std::string_view rawValue(EditCardSort sort) {
  switch (sort) {
    case EditCardSort::featured: return "featured";
    case EditCardSort::mostSaved: return "mostSaved";
    case EditCardSort::latest: return "latest";
  }
  return "featured";
}

std::optional<EditCardSort> editCardSortFromRaw(std::string_view raw) {
  for (auto s : {EditCardSort::featured, EditCardSort::mostSaved, EditCardSort::latest})
    if (rawValue(s) == raw) return s;
  return std::nullopt;
}

}  // namespace mirvok
