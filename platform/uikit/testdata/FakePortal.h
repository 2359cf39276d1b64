/*
 * Plays the portal's side of the file chooser over D-Bus, so that a test can check what was asked
 * and decide the outcome. The constructor connects, claims the name and starts a thread that
 * dispatches messages to handle. There an OpenFile call is parsed by read, recorded, replied to
 * with a request path and, if the answer has a code, followed by the Response signal. The test's
 * thread reads the records through asked and closed, which share a mutex with the handler.
 */
#pragma once

// A desktop portal's file chooser on a private test bus: it owns org.freedesktop.portal.Desktop,
// keeps what OpenFile asked for, and answers each request with the Response it was told to give
// (or holds it until told); a Close of the request is kept too.

#include <dbus/dbus.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ui::testing {

class FakePortal {
 public:
  // One OpenFile call as it arrived; options the caller left out keep their defaults here.
  struct Asked {
    std::string parentWindow, title, token;
    bool multiple = false;
    std::vector<std::string> filterNames, mimeTypes;  // every filter's, in order
    std::string folder;
  };
  // The Response: 0 with the URIs, 1 cancelled, 2 ended otherwise (Escape), 3 failed; none holds
  // the request open.
  struct Answer {
    std::optional<std::uint32_t> code;
    std::vector<std::string> uris;
  };

  FakePortal(const std::string& address, Answer answer) : answer_(std::move(answer)) {
    // libdbus must be set up for threads before use, as the connection is served on a thread of
    // its own.
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with other libdbus users in the process, and it is the
    // kind its owner may close, as the destructor does.
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    // Without the no-queue flag the bus could put this connection in line behind another owner,
    // and calls would go there instead.
    if (!connection_ || !dbus_bus_register(connection_, &error) ||
        dbus_bus_request_name(connection_, "org.freedesktop.portal.Desktop",
                              DBUS_NAME_FLAG_DO_NOT_QUEUE,
                              &error) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      // Copied before dbus_error_free releases the message. When another owner holds the name no
      // error is set, hence the fallback text.
      const std::string why = error.message ? error.message : "name taken";
      dbus_error_free(&error);
      throw std::runtime_error("test portal: " + why);
    }
    // With this on, libdbus would end the whole test process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    dbus_connection_add_filter(connection_, &FakePortal::handle, this, nullptr);
    // Started last, when the filter is in place. The 20 ms timeout bounds how long an idle wait
    // can delay noticing stopping_; the loop also ends when the connection is lost.
    thread_ = std::thread([this] {
      while (!stopping_ && dbus_connection_read_write_dispatch(connection_, 20)) {
      }
    });
  }
  ~FakePortal() {
    // The thread uses the connection until it is joined, so closing has to come after the join.
    stopping_ = true;
    thread_.join();
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  // Returns a copy, because the handler may append to the vector as soon as the lock is released.
  std::vector<Asked> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  std::vector<std::string> closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  // Reads without advancing the iterator; an argument of another type gives an empty string.
  static std::string text(DBusMessageIter& it) {
    const char* s = "";
    if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&it, &s);
    return s;
  }

  // A filter is a struct of a name and an array of (number, string) patterns. The number is
  // stepped over unread, and the strings of successive filters go into one flat list.
  static void readFilter(DBusMessageIter& filter, Asked& asked) {
    DBusMessageIter fields, patterns;
    dbus_message_iter_recurse(&filter, &fields);
    asked.filterNames.push_back(text(fields));
    dbus_message_iter_next(&fields);
    dbus_message_iter_recurse(&fields, &patterns);
    for (; dbus_message_iter_get_arg_type(&patterns) == DBUS_TYPE_STRUCT;
         dbus_message_iter_next(&patterns)) {
      DBusMessageIter pattern;
      dbus_message_iter_recurse(&patterns, &pattern);
      dbus_message_iter_next(&pattern);
      asked.mimeTypes.push_back(text(pattern));
    }
  }

  // Follows the order of OpenFile's arguments: parent window, title, then a dictionary of options
  // whose values are wrapped in variants. Unknown keys are skipped.
  static Asked read(DBusMessage* message) {
    Asked asked;
    DBusMessageIter args, options;
    dbus_message_iter_init(message, &args);
    asked.parentWindow = text(args);
    dbus_message_iter_next(&args);
    asked.title = text(args);
    dbus_message_iter_next(&args);
    dbus_message_iter_recurse(&args, &options);
    for (; dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&options)) {
      DBusMessageIter entry, value;
      dbus_message_iter_recurse(&options, &entry);
      const std::string key = text(entry);
      dbus_message_iter_next(&entry);
      dbus_message_iter_recurse(&entry, &value);
      if (key == "handle_token") asked.token = text(value);
      if (key == "multiple") {
        // A D-Bus boolean is 32 bits wide, so it cannot be read straight into a C++ bool.
        dbus_bool_t b = FALSE;
        dbus_message_iter_get_basic(&value, &b);
        asked.multiple = b;
      }
      if (key == "filters") {
        DBusMessageIter list;
        dbus_message_iter_recurse(&value, &list);
        for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT;
             dbus_message_iter_next(&list))
          readFilter(list, asked);
      }
      if (key == "current_folder") {
        DBusMessageIter bytes;
        dbus_message_iter_recurse(&value, &bytes);
        const char* data = nullptr;
        int n = 0;
        dbus_message_iter_get_fixed_array(&bytes, &data, &n);
        // The folder comes as bytes with a closing zero, which is dropped: "/tmp" arrives as 5
        // bytes and 4 are kept. An empty array leaves the folder empty.
        if (n > 0) asked.folder.assign(data, size_t(n - 1));
      }
    }
    return asked;
  }

  // Runs on thread_ as a connection filter, so it sees other messages too and passes on what it
  // does not handle.
  static DBusHandlerResult handle(DBusConnection* connection, DBusMessage* message, void* data) {
    auto& self = *static_cast<FakePortal*>(data);
    if (dbus_message_is_method_call(message, "org.freedesktop.portal.Request", "Close")) {
      std::lock_guard lock(self.mutex_);
      // The object path tells which request was closed.
      self.closed_.push_back(dbus_message_get_path(message));
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (!dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "OpenFile"))
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const Asked asked = read(message);
    {
      // Recorded before the reply goes out, so a caller that has its reply already finds the call
      // in asked(). The lock is not held while sending.
      std::lock_guard lock(self.mutex_);
      self.asked_.push_back(asked);
    }
    std::string sender = dbus_message_get_sender(message);
    // Builds the request path that the caller can work out beforehand from its own bus name and
    // token: sender ":1.42" with token "t1" ends in "1_42/t1".
    sender.erase(0, 1);
    for (char& c : sender)
      if (c == '.') c = '_';
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + asked.token;
    DBusMessage* reply = dbus_message_new_method_return(message);
    const char* p = path.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
    // With no code the caller has its request path but gets no Response, so the request stays
    // open.
    if (!self.answer_.code) return DBUS_HANDLER_RESULT_HANDLED;
    DBusMessage* signal =
        dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
    // Addressed to the caller alone rather than broadcast. It is sent after the reply on the same
    // connection, so it also arrives after it.
    dbus_message_set_destination(signal, dbus_message_get_sender(message));
    DBusMessageIter args, results, entry, variant, list;
    dbus_message_iter_init_append(signal, &args);
    const dbus_uint32_t code = *self.answer_.code;
    const char* key = "uris";
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &code);
    // The results are a dictionary with the single entry "uris", a variant holding an array of
    // strings. It is present for each code, with an empty array when there are no URIs. Containers
    // must be closed from the innermost outwards.
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
    dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &list);
    for (const auto& uri : self.answer_.uris) {
      const char* u = uri.c_str();
      dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &u);
    }
    dbus_message_iter_close_container(&variant, &list);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&results, &entry);
    dbus_message_iter_close_container(&args, &results);
    dbus_connection_send(connection, signal, nullptr);
    dbus_message_unref(signal);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  // Set before the thread starts and only read afterwards, so it needs no lock.
  Answer answer_;
  DBusConnection* connection_ = nullptr;
  // Guards asked_ and closed_; mutable so that the const getters can lock it.
  mutable std::mutex mutex_;
  std::vector<Asked> asked_;
  std::vector<std::string> closed_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace ui::testing
