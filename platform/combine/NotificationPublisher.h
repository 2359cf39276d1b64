#pragma once

#include <string>

#include "platform/combine/Publisher.h"
#include "platform/foundation/NotificationCenter.h"

namespace sui {

// NotificationCenter.publisher(for:object:): the notifications of `name` (from `object` when
// not null), delivered on the posting thread. The centre must outlive the subscriptions.
Publisher<fnd::Notification> publisher(fnd::NotificationCenter& center, std::string name,
                                       const void* object = nullptr);

}  // namespace sui
