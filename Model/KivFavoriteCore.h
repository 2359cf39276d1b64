#pragma once

#include <string>
#include <vector>

namespace mirvok {

// The looks the user marked as favourites, on the shared view context (main thread). A look is
// a favourite at most once.
class KivFavoriteCore {
 public:
  // Marks the look; a look that is already a favourite is left as it is.
  static void saveFavorite(const std::string& filterId);
  // Unmarks the look: every record of it is removed.
  static void deleteFavorite(const std::string& filterId);
  // The look codes, newest first.
  static std::vector<std::string> favoriteFilterIds();
  static bool isFavorite(const std::string& filterId);
};

}  // namespace mirvok
