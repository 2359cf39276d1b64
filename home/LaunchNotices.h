#pragma once

#include <string>
#include <vector>

namespace mirvok {

// What the next start tells the person about how the last run ended (an import cut short, an
// export stopped), kept in a file of the container until the gallery shows it.
struct LaunchNotice {
  std::string title, message;
  bool operator==(const LaunchNotice&) const = default;
};

class LaunchNotices {
 public:
  // Adds a notice to those kept (once: one already kept is not added again); a failure to write
  // is logged.
  static void record(const LaunchNotice& notice);
  // The kept notices, oldest first, and none kept after; an unreadable file gives none.
  static std::vector<LaunchNotice> take();

  static constexpr const char* kExportStoppedTitle = "Export stopped";
  static constexpr const char* kExportStoppedMessage =
      "mirvok closed before your export finished. Its unfinished file was removed; export it "
      "again from the editor.";
};

}  // namespace mirvok
