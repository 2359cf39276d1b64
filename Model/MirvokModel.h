#pragma once

#include <memory>
#include <string_view>

#include "platform/coredata/ManagedObjectModel.h"

namespace cd {
class ManagedObject;
class ManagedObjectContext;
}  // namespace cd

namespace mirvok {

// The Core Data model "mirvok": KivImage, KivPreset, KivFavorite, HSL, TextLayer, EditFolder,
// MirvokVideo and MirvokVideoPreset, each made as an instance of its class. Edit attributes
// default to the neutral edit, so a new row shows its media unedited. Removing a photo row or a
// preset removes its HSL and TextLayer rows; removing an edit or a collection only unlinks them.
class MirvokModel {
 public:
  static constexpr int kVersion = 1;
  // Built once and shared: object IDs refer to its entities.
  static const std::shared_ptr<const cd::ManagedObjectModel>& shared();

  // A new row of the named entity, inserted into `context`, or in no context when it is null.
  // Throws cd::CoreDataError when the context's store is not of this model.
  static std::shared_ptr<cd::ManagedObject> makeRow(
      const std::shared_ptr<cd::ManagedObjectContext>& context, std::string_view entityName);
};

}  // namespace mirvok
