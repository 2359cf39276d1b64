/*
 * Shows notifications on the Linux desktop through the D-Bus notification service and reports
 * clicks back. connect() joins the session bus and starts one thread; show() only puts a
 * notification into an outbox, which that thread empties, sending each one and waiting for the
 * answer. The same thread receives the service's signals and keeps the two maps between its ids
 * and the app's identifiers. A notification that cannot be delivered goes to the refusal handler,
 * and both handlers run on the main queue.
 */
#include "platform/services/DesktopNotifications.h"

#include <dbus/dbus.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/BusError.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/SessionBus.h"

namespace svc {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kAppName = "mirvok";
constexpr int kCallTimeoutMs = 5000;
// Each wait for bus traffic is this long at most, so on a quiet bus a queued notification or a
// stop is noticed within about 50 ms.
constexpr int kPollMs = 50;

const fnd::Logger& logger() {
  static const fnd::Logger l("com.mirvok.services", "desktop-notifications");
  return l;
}

// The text up to its first NUL, each byte that starts no valid UTF-8 sequence replaced by
// U+FFFD: libdbus ends the process on a string that is not UTF-8.
std::string busText(const std::string& text) {
  const std::string s(text.c_str());
  if (dbus_validate_utf8(s.c_str(), nullptr)) return s;
  std::string out;
  for (size_t i = 0; i < s.size();) {
    // The length of the valid sequence starting at i, or 0 for none. The bytes C3 A9 validate at
    // length 2 and are copied together; a lone FF fails at 2, 3 and 4 and is replaced, and the
    // scan goes on one byte later.
    size_t n = 0;
    if (static_cast<unsigned char>(s[i]) < 0x80) n = 1;
    for (size_t len = 2; !n && len <= 4 && i + len <= s.size(); ++len)
      if (dbus_validate_utf8(s.substr(i, len).c_str(), nullptr)) n = len;
    if (n) {
      out.append(s, i, n);
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

bool appendString(DBusMessageIter& args, const std::string& text) {
  const std::string valid = busText(text);
  // libdbus wants the address of a char pointer and copies the text into the message, so `valid`
  // has to live only until the call returns.
  const char* c = valid.c_str();
  return dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &c);
}

// Appends an array of strings to a message being built.
bool appendStrings(DBusMessageIter& args, const std::vector<std::string>& strings) {
  DBusMessageIter array;
  if (!dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &array)) return false;
  for (const auto& s : strings)
    if (!appendString(array, s)) return false;
  return dbus_message_iter_close_container(&args, &array);
}

// Appends the hint `name` with a string value to an a{sv} being built.
bool appendStringHint(DBusMessageIter& hints, const char* name, const std::string& value) {
  DBusMessageIter entry, variant;
  // Containers are closed from the inside out, the variant before its entry. The chain stops at
  // the first failure, and notify() then discards the whole message.
  return dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name) &&
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) &&
         appendString(variant, value) && dbus_message_iter_close_container(&entry, &variant) &&
         dbus_message_iter_close_container(&hints, &entry);
}

}  // namespace

// State shared by the callers of show() and the bus thread. The mutex guards the outbox; the
// handlers and the identity are set before the thread starts and not changed after, so they are
// read without it.
struct DesktopNotifications::Bus {
  DBusConnection* connection = nullptr;
  ClickHandler onClick;
  AppIdentity identity;
  RefusalHandler onRefusal;
  // Set in the same locked section that empties the outbox for the last time, so show() either
  // gets its notification into that last batch or sees the flag; none is left behind in the queue.
  std::atomic<bool> gone{false};
  std::mutex mutex;
  std::deque<Notification> outbox;
  std::atomic<bool> stopping{false};
  // Owned by the bus thread: the service's id of each shown notification and back.
  std::map<std::string, std::uint32_t> shownIds;
  // The inverse of shownIds, used to turn the id in a signal back into the app's identifier.
  std::map<std::uint32_t, std::string> identifiers;
  std::thread thread;

  ~Bus() {
    stopping = true;
    // The thread uses the connection, so it must end before the connection is closed. It was never
    // started if connect() gave up early, hence the check.
    if (thread.joinable()) thread.join();
    if (connection) {
      // A private connection has to be closed explicitly before its last reference is dropped.
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
    }
  }

  void serve() {
    while (!stopping) {
      std::deque<Notification> batch;
      {
        // Swapping keeps the lock short: sending one notification can take up to kCallTimeoutMs,
        // and show() must not wait for that.
        std::lock_guard lock(mutex);
        batch.swap(outbox);
      }
      for (const auto& n : batch)
        if (!notify(n)) refuse(n);
      // Returns false once the connection is lost. Until then it also runs filter() on this
      // thread, which is why the id maps need no lock.
      if (!dbus_connection_read_write_dispatch(connection, kPollMs)) {
        logger().error("the session bus went away: notifications stay in the app");
        std::deque<Notification> left;
        {
          std::lock_guard lock(mutex);
          gone = true;
          left.swap(outbox);
        }
        for (const auto& n : left) refuse(n);
        return;
      }
    }
  }

  void refuse(const Notification& n) {
    // The block holds copies of the handler and the notification, so it can still run after this
    // object is gone.
    if (onRefusal) fnd::DispatchQueue::main()->async([onRefusal = onRefusal, n] { onRefusal(n); });
  }

  // True when the service took the notification.
  bool notify(const Notification& n) {
    DBusMessage* call = dbus_message_new_method_call(kService, kPath, kService, "Notify");
    if (!call) return false;
    const std::string& id = n.request.identifier;
    const auto shown = shownIds.find(id);
    // Showing an identifier again replaces its earlier notification: if "a" is on screen as 7, 7
    // is sent here. 0 asks for a new one.
    const std::uint32_t replaces = shown == shownIds.end() ? 0 : shown->second;
    // Leaves the display time to the desktop.
    const std::int32_t expire = -1;
    DBusMessageIter args, hints;
    dbus_message_iter_init_append(call, &args);
    // The arguments must follow the order of the Notify method: application name, replaced id,
    // icon, title, body, actions, hints, display time. The action key "default" is the one
    // filter() takes for a click.
    const bool built =
        appendString(args, kAppName) &&
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
        appendString(args, identity.icon) && appendString(args, n.request.content.title) &&
        appendString(args, n.request.content.body) &&
        appendStrings(args, {"default", "Open"}) &&
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
        (identity.desktopEntry.empty() ||
         appendStringHint(hints, "desktop-entry", identity.desktopEntry)) &&
        (identity.icon.empty() || appendStringHint(hints, "image-path", identity.icon)) &&
        dbus_message_iter_close_container(&args, &hints) &&
        dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
    if (!built) {
      dbus_message_unref(call);
      logger().error("cannot build the desktop notification for \"" + id + "\"");
      return false;
    }
    fnd::BusError error;
    // Blocks the bus thread until the answer or the timeout. Signals that arrive meanwhile stay
    // queued and are dispatched by serve() later.
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection, call, kCallTimeoutMs, &error.error);
    dbus_message_unref(call);
    if (!reply) {
      logger().error("the desktop did not take the notification \"" + id + "\": " + error.text());
      return false;
    }
    std::uint32_t shownId = 0;
    if (dbus_message_get_args(reply, &error.error, DBUS_TYPE_UINT32, &shownId, DBUS_TYPE_INVALID)) {
      // The service may answer with another id than the one to be replaced. If 7 was sent and 9
      // comes back, entry 7 is dropped, so a later close signal for 7 cannot remove the mapping of
      // 9.
      if (replaces && replaces != shownId) identifiers.erase(replaces);
      shownIds[id] = shownId;
      identifiers[shownId] = id;
    } else {
      // The service did answer, so this still counts as taken; only the id for tracing a click is
      // missing.
      logger().error("the desktop's answer to a notification is unreadable: " + error.text());
    }
    dbus_message_unref(reply);
    return true;
  }

  // Signals of the notification service: a click, or a notification gone.
  static DBusHandlerResult filter(DBusConnection*, DBusMessage* message, void* data) {
    auto& bus = *static_cast<Bus*>(data);
    fnd::BusError error;
    if (dbus_message_is_signal(message, kService, "ActionInvoked")) {
      std::uint32_t shownId = 0;
      const char* action = nullptr;
      if (!dbus_message_get_args(message, &error.error, DBUS_TYPE_UINT32, &shownId,
                                 DBUS_TYPE_STRING, &action, DBUS_TYPE_INVALID))
        return DBUS_HANDLER_RESULT_HANDLED;
      const auto it = bus.identifiers.find(shownId);
      // Ids this object did not record, such as those of other applications' notifications, are
      // not found and so ignored. The identifier is copied into the block because the entry may be
      // erased before the main queue runs it.
      if (it != bus.identifiers.end() && std::string(action) == "default" && bus.onClick)
        fnd::DispatchQueue::main()->async(
            [onClick = bus.onClick, identifier = it->second] { onClick(identifier); });
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_is_signal(message, kService, "NotificationClosed")) {
      std::uint32_t shownId = 0, reason = 0;
      if (dbus_message_get_args(message, &error.error, DBUS_TYPE_UINT32, &shownId, DBUS_TYPE_UINT32,
                                &reason, DBUS_TYPE_INVALID)) {
        if (const auto it = bus.identifiers.find(shownId); it != bus.identifiers.end()) {
          // Must come first: erasing `it` destroys the identifier that is used as the key here.
          bus.shownIds.erase(it->second);
          bus.identifiers.erase(it);
        }
      }
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
};

std::optional<std::string> DesktopNotifications::sessionBusAddress() {
  return fnd::sessionBusAddress();
}

std::unique_ptr<DesktopNotifications> DesktopNotifications::connect(const std::string& address,
                                                                    ClickHandler onClick,
                                                                    AppIdentity identity,
                                                                    RefusalHandler onRefusal) {
  // libdbus needs its locks set up before several threads use it; the static runs this once,
  // whichever thread connects first.
  static const bool threads = dbus_threads_init_default();
  (void)threads;
  auto bus = std::make_unique<Bus>();
  bus->onClick = std::move(onClick);
  bus->identity = std::move(identity);
  bus->onRefusal = std::move(onRefusal);
  fnd::BusError error;
  // A private connection is not shared with other users of libdbus in the process, so closing it
  // in ~Bus() affects nobody else.
  bus->connection = dbus_connection_open_private(address.c_str(), &error.error);
  if (!bus->connection) {
    logger().notice("no session bus at " + address + " (" + error.text() +
                    "): notifications stay in the app");
    return nullptr;
  }
  // Losing the bus must not end the process; serve() notices it and hands the waiting
  // notifications back.
  dbus_connection_set_exit_on_disconnect(bus->connection, FALSE);
  if (!dbus_bus_register(bus->connection, &error.error)) {
    logger().notice("cannot join the session bus (" + error.text() +
                    "): notifications stay in the app");
    return nullptr;
  }
  // Passing an error makes this call wait for the bus's answer, so a refused match shows up in the
  // check below.
  dbus_bus_add_match(bus->connection, "type='signal',interface='org.freedesktop.Notifications'",
                     &error.error);
  if (dbus_error_is_set(&error.error)) {
    logger().notice("cannot hear the desktop's notification service (" + error.text() +
                    "): notifications stay in the app");
    return nullptr;
  }
  // The filter keeps a raw pointer to the Bus, which stays valid because the Bus closes the
  // connection in its own destructor.
  if (!dbus_connection_add_filter(bus->connection, &Bus::filter, bus.get(), nullptr))
    return nullptr;
  // Started last, since from here on the thread reads the fields set above without a lock.
  bus->thread = std::thread([raw = bus.get()] { raw->serve(); });
  return std::unique_ptr<DesktopNotifications>(new DesktopNotifications(std::move(bus)));
}

DesktopNotifications::DesktopNotifications(std::unique_ptr<Bus> bus) : bus_(std::move(bus)) {}

// Defined here because Bus is complete only in this file, and deleting it through the unique_ptr
// needs the complete type.
DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::show(const Notification& notification) {
  {
    std::lock_guard lock(bus_->mutex);
    // Checked under the lock that serve() holds when it sets the flag; outside it, a notification
    // could join the outbox after the thread had emptied it and left.
    if (!bus_->gone) {
      bus_->outbox.push_back(notification);
      return;
    }
  }
  bus_->refuse(notification);
}

}  // namespace svc
