/*
 * Keeps the user's favourite looks as rows on the shared view context. Marking and unmarking both
 * look up the rows of a code first, change the context, then save, and roll back when the store
 * throws. The two readers run inside performAndWait and turn a failed fetch into an empty or false
 * answer.
 */
#include "Model/KivFavoriteCore.h"

#include "Model/KivFavorite.h"
#include "Model/StoreEnvironment.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

// Rows whose code equals filterId exactly. More than one can come back, and fetch errors pass to
// the caller.
std::vector<std::shared_ptr<KivFavorite>> favoritesOf(cd::ManagedObjectContext& context,
                                                      const std::string& filterId) {
  cd::FetchRequest request = KivFavorite::fetchRequest();
  request.predicate = cd::Predicate::format("filterId = %@", filterId);
  return context.fetch<KivFavorite>(request);
}

}  // namespace

void KivFavoriteCore::saveFavorite(const std::string& filterId) {
  auto context = StoreEnvironment::viewContext();
  try {
    // Leaves before anything is inserted, so the first date stays and no second event is logged.
    if (!favoritesOf(*context, filterId).empty()) return;
    auto favorite = KivFavorite::make(context);
    favorite->setCreated_at(fnd::Date::now());
    favorite->setFilterId(filterId);
    context->save();
  } catch (const fnd::Error& e) {
    fnd::print(storeErrorLine("Could not save. ", e));
    context->rollback();
    return;
  }
  // Reached only after a successful save, as the catch block returns.
  if (auto analytics = StoreEnvironment::analytics()) analytics->logFilterFavorite(filterId);
}

void KivFavoriteCore::deleteFavorite(const std::string& filterId) {
  auto context = StoreEnvironment::viewContext();
  try {
    auto favorites = favoritesOf(*context, filterId);
    if (favorites.empty()) return;
    for (const auto& favorite : favorites) context->deleteObject(favorite);
    context->save();
  } catch (const fnd::Error& e) {
    fnd::print(storeErrorLine("Could not delete. ", e));
    context->rollback();
  }
}

std::vector<std::string> KivFavoriteCore::favoriteFilterIds() {
  auto context = StoreEnvironment::viewContext();
  std::vector<std::string> ids;
  context->performAndWait([&] {
    cd::FetchRequest request = KivFavorite::fetchRequest();
    // False asks for descending order, so the latest date comes first.
    request.sortDescriptors.emplace_back("created_at", false);
    try {
      for (const auto& favorite : context->fetch<KivFavorite>(request))
        if (auto id = favorite->filterId()) ids.push_back(*id);
    } catch (const fnd::Error& e) {
      fnd::print("Could not fetch favorites. " + std::string(e.what()));
      // Drops codes gathered before the error, so callers get the full list or none.
      ids.clear();
    }
  });
  return ids;
}

bool KivFavoriteCore::isFavorite(const std::string& filterId) {
  auto context = StoreEnvironment::viewContext();
  bool found = false;
  context->performAndWait([&] {
    try {
      found = !favoritesOf(*context, filterId).empty();
    } catch (const fnd::Error& e) {
      fnd::print(storeErrorLine("Could not fetch. ", e));
    }
  });
  return found;
}

}  // namespace mirvok
