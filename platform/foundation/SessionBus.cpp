/*
 * Takes the D-Bus session address from the environment; a variable that is set but empty counts as
 * unset.
 */
#include "platform/foundation/SessionBus.h"

#include <cstdlib>
#include <filesystem>

namespace fnd {

std::optional<std::string> sessionBusAddress() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return std::string(a);
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const auto socket = std::filesystem::path(runtime) / "bus";
    std::error_code ec;
    // With the error_code overload, a missing path gives false instead of throwing.
    if (std::filesystem::is_socket(socket, ec)) return "unix:path=" + socket.string();
  }
  return std::nullopt;
}

}  // namespace fnd
