#include <filesystem>
#include <string>

#include "home/ShareInbox.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"

// mirvok-share FILE...: copies each picture or video into the app group under a new name that
// keeps its extension, then raises "newImagesAvailable".
int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  fnd::setConsoleVerbose(true);  // its lines are its output
  if (argc < 2) {
    fnd::print("usage: mirvok-share FILE...");
    return 2;
  }
  int copied = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path source = argv[i];
    const auto kind = mirvok::ShareInbox::classify(source);
    if (!kind) {
      fnd::print("mirvok-share: " + source.string() + " is not a picture or a video; skipped");
      continue;
    }
    const std::string prefix = *kind == mirvok::ShareInbox::Kind::video ? "shared_video_" : "shared_";
    try {
      const auto target = fnd::safeJoin(fnd::Container::appGroup(),
                                        prefix + fnd::UUID().uuidString() + source.extension().string());
      fnd::FileManager::copyItem(source, target);
      ++copied;
    } catch (const fnd::Error& e) {
      fnd::print("mirvok-share: " + e.localizedDescription());
    }
  }
  if (copied == 0) return 1;
  auto suite = fnd::UserDefaults::suite(mirvok::ShareInbox::kSuiteName);
  if (!suite) return 1;
  suite->set(mirvok::ShareInbox::kFlag, true);
  suite->synchronize();
  fnd::print("mirvok-share: " + std::to_string(copied) + " file(s) waiting for the gallery");
  return 0;
}
