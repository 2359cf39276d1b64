/*
 * Holds a URL as parsed components together with its text, and makes changed URLs by editing the
 * path and composing the components again. Reading functions use the decoded path, while the
 * editing ones work on the percent-encoded path, so existing escapes stay as written. Both find
 * the last segment and its extension with the same two helpers.
 */
#include "platform/foundation/URL.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/PercentEncoding.h"

namespace fnd {
namespace {

// Last segment of a "/"-separated path, ignoring trailing slashes: {start, length}.
std::pair<size_t, size_t> lastSegment(std::string_view path) {
  // For "/a/b//" the end moves back from 6 to 4, the slash before it is at 2, and the result is
  // {3, 1}, "b". A path of slashes alone gives {0, 1}, and an empty one {0, 0}.
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  if (end == 1 && path[0] == '/') return {0, 1};
  const size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
  const size_t start = (slash == std::string_view::npos || end == 0) ? 0 : slash + 1;
  return {start, end - start};
}

// Position of the extension's "." in a segment, or npos.
size_t extensionDot(std::string_view segment) {
  const size_t dot = segment.rfind('.');
  // Without a dot, npos + 1 wraps to 0; whether or not that equals the size, npos is returned.
  if (dot == 0 || dot + 1 == segment.size()) return std::string_view::npos;
  return dot;
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto parts = URLComponents::fromString(text);
  if (!parts) return std::nullopt;
  return URL(std::move(*parts), std::string(text));
}

URL URL::fileURL(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  URLComponents parts;
  parts.setScheme("file");
  parts.setHost("");
  parts.setPath(absolute.string());
  return *parts.url();
}

std::string URL::path() const {
  std::string p = parts_.path();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool URL::isFileURL() const {
  const auto& s = parts_.scheme();
  if (!s) return false;
  std::string lower = *s;
  // Makes "FILE" count as well. The unsigned char parameter matters because tolower is undefined
  // for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return lower == "file";
}

std::string URL::lastPathComponent() const {
  const std::string p = parts_.path();
  const auto [start, length] = lastSegment(p);
  return p.substr(start, length);
}

std::string URL::pathExtension() const {
  const std::string last = lastPathComponent();
  const size_t dot = extensionDot(last);
  return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

URL URL::appendingPathComponent(std::string_view component) const {
  std::string p = parts_.percentEncodedPath();
  // "/a" and "/a/" both give "/a/b" for "b", and an empty path gains a leading slash.
  if (p.empty() || p.back() != '/') p += '/';
  p += addingPercentEncoding(component, CharacterSet::urlPathAllowed());
  return withEncodedPath(std::move(p));
}

URL URL::deletingPathExtension() const {
  std::string p = parts_.percentEncodedPath();
  const auto [start, length] = lastSegment(p);
  const size_t dot = extensionDot(std::string_view(p).substr(start, length));
  if (dot == std::string::npos) return *this;
  // For "/a/b.txt/" start is 3, dot 1 and length 5, so four characters go from index 4 and "/a/b/"
  // keeps its trailing slash.
  p.erase(start + dot, length - dot);
  return withEncodedPath(std::move(p));
}

URL URL::withEncodedPath(std::string path) const {
  URLComponents parts = parts_;
  // The path is already encoded, so it is stored directly; setPath takes unencoded text.
  parts.path_ = std::move(path);
  // If the changed parts form no URL, the caller gets this one back unchanged.
  if (auto url = parts.url()) return *url;
  return *this;
}

}  // namespace fnd
