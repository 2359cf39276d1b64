/*
 * Gives typed access to a stored text layer row: each getter and setter pair passes an attribute
 * name to the generic accessors of the managed object base class, which does the storing. Rows are
 * created with make in a context, filled through the setters and found again through fetchRequest.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObject.h"

namespace cd {
// Declared only, so that including this header does not pull in the context's own.
class ManagedObjectContext;
}

namespace mirvok {

// Forward declarations suffice because the relationship methods handle these types through shared
// pointers and are defined in the source file.
class KivImage;
class KivPreset;

// One text layer of a photo row, in storage form; it belongs to a KivImage or to a KivPreset.
class TextLayer : public cd::ManagedObject {
 public:
  using cd::ManagedObject::ManagedObject;
  // The new row belongs to the given context and reaches the store when that context is saved.
  static std::shared_ptr<TextLayer> make(const std::shared_ptr<cd::ManagedObjectContext>& context);
  static cd::FetchRequest fetchRequest() { return cd::FetchRequest("TextLayer"); }

  // Attribute names are plain strings resolved at run time. A typo compiles, so a getter and its
  // setter must name the same attribute. Optional types mark attributes that may have no value.
  std::optional<fnd::UUID> id() const { return uuidValue("id"); }
  void setId(const std::optional<fnd::UUID>& v) { setUuid("id", v); }
  std::optional<std::string> text() const { return stringValue("text"); }
  void setText(const std::optional<std::string>& v) { setString("text", v); }
  std::optional<std::string> styleId() const { return stringValue("styleId"); }
  void setStyleId(const std::optional<std::string>& v) { setString("styleId", v); }
  std::optional<std::string> colorHex() const { return stringValue("colorHex"); }
  void setColorHex(const std::optional<std::string>& v) { setString("colorHex", v); }
  // Rotation, scale and centre are stored as float, so a double such as 0.1 comes back only to
  // float precision.
  float rotation() const { return floatValue("rotation"); }
  void setRotation(float v) { setFloat("rotation", v); }
  float scale() const { return floatValue("scale"); }
  void setScale(float v) { setFloat("scale", v); }
  float centerX() const { return floatValue("centerX"); }
  void setCenterX(float v) { setFloat("centerX", v); }
  float centerY() const { return floatValue("centerY"); }
  void setCenterY(float v) { setFloat("centerY", v); }
  // Integers and floats are returned as plain values, so a caller cannot tell an unset one from a
  // stored one here.
  int64_t zIndex() const { return integerValue("zIndex"); }
  void setZIndex(int64_t v) { setInteger("zIndex", v); }
  int64_t alignment() const { return integerValue("alignment"); }
  void setAlignment(int64_t v) { setInteger("alignment", v); }
  int64_t positionPreset() const { return integerValue("positionPreset"); }
  void setPositionPreset(int64_t v) { setInteger("positionPreset", v); }
  int64_t sizePreset() const { return integerValue("sizePreset"); }
  void setSizePreset(int64_t v) { setInteger("sizePreset", v); }
  int64_t colorPreset() const { return integerValue("colorPreset"); }
  void setColorPreset(int64_t v) { setInteger("colorPreset", v); }
  std::optional<fnd::Date> createdAt() const { return dateValue("createdAt"); }
  void setCreatedAt(const std::optional<fnd::Date>& v) { setDate("createdAt", v); }

  // The two owners are separate relationships; setting one here does not clear the other.
  std::shared_ptr<KivImage> image() const;
  void setImage(const std::shared_ptr<KivImage>& image);
  std::shared_ptr<KivPreset> preset() const;
  void setPreset(const std::shared_ptr<KivPreset>& preset);
};

}  // namespace mirvok
