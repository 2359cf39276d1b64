#pragma once

#include <memory>

#include "Model/HSLValues.h"
#include "platform/coredata/FetchRequest.h"

namespace cd {
class ManagedObjectContext;
}

namespace mirvok {

class KivImage;
class KivPreset;

// The 24 HSL values of one photo row; it belongs to a KivImage or to a KivPreset.
class HSL : public HSLValues {
 public:
  using HSLValues::HSLValues;
  // Inserted into the context, or in no context when it is null.
  static std::shared_ptr<HSL> make(const std::shared_ptr<cd::ManagedObjectContext>& context);
  static cd::FetchRequest fetchRequest() { return cd::FetchRequest("HSL"); }

  std::shared_ptr<KivImage> kivImage() const;
  void setKivImage(const std::shared_ptr<KivImage>& image);
  std::shared_ptr<KivPreset> preset() const;
  void setPreset(const std::shared_ptr<KivPreset>& preset);
};

}  // namespace mirvok
