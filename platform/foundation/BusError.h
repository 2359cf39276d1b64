#pragma once

#include <dbus/dbus.h>

#include <string>

namespace fnd {

// A libdbus error, freed with its scope; for the session bus's clients, which link libdbus.
struct BusError {
  DBusError error;
  BusError() { dbus_error_init(&error); }
  ~BusError() { dbus_error_free(&error); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  std::string text() const { return error.message ? error.message : "unknown error"; }
};

}  // namespace fnd
