/*
 * Plays the desktop's notification service for tests, over its own private D-Bus connection. The
 * constructor connects, claims the service name and installs handle() as a message filter; a
 * background thread then dispatches messages to it. handle() records each Notify call under mutex_
 * and replies with its id, which a test can read through shown() and pass to click().
 */
#pragma once

// A notification service on a private test bus that records what it is asked to show and can
// click what it showed.

#include <dbus/dbus.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/testdata/PrivateBus.h"

namespace svc::testing {

using fnd::test::PrivateBus;

// Owns org.freedesktop.Notifications on the bus, answers Notify with a new id and keeps what it
// was given; click() sends the "default" action of a shown notification back.
class NotificationServer {
 public:
  struct Shown {
    std::uint32_t id = 0;
    // The id the client asked to replace; 0 means a new notification.
    std::uint32_t replaces = 0;
    std::string appName, icon, summary, body;
    std::vector<std::string> actions;
  };

  explicit NotificationServer(const std::string& address) {
    // Makes libdbus lock its own data, as click() sends from the caller's thread while thread_
    // dispatches on the same connection.
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (!connection_ || !dbus_bus_register(connection_, &error) ||
        dbus_bus_request_name(connection_, "org.freedesktop.Notifications",
                              DBUS_NAME_FLAG_DO_NOT_QUEUE,
                              &error) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      // A name owned by someone else comes back as a reply code without an error, so message is
      // null in that case.
      const std::string why = error.message ? error.message : "name taken";
      dbus_error_free(&error);
      throw std::runtime_error("test notification server: " + why);
    }
    // libdbus can end the process when a connection drops. With this off, a lost bus makes the
    // dispatch call below return false and the loop ends.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    // Installed before the thread starts, so no message is dispatched without it.
    dbus_connection_add_filter(connection_, &NotificationServer::handle, this, nullptr);
    thread_ = std::thread([this] {
      // Wakes at least every 20 ms when idle to check stopping_.
      while (!stopping_ && dbus_connection_read_write_dispatch(connection_, 20)) {
      }
    });
  }
  ~NotificationServer() {
    stopping_ = true;
    thread_.join();
    // A private connection must be closed before its last reference is dropped, and only after the
    // thread has stopped using it.
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  std::vector<Shown> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

  // The user clicks the notification the service showed as `id`.
  void click(std::uint32_t id, const std::string& action = "default") {
    DBusMessage* signal = dbus_message_new_signal("/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "ActionInvoked");
    const char* key = action.c_str();
    dbus_message_append_args(signal, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &key,
                             DBUS_TYPE_INVALID);
    dbus_connection_send(connection_, signal, nullptr);
    // Blocks until the signal is written out, so it has left this process when click() returns.
    dbus_connection_flush(connection_);
    dbus_message_unref(signal);
  }

 private:
  // Runs on thread_. Other messages are passed on, so libdbus can still handle them.
  static DBusHandlerResult handle(DBusConnection* connection, DBusMessage* message, void* data) {
    auto& self = *static_cast<NotificationServer*>(data);
    if (!dbus_message_is_method_call(message, "org.freedesktop.Notifications", "Notify"))
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    Shown shown;
    DBusMessageIter args;
    dbus_message_iter_init(message, &args);
    // Reads one string and steps on. An argument of another type yields "" but is still skipped,
    // which keeps the later reads in line.
    const auto text = [&] {
      const char* s = "";
      if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING)
        dbus_message_iter_get_basic(&args, &s);
      dbus_message_iter_next(&args);
      return std::string(s);
    };
    shown.appName = text();
    if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32)
      dbus_message_iter_get_basic(&args, &shown.replaces);
    dbus_message_iter_next(&args);
    shown.icon = text();
    shown.summary = text();
    shown.body = text();
    if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
      DBusMessageIter array;
      dbus_message_iter_recurse(&args, &array);
      while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRING) {
        const char* s;
        dbus_message_iter_get_basic(&array, &s);
        shown.actions.push_back(s);
        dbus_message_iter_next(&array);
      }
    }
    {
      std::lock_guard lock(self.mutex_);
      // A replacement keeps its id but is appended as a further entry: a new notification gets 1,
      // replacing it adds a second entry with id 1, and the next new one gets 2.
      shown.id = shown.replaces ? shown.replaces : ++self.lastId_;
      self.shown_.push_back(shown);
    }
    // Sent after the entry is stored, so a client that has its id can already be found in shown().
    DBusMessage* reply = dbus_message_new_method_return(message);
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &shown.id, DBUS_TYPE_INVALID);
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  DBusConnection* connection_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  std::uint32_t lastId_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace svc::testing
