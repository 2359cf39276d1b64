#pragma once

#include <optional>
#include <string>

namespace fnd {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in
// XDG_RUNTIME_DIR when there is one; none otherwise.
std::optional<std::string> sessionBusAddress();

}  // namespace fnd
