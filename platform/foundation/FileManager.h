#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"

namespace fnd {

// A failed file operation; the message names the operation, the path and the system's reason.
class FileError : public Error {
 public:
  FileError(std::string_view operation, const std::filesystem::path& path, std::error_code code);
  const std::filesystem::path& path() const { return path_; }
  const std::error_code& code() const { return code_; }
  bool isNoSuchFile() const { return code_ == std::errc::no_such_file_or_directory; }

 private:
  std::filesystem::path path_;
  std::error_code code_;
};

// A name that is not a single plain file name (see safeJoin).
class UnsafePathError : public Error {
 public:
  using Error::Error;
};

// Joins `folder` and one file name. Refuses empty names, ".", "..", names holding a "/" or a
// NUL byte, and absolute names, with UnsafePathError. Every path built from a stored name, a link
// or a document goes through here.
std::filesystem::path safeJoin(const std::filesystem::path& folder, std::string_view name);

// Replaces `path` with `bytes` all at once: a temporary file in the same folder is written,
// synced and renamed over `path`, then the folder is synced. On failure the old file is
// untouched, no temporary file is left, and FileError is thrown.
void writeAtomically(const std::filesystem::path& path, std::string_view bytes);
void writeAtomically(const std::filesystem::path& path, const Data& bytes);

// The whole content of a file; FileError when it cannot be read.
Data readData(const std::filesystem::path& path);
std::string readString(const std::filesystem::path& path);

// The subset of the platform's file manager that the app uses. Operations that fail throw
// FileError naming the path.
class FileManager {
 public:
  // True when something (a file, folder or link target) exists at `path`.
  static bool fileExists(const std::filesystem::path& path);
  static bool isDirectory(const std::filesystem::path& path);
  // Creates the folder with any missing parents; an existing folder is fine.
  static void createDirectory(const std::filesystem::path& path);
  // Removes a file, or a folder with everything in it; a missing item is an error.
  static void removeItem(const std::filesystem::path& path);
  // Moves an item to `to`, which must not exist yet.
  static void moveItem(const std::filesystem::path& from, const std::filesystem::path& to);
  // Copies a file or a folder tree to `to`, which must not exist yet.
  static void copyItem(const std::filesystem::path& from, const std::filesystem::path& to);
  // The items of a folder (full paths, sorted by name).
  static std::vector<std::filesystem::path> contentsOfDirectory(
      const std::filesystem::path& folder);
  // Size in bytes of a regular file.
  static std::uint64_t fileSize(const std::filesystem::path& path);
  // Time of the last change of an item's content.
  static Date modificationDate(const std::filesystem::path& path);
  // The container's tmp/ folder.
  static std::filesystem::path temporaryDirectory();
};

}  // namespace fnd
