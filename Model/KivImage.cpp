/*
 * Holds the parts of a photo row that need more than a key lookup: metadata stored as encoded
 * bytes, a context-free copy, and the choice of a preview file.
 */
#include "Model/KivImage.h"

#include "Model/MirvokModel.h"
#include "Model/PropertyDictionaryCoding.h"

namespace mirvok {

std::shared_ptr<KivImage> KivImage::make(const std::shared_ptr<cd::ManagedObjectContext>& context) {
  return std::static_pointer_cast<KivImage>(MirvokModel::makeRow(context, "KivImage"));
}

std::optional<cg::PropertyDictionary> KivImage::metadata() const {
  auto bytes = dataValue("metadata");
  // Absent bytes and bytes that do not decode both end as no value.
  return bytes ? decodePropertyDictionary(*bytes) : std::nullopt;
}

void KivImage::setMetadata(const std::optional<cg::PropertyDictionary>& v) {
  setData("metadata", v ? std::optional<fnd::Data>(encodePropertyDictionary(*v)) : std::nullopt);
}

}  // namespace mirvok

namespace mirvok {

std::shared_ptr<KivImage> KivImage::detachedCopy() const {
  auto copy = KivImage::make(nullptr);
  // Copies raw stored values by attribute name, so a new attribute is included without a change
  // here and metadata is not decoded.
  for (const auto& name : entity().attributeNames()) copy->setValue(name, value(name));
  return copy;
}

std::optional<std::string> KivImage::previewFileName() const {
  // An empty name counts as none: new records store "" for a missing processed picture.
  if (auto thumb = thumbnailFileName(); thumb && !thumb->empty()) return thumb;
  if (auto processed = processedImageURL(); processed && !processed->empty()) return processed;
  // A photo whose thumbnail is not made yet (a migrated one) shows its original meanwhile.
  if (auto original = originalImageURL(); original && !original->empty()) return original;
  return std::nullopt;
}

}  // namespace mirvok
