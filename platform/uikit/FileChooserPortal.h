#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// Asks the desktop's own file chooser for files to open: the XDG desktop portal's
// org.freedesktop.portal.FileChooser.OpenFile on the session bus. The bus is served on a thread
// of its own, so the window goes on while the desktop's dialog is open; the answer (the
// org.freedesktop.portal.Request's Response signal) comes back on the main queue.
class FileChooserPortal {
 public:
  // A named choice of the dialog's filter menu: MIME types, "image/*" style patterns allowed.
  struct Filter {
    std::string name;
    std::vector<std::string> mimeTypes;
  };
  struct Request {
    std::string title = "Open";
    bool multiple = false;
    std::vector<Filter> filters;  // the first is chosen at start
    std::optional<std::string> folder;
    // The window the dialog belongs to, as the portal names windows ("x11:<id in hex>"); empty
    // for none.
    std::string parentWindow;
  };
  enum class Outcome {
    picked,       // the files, local paths in the dialog's order
    cancelled,    // the user closed the dialog (its Cancel, Escape or its frame's close)
    unavailable,  // no bus, no portal, or it failed: the caller shows a chooser of its own
  };
  // Called once on the main queue, never after close().
  using Completion = std::function<void(Outcome, const std::vector<std::string>& paths)>;

  // The bus pickers ask the desktop on: set by the window host to the session bus; none (the
  // default, headless and in tests) keeps them to the app's own chooser.
  static std::optional<std::string>& busAddress();
  // The app's window, as a Request's parentWindow: set by the window host on X.
  static std::string& parentWindow();

  static std::unique_ptr<FileChooserPortal> open(const std::string& busAddress, Request request,
                                                 Completion completion);
  // Closes the desktop's dialog when it is still open.
  ~FileChooserPortal();
  FileChooserPortal(const FileChooserPortal&) = delete;
  FileChooserPortal& operator=(const FileChooserPortal&) = delete;
  void close();

  // The local path of a file:// URI (percent escapes decoded); none for another scheme or host.
  static std::optional<std::string> pathOfURI(const std::string& uri);

 private:
  struct Call;
  explicit FileChooserPortal(std::shared_ptr<Call> call) : call_(std::move(call)) {}
  std::shared_ptr<Call> call_;
};

}  // namespace ui
