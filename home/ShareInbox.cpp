/*
 * Sorts the files of a shared folder into images and videos by name alone, without opening them.
 * Listing reads the folder, passes over what is not a regular file and keeps those that
 * classification gives a kind.
 */
#include "home/ShareInbox.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

constexpr std::array<const char*, 34> kImageExtensions = {
    "jpg", "jpeg", "png", "heic", "heif", "tif", "tiff", "dng", "nef", "nrw", "cr2", "cr3",
    "crw", "arw", "sr2", "srf", "raf", "rw2", "raw", "orf", "pef", "srw", "3fr", "fff",
    "iiq", "rwl", "dcr", "kdc", "mos", "mef", "erf", "mrw", "x3f", "gpr"};
constexpr std::array<const char*, 9> kVideoExtensions = {"mov", "mp4", "m4v", "qt", "hevc",
                                                         "avci", "mpg", "mpeg", "avi"};

template <size_t N>
bool contains(const std::array<const char*, N>& list, const std::string& value) {
  // Comparing with a std::string compares the characters, not the pointers.
  return std::any_of(list.begin(), list.end(), [&](const char* e) { return value == e; });
}

}  // namespace

std::optional<ShareInbox::Kind> ShareInbox::classify(const std::filesystem::path& file) {
  // The extension comes with its dot: "a.HEIC" gives ".HEIC", then "HEIC", then "heic", which is
  // how the lists spell it.
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  // The prefix is matched with its case and outranks the extension, so "shared_video_2.jpg" is a
  // video.
  if (file.filename().string().rfind("shared_video_", 0) == 0 || contains(kVideoExtensions, extension))
    return Kind::video;
  if (contains(kImageExtensions, extension)) return Kind::image;
  return std::nullopt;
}

std::optional<std::vector<ShareInbox::Item>> ShareInbox::list(const std::filesystem::path& container) {
  std::vector<std::filesystem::path> files;
  try {
    files = fnd::FileManager::contentsOfDirectory(container);
  } catch (const fnd::Error& e) {
    fnd::print("❌ Error loading shared images: " + e.localizedDescription());
    return std::nullopt;
  }
  std::vector<Item> items;
  for (const auto& file : files) {
    std::error_code ec;
    // With an error code, a file that vanished after the listing is skipped instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    if (auto kind = classify(file)) items.push_back({file, *kind});
  }
  return items;
}

}  // namespace mirvok
