/*
 * Builds a five-entity model for tests, covering several attribute types, default values, to-one
 * and to-many relationships, and cascading and nullifying deletes. Entities refer to one another
 * by name, so Photo can point at Tone, Layer and Album before they are added. Each relationship is
 * declared on both sides, each naming the other as its inverse. The caller gets the model as a
 * pointer to const once finish() has run.
 */
#pragma once

#include <memory>

#include "platform/coredata/ManagedObjectModel.h"

namespace cd::testing {

// Photo 1:1 Tone (cascade), Photo 1:n Layer (cascade), Album n:m Photo (ordered on the album
// side, nullify both ways), Tag with a unique name. `version` 2 adds Photo.rating.
inline std::shared_ptr<const ManagedObjectModel> makeTestModel(int version = 2) {
  auto model = std::make_shared<ManagedObjectModel>(version);
  auto& photo = model->addEntity("Photo");
  photo.addAttribute({"name", AttributeType::String})
      .addAttribute({"created", AttributeType::Date})
      .addAttribute({"exposure", AttributeType::Float, Value(1.0)})
      .addAttribute({"grain", AttributeType::Integer16, Value(int64_t(1))})
      .addAttribute({"width", AttributeType::Integer32})
      .addAttribute({"duration", AttributeType::Double})
      .addAttribute({"flagged", AttributeType::Boolean})
      .addAttribute({"identity", AttributeType::UUID})
      .addAttribute({"pixels", AttributeType::Binary});
  // The sole difference between the versions; a version above 2 gets the attribute as well.
  if (version >= 2) photo.addAttribute({"rating", AttributeType::Integer16, Value(int64_t(3))});
  // The two flags are to-many, then ordered. Deleting a photo takes its tone and layers along,
  // while the Nullify on their side lets the photo outlive them.
  photo.addRelationship({"tone", "Tone", "photo", false, false, DeleteRule::Cascade})
      .addRelationship({"layers", "Layer", "photo", true, false, DeleteRule::Cascade})
      .addRelationship({"albums", "Album", "photos", true, false, DeleteRule::Nullify});
  auto& tone = model->addEntity("Tone");
  tone.addAttribute({"hue", AttributeType::Float})
      .addRelationship({"photo", "Photo", "tone", false, false, DeleteRule::Nullify});
  auto& layer = model->addEntity("Layer");
  layer.addAttribute({"text", AttributeType::String})
      .addAttribute({"z", AttributeType::Integer16})
      .addRelationship({"photo", "Photo", "layers", false, false, DeleteRule::Nullify});
  auto& album = model->addEntity("Album");
  album.addAttribute({"title", AttributeType::String})
      .addRelationship({"photos", "Photo", "albums", true, true, DeleteRule::Nullify});
  auto& tag = model->addEntity("Tag");
  tag.addAttribute({"label", AttributeType::String, Value(), false, true});
  // Runs after the last entity is added, when every name used as a destination or inverse above
  // has its declaration.
  model->finish();
  return model;
}

}  // namespace cd::testing
