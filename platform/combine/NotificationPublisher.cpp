/*
 * Adapts a notification centre to a publisher, adding one observer for each subscription.
 */
#include "platform/combine/NotificationPublisher.h"

namespace sui {

Publisher<fnd::Notification> publisher(fnd::NotificationCenter& center, std::string name,
                                       const void* object) {
  return Publisher<fnd::Notification>(
      [&center, name = std::move(name), object](Publisher<fnd::Notification>::Receiver r) {
        auto token = std::make_shared<fnd::ObserverToken>(
            center.addObserver(name, object, nullptr, std::move(r)));
        // The closure shares ownership of the token, keeping it alive until cancellation removes
        // the observer.
        return AnyCancellable([token] { token->remove(); });
      });
}

}  // namespace sui
