#pragma once

#include <filesystem>

namespace fnd {

// The app container: $MIRVOK_HOME (default ~/.local/share/mirvok). Every accessor creates its
// folder on demand and throws FileError when that fails. The root is re-read on each call, so a
// test may change MIRVOK_HOME or call setRootForTesting() at any time.
class Container {
 public:
  static std::filesystem::path root();
  static std::filesystem::path documents();
  static std::filesystem::path applicationSupport();  // Library/Application Support
  static std::filesystem::path caches();              // Library/Caches
  static std::filesystem::path preferences();         // Library/Preferences
  static std::filesystem::path logs();                // Library/Logs
  static std::filesystem::path tmp();
  static std::filesystem::path appGroup();  // shared with the share extension

  // Creates the standard folders (Documents, Library's folders, tmp); throws FileError.
  static void layOut();

  // Points the container at `root` (an empty path goes back to $MIRVOK_HOME).
  static void setRootForTesting(const std::filesystem::path& root);
};

// Test helper: points the container at a fresh empty folder for its lifetime, then puts the
// previous root back and removes the folder. Loaded user defaults are forgotten on both ends.
class TemporaryContainer {
 public:
  TemporaryContainer();
  ~TemporaryContainer();
  TemporaryContainer(const TemporaryContainer&) = delete;
  TemporaryContainer& operator=(const TemporaryContainer&) = delete;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

}  // namespace fnd
