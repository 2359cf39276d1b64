/*
 * Asks the XDG desktop portal over D-Bus for its file dialog and reports how that ended. open()
 * starts one thread per request, which joins the bus, listens for the answer, sends OpenFile and
 * then polls until a Response signal, a failure or close(). Outcomes cross back through deliver(),
 * which queues them on the main queue, where `closed` lets at most one completion run. close(),
 * also called by the destructor, joins the thread, so the Call both sides use outlives the bus
 * work.
 */
#include "platform/uikit/FileChooserPortal.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/BusError.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/PercentEncoding.h"

namespace ui {
namespace {

constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// The longest one wait on the bus lasts, and so about how late the loop in serve() sees that
// close() was called.
constexpr int kPollMs = 50;
// Starting the portal on first use can take a while; the user's time in the dialog is not
// bounded (that comes as a signal).
constexpr int kCallTimeoutMs = 30000;
// How long a chooser given up waits for the desktop to name its dialog, so as to close it.
constexpr int kCloseWaitMs = 5000;

const fnd::Logger& logger() {
  static const fnd::Logger l("com.mirvok.uikit", "file-chooser");
  return l;
}

// Appends the option `name` whose variant holds what `fill` appends with `signature`.
template <class Fill>
bool appendOption(DBusMessageIter& options, const char* name, const char* signature, Fill fill) {
  // The && chain carries the order: dict entry, key, variant, value, then the containers closed
  // from the inside out. The first call that fails ends it, and the false makes openFileCall drop
  // the whole message.
  DBusMessageIter entry, variant;
  return dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name) &&
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant) &&
         fill(variant) && dbus_message_iter_close_container(&entry, &variant) &&
         dbus_message_iter_close_container(&options, &entry);
}

// libdbus takes the address of the char pointer, not the pointer itself, and copies the text into
// the message, so `s` need not outlive the call.
bool appendString(DBusMessageIter& it, const std::string& s) {
  const char* c = s.c_str();
  return dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &c);
}

// One filter, (sa(us)): its name and its MIME types (kind 1).
bool appendFilter(DBusMessageIter& it, const FileChooserPortal::Filter& filter) {
  // The array's element signature is given up front, so a filter with no MIME types still makes a
  // well-formed, empty array.
  DBusMessageIter entry, patterns;
  if (!dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &entry) ||
      !appendString(entry, filter.name) ||
      !dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "(us)", &patterns))
    return false;
  for (const auto& mime : filter.mimeTypes) {
    DBusMessageIter pattern;
    const dbus_uint32_t kind = 1;
    if (!dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern) ||
        !dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &kind) ||
        !appendString(pattern, mime) || !dbus_message_iter_close_container(&patterns, &pattern))
      return false;
  }
  return dbus_message_iter_close_container(&entry, &patterns) &&
         dbus_message_iter_close_container(&it, &entry);
}

// Arguments go in the order parent window, title, options. The caller must unref the message; null
// means that it could not be built. Optional parts are left out, not sent empty: without filters
// there is neither "filters" nor "current_filter".
DBusMessage* openFileCall(const FileChooserPortal::Request& request, const std::string& token) {
  DBusMessage* call = dbus_message_new_method_call(kPortalService, kPortalPath, kFileChooser,
                                                   "OpenFile");
  if (!call) return nullptr;
  DBusMessageIter args, options;
  dbus_message_iter_init_append(call, &args);
  // libdbus reads a boolean as 32 bits through its address, so these are dbus_bool_t; given the
  // address of a C++ bool it would read past it.
  const dbus_bool_t multiple = request.multiple, modal = TRUE;
  bool built = appendString(args, request.parentWindow) && appendString(args, request.title) &&
               dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options) &&
               appendOption(options, "handle_token", "s",
                            [&](DBusMessageIter& v) -> bool { return appendString(v, token); }) &&
               appendOption(options, "multiple", "b", [&](DBusMessageIter& v) -> bool {
                 return dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &multiple);
               }) &&
               appendOption(options, "modal", "b", [&](DBusMessageIter& v) -> bool {
                 return dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &modal);
               });
  if (built && !request.filters.empty())
    built = appendOption(options, "filters", "a(sa(us))",
                         [&](DBusMessageIter& v) -> bool {
                           DBusMessageIter list;
                           if (!dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "(sa(us))",
                                                                 &list))
                             return false;
                           for (const auto& f : request.filters)
                             if (!appendFilter(list, f)) return false;
                           return dbus_message_iter_close_container(&v, &list);
                         }) &&
            appendOption(options, "current_filter", "(sa(us))", [&](DBusMessageIter& v) -> bool {
              // The chosen filter is sent as the whole struct again, not as an index into the
              // list.
              return appendFilter(v, request.filters.front());
            });
  if (built && request.folder)
    // A path as bytes ending in NUL, as the portal takes it.
    built = appendOption(options, "current_folder", "ay", [&](DBusMessageIter& v) -> bool {
      DBusMessageIter bytes;
      const char* data = request.folder->c_str();
      // The + 1 takes in the NUL that c_str() ends with: "/tmp" goes out as 5 bytes.
      const int length = int(request.folder->size() + 1);
      return dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "y", &bytes) &&
             dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, length) &&
             dbus_message_iter_close_container(&v, &bytes);
    });
  // After a failed append the message is unfit for sending, so it is released here.
  if (!built || !dbus_message_iter_close_container(&args, &options)) {
    dbus_message_unref(call);
    return nullptr;
  }
  return call;
}

// The "uris" of a Response's results, a{sv}.
std::vector<std::string> urisOf(DBusMessageIter& results) {
  // Other keys, and values of another type, are passed over, so an unexpected answer gives an
  // empty list and not a failure. Past the last element the iterator's type is DBUS_TYPE_INVALID,
  // which ends both loops and covers an empty array too.
  std::vector<std::string> uris;
  DBusMessageIter entry;
  dbus_message_iter_recurse(&results, &entry);
  for (; dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&entry)) {
    DBusMessageIter kv, variant, list;
    dbus_message_iter_recurse(&entry, &kv);
    const char* key = nullptr;
    if (dbus_message_iter_get_arg_type(&kv) != DBUS_TYPE_STRING) continue;
    dbus_message_iter_get_basic(&kv, &key);
    if (std::string(key) != "uris" || !dbus_message_iter_next(&kv) ||
        dbus_message_iter_get_arg_type(&kv) != DBUS_TYPE_VARIANT)
      continue;
    dbus_message_iter_recurse(&kv, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) continue;
    dbus_message_iter_recurse(&variant, &list);
    for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING;
         dbus_message_iter_next(&list)) {
      const char* uri = nullptr;
      dbus_message_iter_get_basic(&list, &uri);
      // Copied, since libdbus's pointer leads into the message and does not outlast it.
      uris.push_back(uri);
    }
  }
  return uris;
}

}  // namespace

// The state of one request, used from the main queue and from the bus thread. Blocks on the main
// queue hold it weakly and may find it gone.
struct FileChooserPortal::Call : std::enable_shared_from_this<Call> {
  std::string address;
  Request request;
  Completion completion;
  // Written by close() and read on the bus thread, hence atomic.
  std::atomic<bool> stopping{false};
  bool closed = false;  // main queue
  std::thread thread;
  // Bus thread only.
  DBusConnection* connection = nullptr;
  std::vector<std::string> handles;  // the request's object path, as foreseen and as answered
  // Set as soon as an outcome is queued, before the main queue has run it. It ends the loop in
  // serve() and makes filter() pass over later Responses.
  bool answered = false;

  // Called on the bus thread, so it leaves `closed` to the block. There the flag is set before the
  // completion runs: a second outcome, such as the bus going away right after the answer, is
  // dropped.
  void deliver(Outcome outcome, std::vector<std::string> paths) {
    answered = true;
    std::weak_ptr<Call> weak = shared_from_this();
    fnd::DispatchQueue::main()->async([weak, outcome, paths = std::move(paths)] {
      // The strong reference keeps the Call, and the completion being run, alive even if that
      // completion destroys the portal.
      auto call = weak.lock();
      if (!call || call->closed) return;
      call->closed = true;
      if (call->completion) call->completion(outcome, paths);
    });
  }

  void unavailable(const std::string& why) {
    logger().notice("no desktop file chooser (" + why + "): the app's own one opens");
    deliver(Outcome::unavailable, {});
  }

  // Given an error to fill, dbus_bus_add_match waits for the bus's reply, so the bus has dealt
  // with the rule before serve() goes on to send OpenFile.
  void listenAt(const std::string& path) {
    handles.push_back(path);
    fnd::BusError error;
    dbus_bus_add_match(connection,
                       ("type='signal',interface='" + std::string(kRequest) +
                        "',member='Response',path='" + path + "'")
                           .c_str(),
                       &error.error);
  }

  // libdbus calls this on the bus thread, from within dbus_connection_read_write_dispatch; `data`
  // is the Call handed to dbus_connection_add_filter. Messages other than our Response are
  // returned as not handled, so that libdbus goes on with them.
  static DBusHandlerResult filter(DBusConnection*, DBusMessage* message, void* data) {
    auto& call = *static_cast<Call*>(data);
    if (!dbus_message_is_signal(message, kRequest, "Response") || call.answered)
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* path = dbus_message_get_path(message);
    if (!path || std::find(call.handles.begin(), call.handles.end(), path) == call.handles.end())
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    DBusMessageIter args;
    // Stays 3 when the signal has no leading uint32, which then counts as a failure and not as a
    // choice or a cancel.
    dbus_uint32_t response = 3;
    if (dbus_message_iter_init(message, &args) &&
        dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32)
      dbus_message_iter_get_basic(&args, &response);
    // 1 is the dialog's Cancel; 2 its other ends (Escape, the frame's close), the user's too.
    if (response == 1 || response == 2) {
      call.deliver(Outcome::cancelled, {});
    } else if (response != 0) {
      call.unavailable("the dialog ended with code " + std::to_string(response));
    } else {
      std::vector<std::string> paths;
      if (dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY)
        for (const auto& uri : urisOf(args)) {
          // One URI without a local path is logged and left out; it does not spoil the others.
          if (auto p = pathOfURI(uri))
            paths.push_back(*p);
          else
            logger().error("the desktop chose a file that is not on this machine: " + uri);
        }
      call.deliver(paths.empty() ? Outcome::cancelled : Outcome::picked, std::move(paths));
    }
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  void run() {
    fnd::BusError error;
    // Private, so that it may be closed below: a connection libdbus shares within the process must
    // not be closed by one of its users.
    connection = dbus_connection_open_private(address.c_str(), &error.error);
    if (!connection) return unavailable("no session bus at " + address + ": " + error.text());
    // Keeps libdbus from ending the process when the bus goes; the loop in serve() learns of it
    // from a false return instead.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    // serve() can return at many stages and leaves the connection to the two calls below. A
    // private connection must be closed before its last reference goes.
    serve();
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }

  // The order matters: registering gives the unique name, the name gives the path to listen at,
  // and the filter and the match both stand before the call is sent.
  void serve() {
    fnd::BusError error;
    if (!dbus_bus_register(connection, &error.error))
      return unavailable("cannot join the session bus: " + error.text());
    // The request's path is foreseen from the token, so its answer cannot come before we listen.
    static std::atomic<unsigned> counter{0};
    // The counter is shared by the threads of all requests in the process, so each gets a token of
    // its own.
    const std::string token = "mirvok" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    // ":1.42" loses its colon and has its dot replaced, which gives "1_42", the form a request's
    // path has the sender in.
    std::string sender = dbus_bus_get_unique_name(connection);
    sender.erase(0, sender.find_first_not_of(':'));
    for (char& c : sender)
      if (c == '.') c = '_';
    if (!dbus_connection_add_filter(connection, &Call::filter, this, nullptr))
      return unavailable("out of memory");
    listenAt(std::string(kPortalPath) + "/request/" + sender + "/" + token);
    DBusMessage* message = openFileCall(request, token);
    if (!message) return unavailable("cannot build the request");
    DBusPendingCall* pending = nullptr;
    const bool sent = dbus_connection_send_with_reply(connection, message, &pending, kCallTimeoutMs);
    // The connection holds a reference of its own until the message is out.
    dbus_message_unref(message);
    // libdbus can report success and still leave `pending` null, when the connection is already
    // down, so both are tested.
    if (!sent || !pending) return unavailable("cannot send the request");
    // The call's reply names the request; false when it failed (the chooser is then given up).
    bool asked = false;
    // Uses up the pending call and sets `pending` to null, so that no later branch releases it
    // twice. A timeout ends here as well, since libdbus then makes an error reply itself.
    const auto takeReply = [&]() -> bool {
      DBusMessage* reply = dbus_pending_call_steal_reply(pending);
      dbus_pending_call_unref(pending);
      pending = nullptr;
      const char* handle = nullptr;
      if (!reply) {
        unavailable("no answer");
        return false;
      }
      if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
        dbus_set_error_from_message(&error.error, reply);
        dbus_message_unref(reply);
        unavailable(error.text());
        return false;
      }
      if (dbus_message_get_args(reply, &error.error, DBUS_TYPE_OBJECT_PATH, &handle,
                                DBUS_TYPE_INVALID) &&
          std::find(handles.begin(), handles.end(), handle) == handles.end())
        listenAt(handle);  // an older portal names the request itself
      // `handle` points into the reply and must not be used after this; listenAt() keeps a copy.
      dbus_message_unref(reply);
      // Also reached when the reply holds no object path; the foreseen one then stays the last
      // handle.
      return asked = true;
    };
    // The Response may come before the call's reply. `answered` can then end the loop with
    // `pending` still set, to be released further down.
    while (!stopping && !answered) {
      if (!dbus_connection_read_write_dispatch(connection, kPollMs)) {
        if (pending) dbus_pending_call_unref(pending);
        return unavailable("the session bus went away");
      }
      if (pending && dbus_pending_call_get_completed(pending) && !takeReply()) return;
    }
    // Given up before the desktop answered the call: its reply, soon due, names the dialog to
    // close. The wait is bounded, as the window waits for this thread.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWaitMs);
    while (pending && stopping && !answered && !dbus_pending_call_get_completed(pending) &&
           std::chrono::steady_clock::now() < giveUpAt)
      if (!dbus_connection_read_write_dispatch(connection, kPollMs)) break;
    // Sets `asked`, and may add the handle that the Close below needs. A failure found here
    // reaches no completion, as close() has set `closed` by then.
    if (pending && dbus_pending_call_get_completed(pending) && !answered && !takeReply()) return;
    if (pending) dbus_pending_call_unref(pending);
    // handles.back() is the path the reply named if that differed, else the foreseen one.
    if (stopping && asked && !answered) {
      // Closed from the app: the desktop's dialog goes too.
      DBusMessage* close =
          dbus_message_new_method_call(kPortalService, handles.back().c_str(), kRequest, "Close");
      if (close) {
        // No reply is asked for. The flush is needed because run() closes the connection next, and
        // a message still queued would be lost.
        dbus_connection_send(connection, close, nullptr);
        dbus_connection_flush(connection);
        dbus_message_unref(close);
      }
    }
  }
};

std::optional<std::string>& FileChooserPortal::busAddress() {
  static std::optional<std::string> address;
  return address;
}

std::string& FileChooserPortal::parentWindow() {
  static std::string window;
  return window;
}

std::unique_ptr<FileChooserPortal> FileChooserPortal::open(const std::string& busAddress,
                                                           Request request,
                                                           Completion completion) {
  // A static's initializer runs once even with several callers, so libdbus's locking is set up
  // before the first bus thread starts.
  static const bool threads = dbus_threads_init_default();
  (void)threads;
  auto call = std::make_shared<Call>();
  call->address = busAddress;
  call->request = std::move(request);
  call->completion = std::move(completion);
  // The thread does not own the Call. Were it the last owner, the Call would be destroyed on its
  // own thread with `thread` still joinable, which ends the process.
  call->thread = std::thread([raw = call.get()] { raw->run(); });
  return std::unique_ptr<FileChooserPortal>(new FileChooserPortal(std::move(call)));
}

// Belongs on the main queue, where `closed` is used; with it set, an outcome already queued is
// dropped. The join can block the caller: about one poll while the dialog is open, up to some 5
// seconds while the OpenFile reply is outstanding. A second call finds nothing to join.
void FileChooserPortal::close() {
  call_->closed = true;
  call_->stopping = true;
  if (call_->thread.joinable()) call_->thread.join();
}

FileChooserPortal::~FileChooserPortal() { close(); }

std::optional<std::string> FileChooserPortal::pathOfURI(const std::string& uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
  const size_t slash = uri.find('/', scheme.size());
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = uri.substr(scheme.size(), slash - scheme.size());
  if (!host.empty() && host != "localhost") return std::nullopt;
  auto path = fnd::removingPercentEncoding(std::string_view(uri).substr(slash));
  // A decoded %00 would cut the path short wherever it is used as a C string, so such a URI is
  // refused.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace ui
