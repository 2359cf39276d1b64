#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

class URL;

// One name=value pair of a URL query; `value` is absent for an item written without "=".
struct URLQueryItem {
  std::string name;
  std::optional<std::string> value;
  friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

// The parts of a URL, parsed strictly by RFC 3986: a character that the grammar does not allow
// in its part, or a "%" not followed by two hex digits, makes the whole text unparsable.
// Getters without "percentEncoded" in their name give decoded text; setters take decoded text
// and percent-encode what their part does not allow.
class URLComponents {
 public:
  URLComponents() = default;
  explicit URLComponents(const URL& url);
  static std::optional<URLComponents> fromString(std::string_view text);

  const std::optional<std::string>& scheme() const { return scheme_; }
  void setScheme(std::optional<std::string> scheme) { scheme_ = std::move(scheme); }
  std::optional<std::string> user() const;
  void setUser(const std::optional<std::string>& user);
  std::optional<std::string> host() const;
  void setHost(const std::optional<std::string>& host);
  std::optional<int> port() const { return port_; }
  void setPort(std::optional<int> port) { port_ = port; }
  std::string path() const;
  void setPath(std::string_view path);
  const std::string& percentEncodedPath() const { return path_; }
  std::optional<std::string> query() const;
  const std::optional<std::string>& percentEncodedQuery() const { return query_; }
  void setPercentEncodedQuery(std::optional<std::string> query) { query_ = std::move(query); }
  std::optional<std::string> fragment() const;
  void setFragment(const std::optional<std::string>& fragment);

  // Items of the query split at "&" and the first "=", names and values percent-decoded ("+"
  // stays "+"); a part that does not decode to UTF-8 is kept as written. Absent without a query.
  std::optional<std::vector<URLQueryItem>> queryItems() const;
  // Names and values are encoded with the query set less "&" and "="; absent removes the query.
  void setQueryItems(const std::optional<std::vector<URLQueryItem>>& items);

  // The text of the parts, or nothing when they do not form a valid URL (an invalid scheme, a
  // path not starting with "/" after a host, a part set with characters its grammar forbids).
  std::optional<std::string> string() const;
  std::optional<URL> url() const;

 private:
  friend class URL;
  // Percent-encoded, as they stand in the text.
  std::optional<std::string> scheme_, user_, password_, host_, query_, fragment_;
  std::optional<int> port_;
  std::string path_;
};

}  // namespace fnd
