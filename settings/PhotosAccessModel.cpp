/*
 * Keeps the photos-access row in step with the library's read-write permission, which it reads at
 * construction, on each app activation and after a request. Callbacks that can outlive the model
 * hold a weak flag owned by it and do nothing once that flag is gone.
 */
#include "settings/PhotosAccessModel.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/ApplicationNotifications.h"

namespace mirvok {

PhotosAccessModel::Access PhotosAccessModel::accessFor(ph::AuthorizationStatus status) {
  switch (status) {
    case ph::AuthorizationStatus::notDetermined:
      return Access::notDetermined;
    case ph::AuthorizationStatus::authorized:
      return Access::full;
    case ph::AuthorizationStatus::limited:
      return Access::limited;
    default:
      return Access::denied;
  }
}

PhotosAccessModel::PhotosAccessModel() {
  std::weak_ptr<bool> alive = alive_;
  activeObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidBecomeActiveNotification, nullptr, nullptr,
      [this, alive](const fnd::Notification&) {
        if (alive.lock()) refresh();
      });
  refresh();
}

void PhotosAccessModel::refresh() {
  access = accessFor(ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite));
}

void PhotosAccessModel::requestAccess() {
  std::weak_ptr<bool> alive = alive_;
  ph::PhotoLibrary::requestAuthorization(ph::AccessLevel::readWrite,
                                         [this, alive](ph::AuthorizationStatus status) {
                                           // The answer arrives on the library's queue, so it hops
                                           // to main before publishing. The flag is tested after
                                           // the hop, because the model may be destroyed while the
                                           // block waits.
                                           fnd::DispatchQueue::main()->async([this, alive, status] {
                                             if (alive.lock()) access = accessFor(status);
                                           });
                                         });
}

}  // namespace mirvok
