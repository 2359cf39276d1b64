#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <system_error>

namespace fnd {
namespace {

bool isSingleName(std::string_view s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

// A subdirectory may have several components, each a single name.
bool isRelativeFolder(std::string_view s) {
  if (s.empty()) return true;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string_view::npos) end = s.size();
    if (!isSingleName(s.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::filesystem::path defaultRoot() {
  if (const char* env = std::getenv("MIRVOK_BUNDLE"); env != nullptr && *env != '\0') {
    return env;
  }
#ifdef MIRVOK_DEFAULT_BUNDLE
  return MIRVOK_DEFAULT_BUNDLE;
#else
  return "bundle";
#endif
}

std::string percentEncoded(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

Bundle::Bundle(std::filesystem::path root) : root_(std::move(root)) {}

const Bundle& Bundle::main() {
  static const Bundle bundle(defaultRoot());
  return bundle;
}

std::optional<std::filesystem::path> Bundle::path(std::string_view forResource,
                                                  std::string_view withExtension,
                                                  std::string_view subdirectory) const {
  if (!isSingleName(forResource) || !isRelativeFolder(subdirectory)) return std::nullopt;
  if (!withExtension.empty() && !isSingleName(withExtension)) return std::nullopt;
  std::string file(forResource);
  if (!withExtension.empty()) {
    file += '.';
    file += withExtension;
  }
  std::filesystem::path p = root_;
  if (!subdirectory.empty()) p /= std::string(subdirectory);
  p /= file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return std::filesystem::absolute(p, ec);
}

std::optional<std::string> Bundle::url(std::string_view forResource, std::string_view withExtension,
                                       std::string_view subdirectory) const {
  auto p = path(forResource, withExtension, subdirectory);
  if (!p) return std::nullopt;
  return "file://" + percentEncoded(p->string());
}

}  // namespace fnd
