/*
 * Creates text layer rows through the shared model and links them to their photo or preset. The
 * relationship accessors live here because they need the full KivImage and KivPreset types, which
 * the header only declares.
 */
#include "Model/TextLayer.h"

#include "Model/KivImage.h"
#include "Model/KivPreset.h"
#include "Model/MirvokModel.h"

namespace mirvok {

std::shared_ptr<TextLayer> TextLayer::make(
    const std::shared_ptr<cd::ManagedObjectContext>& context) {
  // Unchecked cast: it relies on the model creating a TextLayer for this entity name.
  return std::static_pointer_cast<TextLayer>(MirvokModel::makeRow(context, "TextLayer"));
}

std::shared_ptr<KivImage> TextLayer::image() const { return objectAs<KivImage>("image"); }
void TextLayer::setImage(const std::shared_ptr<KivImage>& image) { setObject("image", image); }
std::shared_ptr<KivPreset> TextLayer::preset() const { return objectAs<KivPreset>("preset"); }
void TextLayer::setPreset(const std::shared_ptr<KivPreset>& preset) { setObject("preset", preset); }

}  // namespace mirvok
