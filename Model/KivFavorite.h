/*
 * One stored favourite: a look code and the date it was marked, both optional and read by
 * attribute key. Nothing in this class keeps codes unique; KivFavoriteCore looks for an existing
 * row before it adds one.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObject.h"

namespace cd {
class ManagedObjectContext;
}

namespace mirvok {

// One favourite look.
class KivFavorite : public cd::ManagedObject {
 public:
  using cd::ManagedObject::ManagedObject;
  static std::shared_ptr<KivFavorite> make(
      const std::shared_ptr<cd::ManagedObjectContext>& context);
  static cd::FetchRequest fetchRequest() { return cd::FetchRequest("KivFavorite"); }

  std::optional<std::string> filterId() const { return stringValue("filterId"); }
  void setFilterId(const std::optional<std::string>& v) { setString("filterId", v); }
  // KivFavoriteCore sorts on this key to list favourites newest first.
  std::optional<fnd::Date> created_at() const { return dateValue("created_at"); }
  void setCreated_at(const std::optional<fnd::Date>& v) { setDate("created_at", v); }
};

}  // namespace mirvok
