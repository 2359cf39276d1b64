#pragma once

#include <functional>

namespace mirvok {

// Brings every gallery photo to a thumbnail file on disk and drops the processed picture once
// the original and the thumbnail are both there. It works one photo at a time on its own queue
// and keeps no progress of its own: each photo's record and files are the progress, so a run
// that is interrupted continues at the next start. Its output is log lines (category
// "ThumbnailMigration").
namespace KivImageThumbnailMigration {

// Main thread. Starts a run unless one is under way; `completion` runs on the main thread when
// the run it joins has ended, or at once while photos still wait to be moved out of the store.
// After the first run it also starts whenever the application becomes active.
void start(std::function<void()> completion = nullptr);

// The process is ending: a run stops after the photo it is on; returns once it has, running the
// main queue meanwhile. Main thread.
void stopAndWait();

}  // namespace KivImageThumbnailMigration
}  // namespace mirvok
