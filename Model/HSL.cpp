/*
 * Creates HSL rows through the model's common row factory and links each to its photo or preset by
 * relationship key.
 */
#include "Model/HSL.h"

#include "Model/KivImage.h"
#include "Model/KivPreset.h"
#include "Model/MirvokModel.h"

namespace mirvok {

std::shared_ptr<HSL> HSL::make(const std::shared_ptr<cd::ManagedObjectContext>& context) {
  // The cast is unchecked: it holds only while the factory builds an HSL for this entity name.
  return std::static_pointer_cast<HSL>(MirvokModel::makeRow(context, "HSL"));
}

std::shared_ptr<KivImage> HSL::kivImage() const { return objectAs<KivImage>("kivImage"); }
void HSL::setKivImage(const std::shared_ptr<KivImage>& image) { setObject("kivImage", image); }
std::shared_ptr<KivPreset> HSL::preset() const { return objectAs<KivPreset>("preset"); }
void HSL::setPreset(const std::shared_ptr<KivPreset>& preset) { setObject("preset", preset); }

}  // namespace mirvok
