/*
 * Gives an edit folder typed access to two ordered lists, photo edits and video edits. Every
 * method forwards to an inherited relationship call that finds the list by name, so the strings
 * here must match the model's relationship names; the compiler cannot check them.
 */
#include "Model/EditFolder.h"

#include "Model/KivPreset.h"
#include "Model/MirvokModel.h"
#include "Model/MirvokVideoPreset.h"

namespace mirvok {

std::shared_ptr<EditFolder> EditFolder::make(
    const std::shared_ptr<cd::ManagedObjectContext>& context) {
  // The cast is unchecked at run time, so it relies on makeRow building an EditFolder for this
  // entity name.
  return std::static_pointer_cast<EditFolder>(MirvokModel::makeRow(context, "EditFolder"));
}

std::vector<std::shared_ptr<KivPreset>> EditFolder::photoEdits() const {
  return objectsAs<KivPreset>("photoEdits");
}
// The index is passed on without a range check here.
void EditFolder::insertIntoPhotoEdits(const std::shared_ptr<KivPreset>& edit, size_t index) {
  insertObject("photoEdits", edit, index);
}
void EditFolder::addToPhotoEdits(const std::shared_ptr<KivPreset>& edit) {
  addObject("photoEdits", edit);
}
void EditFolder::removeFromPhotoEdits(const std::shared_ptr<KivPreset>& edit) {
  removeObject("photoEdits", edit);
}
std::vector<std::shared_ptr<MirvokVideoPreset>> EditFolder::videoEdits() const {
  return objectsAs<MirvokVideoPreset>("videoEdits");
}
void EditFolder::insertIntoVideoEdits(const std::shared_ptr<MirvokVideoPreset>& edit,
                                      size_t index) {
  insertObject("videoEdits", edit, index);
}
void EditFolder::addToVideoEdits(const std::shared_ptr<MirvokVideoPreset>& edit) {
  addObject("videoEdits", edit);
}
void EditFolder::removeFromVideoEdits(const std::shared_ptr<MirvokVideoPreset>& edit) {
  removeObject("videoEdits", edit);
}

}  // namespace mirvok
