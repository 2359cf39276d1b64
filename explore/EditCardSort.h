#pragma once

#include <optional>
#include <string_view>

namespace mirvok {

// The order of a card page's edits; stored by its raw value.
enum class EditCardSort { featured, mostSaved, latest };

// "featured", "mostSaved", "latest".
std::string_view rawValue(EditCardSort sort);
std::optional<EditCardSort> editCardSortFromRaw(std::string_view raw);

}  // namespace mirvok
