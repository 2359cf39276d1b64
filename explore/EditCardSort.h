#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/CatalogRecords.h"

namespace mirvok {

// The order of a card page's edits; stored by its raw value.
enum class EditCardSort { featured, mostSaved, latest };

// Every sort in menu order.
inline constexpr std::array<EditCardSort, 3> kEditCardSorts{
    EditCardSort::featured, EditCardSort::mostSaved, EditCardSort::latest};

// "featured", "mostSaved", "latest".
std::string_view rawValue(EditCardSort sort);
std::optional<EditCardSort> editCardSortFromRaw(std::string_view raw);

// The menu title: "FEATURED" ("ALPHABETICAL" on an alphabetical page), "MOST POPULAR", "NEWEST".
std::string menuTitle(EditCardSort sort, bool isAlphabetical);

// The edits in the sort's order; featured keeps the given order. Stable.
std::vector<CatalogEdit> sortedCards(const std::vector<CatalogEdit>& edits, EditCardSort sort);

}  // namespace mirvok
