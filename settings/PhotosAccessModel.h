#pragma once

#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/photos/AuthorizationStatus.h"

namespace mirvok {

// The "Photos access" row's model: the photo library's read-write authorisation.
class PhotosAccessModel : public sui::ObservableObject {
 public:
  enum class Access { notDetermined, full, limited, denied };
  // Restricted and unknown states count as denied.
  static Access accessFor(ph::AuthorizationStatus status);

  PhotosAccessModel();

  sui::Published<Access> access{this, Access::notDetermined};

  void refresh();
  void requestAccess();

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  fnd::ObserverToken activeObserver_;
};

// The system settings page of the app.
inline constexpr const char* kAppSettingsURL = "app-settings:";

}  // namespace mirvok
