/*
 * Resolves the app's data root and creates its folders when they are asked for. Each accessor
 * works out the root afresh, from the test override, then the environment, then the user's home,
 * and passes the folder through ensure, which makes the root first. The override is the one piece
 * of shared state and is guarded by a mutex; TemporaryContainer swaps it and resets the user
 * defaults along with it.
 */
#include "platform/foundation/Container.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"

namespace fnd {
namespace {

std::mutex& overrideMutex() {
  static std::mutex mutex;
  return mutex;
}

std::filesystem::path& rootOverride() {
  static std::filesystem::path root;
  return root;
}

std::filesystem::path userHome() {
  // An empty HOME counts as unset; the password database is asked next.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::filesystem::path configuredRoot() {
  {
    // The lock covers just the override and is released before the environment is read.
    std::lock_guard lock(overrideMutex());
    if (!rootOverride().empty()) return rootOverride();
  }
  if (const char* home = std::getenv("MIRVOK_HOME"); home && *home) return home;
  return userHome() / ".local/share/mirvok";
}

// The data folder, made for its user alone when the app makes it: what it keeps (photos, edits,
// the sign-in) is no one else's to read.
void ensureRoot() {
  const auto root = configuredRoot();
  std::error_code e;
  // A root that already exists keeps its permissions; only a newly made one is narrowed to its
  // owner.
  if (std::filesystem::exists(root, e)) return;
  FileManager::createDirectory(root);
  std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, e);
}

std::filesystem::path ensure(const std::filesystem::path& folder) {
  // Must come before the folder is created, or the root would appear as a mere parent directory
  // and miss its permissions.
  ensureRoot();
  FileManager::createDirectory(folder);
  return folder;
}

}  // namespace

std::filesystem::path Container::root() { return ensure(configuredRoot()); }
std::filesystem::path Container::documents() { return ensure(configuredRoot() / "Documents"); }
std::filesystem::path Container::applicationSupport() {
  return ensure(configuredRoot() / "Library" / "Application Support");
}
std::filesystem::path Container::caches() {
  return ensure(configuredRoot() / "Library" / "Caches");
}
std::filesystem::path Container::preferences() {
  return ensure(configuredRoot() / "Library" / "Preferences");
}
std::filesystem::path Container::logs() { return ensure(configuredRoot() / "Library" / "Logs"); }
std::filesystem::path Container::tmp() { return ensure(configuredRoot() / "tmp"); }

void Container::layOut() {
  documents();
  applicationSupport();
  caches();
  preferences();
  tmp();
}
std::filesystem::path Container::appGroup() { return ensure(configuredRoot() / "AppGroup"); }

void Container::setRootForTesting(const std::filesystem::path& root) {
  std::lock_guard lock(overrideMutex());
  rootOverride() = root;
}

TemporaryContainer::TemporaryContainer() {
  {
    // Released before setRootForTesting, which locks the same non-recursive mutex.
    std::lock_guard lock(overrideMutex());
    previous_ = rootOverride();
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "mirvok-home-XXXXXX").string();
  // mkdtemp creates the folder and writes its final name over the X's in `pattern`. A failure
  // throws before the override has changed, so nothing needs undoing.
  if (!::mkdtemp(pattern.data()))
    throw FileError("createDirectory", pattern, std::error_code(errno, std::generic_category()));
  root_ = pattern;
  Container::setRootForTesting(root_);
  UserDefaults::resetForTesting();
}

TemporaryContainer::~TemporaryContainer() {
  // The old root and fresh defaults are in place before the folder goes, and removal errors are
  // dropped because a destructor must not throw.
  Container::setRootForTesting(previous_);
  UserDefaults::resetForTesting();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace fnd
