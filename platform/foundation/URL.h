#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URLComponents.h"

namespace fnd {

// An absolute or relative URL, kept as its text. Parsing is the strict RFC 3986 grammar of
// URLComponents; malformed or empty text gives nothing.
class URL {
 public:
  static std::optional<URL> fromString(std::string_view text);
  // "file://" and the absolute, percent-encoded path (a relative path is taken from the current
  // directory).
  static URL fileURL(const std::filesystem::path& path);

  const std::string& absoluteString() const { return string_; }
  const std::optional<std::string>& scheme() const { return parts_.scheme(); }
  std::optional<std::string> host() const { return parts_.host(); }
  std::optional<int> port() const { return parts_.port(); }
  std::optional<std::string> user() const { return parts_.user(); }
  // Decoded path without a trailing "/" (except for the root itself).
  std::string path() const;
  // The query as written (percent-encoded).
  const std::optional<std::string>& query() const { return parts_.percentEncodedQuery(); }
  std::optional<std::string> fragment() const { return parts_.fragment(); }
  bool isFileURL() const;

  std::string lastPathComponent() const;
  // Text after the last "." of the last path component; empty for "name", ".hidden" or "name.".
  std::string pathExtension() const;
  [[nodiscard]] URL appendingPathComponent(std::string_view component) const;
  [[nodiscard]] URL deletingPathExtension() const;

  friend bool operator==(const URL& a, const URL& b) { return a.string_ == b.string_; }

 private:
  friend class URLComponents;
  URL(URLComponents parts, std::string text) : parts_(std::move(parts)), string_(std::move(text)) {}
  URL withEncodedPath(std::string path) const;

  URLComponents parts_;
  std::string string_;
};

}  // namespace fnd
