/*
 * Wraps POSIX calls and std::filesystem so that a failure surfaces as a FileError with the
 * operation, the path and the system's reason. Both writeAtomically overloads go through
 * writeAtomicallyImpl, which fills a temporary file beside the target and renames it into place,
 * and readData converts what readString returns. The FileManager methods collect std::error_code
 * values or errno and throw from them, except fileExists and isDirectory, which answer false on an
 * error.
 */
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/foundation/Container.h"

namespace fs = std::filesystem;

namespace fnd {
namespace {

// Has to be read before another system call can change errno, so code that cleans up first keeps
// the result in a local.
std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

std::string describe(std::string_view operation, const fs::path& path, std::error_code code) {
  std::string message(operation);
  message += " \"" + path.string() + "\": " + code.message();
  return message;
}

void writeAllOrThrow(int fd, const char* data, size_t size, const fs::path& path) {
  // write may take fewer bytes than asked. If 1024 of 4096 are taken, data moves on by 1024 and
  // 3072 remain for the next round.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A signal arrived before anything was written, so the same range is tried again.
      if (errno == EINTR) continue;
      throw FileError("write", path, lastError());
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void writeAtomicallyImpl(const fs::path& path, const char* data, size_t size) {
  // A bare name such as "a.json" has no parent, so the current folder is used. The temporary file
  // must share the target's folder because rename cannot cross file systems.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  // A path that ends in a slash, such as "dir/", has no file name to replace.
  if (path.filename().empty())
    throw FileError("write", path, std::make_error_code(std::errc::is_a_directory));
  // For "/data/a.json" this is "/data/.a.json.tmp-XXXXXX". mkostemp replaces the X's in place, so
  // the same string later serves rename and unlink.
  std::string tempName = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
  if (fd < 0) throw FileError("write", path, lastError());
  try {
    struct stat old {};
    // mkostemp makes the file with mode 0600, so the mode of an existing target is carried over
    // and a new file gets 0644. fchmod sets these bits regardless of the umask.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) throw FileError("write", path, lastError());
    writeAllOrThrow(fd, data, size, path);
    // The content has to reach the disk before the rename, or a crash could leave the final name
    // on an incomplete file.
    if (::fsync(fd) != 0) throw FileError("sync", path, lastError());
    const int closed = ::close(fd);
    // Cleared before the throw so that the handler does not close the descriptor twice; its number
    // may already belong to a file opened by another thread.
    fd = -1;
    if (closed != 0) throw FileError("write", path, lastError());
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(tempName.c_str());
    throw;
  }
  // Replaces an existing file in one step, so readers see either the old content or the new. It
  // fails when the target is a folder.
  if (::rename(tempName.c_str(), path.c_str()) != 0) {
    const auto code = lastError();
    ::unlink(tempName.c_str());
    throw FileError("write", path, code);
  }
  // Syncing the folder makes the rename itself durable. The new content is already in place by
  // now, so a folder that cannot be opened does not fail the write.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace

FileError::FileError(std::string_view operation, const fs::path& path, std::error_code code)
    : Error(describe(operation, path, code)), path_(path), code_(code) {}

fs::path safeJoin(const fs::path& folder, std::string_view name) {
  auto refuse = [&](std::string_view why) {
    std::string shown;
    // A NUL byte is spelled out as \0, since it would otherwise cut the message short when read
    // through what().
    for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw UnsafePathError("join \"" + shown + "\" to \"" + folder.string() +
                          "\": " + std::string(why));
  };
  if (name.empty()) refuse("empty file name");
  if (name == "." || name == "..") refuse("not a file name");
  if (name.find('\0') != std::string_view::npos) refuse("file name holds a NUL byte");
  // Also catches absolute names, for which the / operator of std::filesystem::path would discard
  // folder altogether.
  if (name.find('/') != std::string_view::npos) refuse("file name holds a path separator");
  return folder / fs::path(std::string(name));
}

void writeAtomically(const fs::path& path, std::string_view bytes) {
  writeAtomicallyImpl(path, bytes.data(), bytes.size());
}

void writeAtomically(const fs::path& path, const Data& bytes) {
  writeAtomicallyImpl(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string readString(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("read", path, lastError());
  std::string out;
  char buffer[65536];
  for (;;) {
    // Reads until end of file and does not depend on a size asked for beforehand.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const auto code = lastError();
      ::close(fd);
      throw FileError("read", path, code);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Data readData(const fs::path& path) { return dataFromString(readString(path)); }

bool FileManager::fileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool FileManager::isDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

void FileManager::createDirectory(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) throw FileError("createDirectory", path, ec);
  // Success from create_directories is not taken as proof that path is a folder, so the result is
  // checked.
  if (!fs::is_directory(path, ec))
    throw FileError("createDirectory", path, std::make_error_code(std::errc::not_a_directory));
}

void FileManager::removeItem(const fs::path& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as present and can be
  // removed. The check is needed because remove_all does not treat a missing path as an error.
  if (!fs::exists(fs::symlink_status(path, ec)))
    throw FileError("removeItem", path, std::make_error_code(std::errc::no_such_file_or_directory));
  fs::remove_all(path, ec);
  if (ec) throw FileError("removeItem", path, ec);
}

void FileManager::moveItem(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(from, ec)))
    throw FileError("moveItem", from, std::make_error_code(std::errc::no_such_file_or_directory));
  // rename would silently replace an existing file.
  if (fs::exists(fs::symlink_status(to, ec)))
    throw FileError("moveItem", to, std::make_error_code(std::errc::file_exists));
  fs::rename(from, to, ec);
  // Across file systems the move becomes a copy and a removal. copyItem throws on failure, so the
  // source is removed only after a full copy, and remove_all overwrites ec with its own outcome.
  if (ec == std::errc::cross_device_link) {
    copyItem(from, to);
    fs::remove_all(from, ec);
  }
  if (ec) throw FileError("moveItem", from, ec);
}

void FileManager::copyItem(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(from, ec)))
    throw FileError("copyItem", from, std::make_error_code(std::errc::no_such_file_or_directory));
  if (fs::exists(fs::symlink_status(to, ec)))
    throw FileError("copyItem", to, std::make_error_code(std::errc::file_exists));
  // Symbolic links are copied as links and not followed.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    // A separate code, so that the cleanup does not overwrite the reason reported below.
    std::error_code ignored;
    fs::remove_all(to, ignored);
    throw FileError("copyItem", from, ec);
  }
}

std::vector<fs::path> FileManager::contentsOfDirectory(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> items;
  // it.increment(ec) reports through ec where ++ would throw a std::filesystem error. A folder
  // that cannot be opened sets ec too and skips the loop.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    items.push_back(it->path());
  if (ec) throw FileError("contentsOfDirectory", folder, ec);
  // The system lists entries in no particular order.
  std::sort(items.begin(), items.end());
  return items;
}

std::uint64_t FileManager::fileSize(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw FileError("fileSize", path, ec);
  return size;
}

Date FileManager::modificationDate(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw FileError("modificationDate", path, lastError());
  // Nanoseconds become the fraction: 10 s and 500000000 ns give 10.5.
  return Date::fromTimeIntervalSince1970(static_cast<double>(info.st_mtim.tv_sec) +
                                         static_cast<double>(info.st_mtim.tv_nsec) * 1e-9);
}

fs::path FileManager::temporaryDirectory() { return Container::tmp(); }

}  // namespace fnd
