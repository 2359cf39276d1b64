/*
 * Splits URL text into parts, lets them be read and changed, and joins them again. Parts are kept
 * percent-encoded, so getters decode on the way out and most setters encode on the way in. Parsing
 * checks each part against its character set at once, while setters accept what they are given.
 * That is why string() checks everything again before joining, and url() builds on string().
 */
#include "platform/foundation/URLComponents.h"

#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URL.h"

namespace fnd {
namespace {

// Compares with ASCII ranges, so the result does not depend on the locale and a negative char is
// simply not a letter.
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Every character is in `allowed` or part of a "%XX" escape.
bool isEncodedText(std::string_view s, const CharacterSet& allowed) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // The bound needs two characters after the "%": in "%4" i is 0 and i + 2 equals the size 2,
      // so it fails, while "%41" passes.
      if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
      i += 2;
    } else if (!allowed.contains(static_cast<unsigned char>(s[i]))) {
      return false;
    }
  }
  return true;
}

// The first character must be a letter; digits, "+", "-" and "." may only follow. So "a1" is a
// scheme and "1a" is not.
bool isScheme(std::string_view s) {
  if (s.empty() || !isAlpha(s[0])) return false;
  for (char c : s)
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// RFC 3986 sets. pchar = unreserved / pct-encoded / sub-delims / ":" / "@".
const CharacterSet& pathChars() {
  // Built on first use and shared afterwards. "?" and "#" are missing because they end the path.
  static const CharacterSet set =
      CharacterSet::urlUnreserved().unioned(CharacterSet("!$&'()*+,;=:@/"));
  return set;
}
const CharacterSet& queryChars() {
  // Also used for fragments, which allow the same characters. "#" is not in it, so a second "#"
  // makes a fragment invalid.
  static const CharacterSet set = pathChars().unioned(CharacterSet("?"));
  return set;
}
const CharacterSet& regNameChars() {
  // Without ":", "@" and "/", since these separate the host from its neighbours in the authority.
  static const CharacterSet set =
      CharacterSet::urlUnreserved().unioned(CharacterSet("!$&'()*+,;="));
  return set;
}
const CharacterSet& userInfoChars() {
  static const CharacterSet set = regNameChars().unioned(CharacterSet(":"));
  return set;
}

// Needs at least one character between the brackets, each a hex digit, ":" or ".". "[::1]" passes
// and "[zz]" does not.
bool isIPLiteral(std::string_view s) {
  if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
  for (char c : s.substr(1, s.size() - 2))
    if (!isHex(c) && c != ':' && c != '.') return false;
  return true;
}

bool isValidHost(std::string_view h) {
  return (!h.empty() && h.front() == '[') ? isIPLiteral(h) : isEncodedText(h, regNameChars());
}

// Text that cannot be decoded comes back as written, so a present input never gives an absent
// result. path() and queryItems() rely on this when they dereference the result unchecked.
std::optional<std::string> decoded(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  auto d = removingPercentEncoding(*s);
  return d ? *d : *s;
}

// Keeps an absent part absent, which differs from a present but empty one: "x?" has a query and
// "x" has none.
std::optional<std::string> encoded(const std::optional<std::string>& s, const CharacterSet& set) {
  if (!s) return std::nullopt;
  return addingPercentEncoding(*s, set);
}

}  // namespace

URLComponents::URLComponents(const URL& url) : URLComponents(url.parts_) {}

std::optional<URLComponents> URLComponents::fromString(std::string_view s) {
  URLComponents c;
  // The delimiters are taken in a fixed order. The fragment goes first because it may contain "?",
  // then the query because it may contain ":", "/" and "@", which would otherwise be taken for
  // delimiters of earlier parts.
  if (const size_t hash = s.find('#'); hash != std::string_view::npos) {
    c.fragment_ = std::string(s.substr(hash + 1));
    if (!isEncodedText(*c.fragment_, queryChars())) return std::nullopt;
    s = s.substr(0, hash);
  }
  if (const size_t q = s.find('?'); q != std::string_view::npos) {
    c.query_ = std::string(s.substr(q + 1));
    if (!isEncodedText(*c.query_, queryChars())) return std::nullopt;
    s = s.substr(0, q);
  }
  if (const size_t colon = s.find(':'); colon != std::string_view::npos) {
    const size_t slash = s.find('/');
    // A colon after the first slash belongs to the path: "a/b:c" has no scheme, while "a:b/c" has
    // the scheme "a".
    if (slash == std::string_view::npos || colon < slash) {
      // A colon in the first segment: a scheme, or a malformed relative reference.
      if (!isScheme(s.substr(0, colon))) return std::nullopt;
      c.scheme_ = std::string(s.substr(0, colon));
      s = s.substr(colon + 1);
    }
  }
  if (s.substr(0, 2) == "//") {
    s.remove_prefix(2);
    const size_t end = s.find('/');
    std::string_view authority = s.substr(0, end);
    // What remains is empty or starts with "/", which is the form string() demands of a path after
    // an authority.
    s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    // Splits at the first "@". In "u@v@x" the host becomes "v@x", which isValidHost() then rejects
    // because of the second "@".
    if (const size_t at = authority.find('@'); at != std::string_view::npos) {
      std::string_view info = authority.substr(0, at);
      authority = authority.substr(at + 1);
      if (!isEncodedText(info, userInfoChars())) return std::nullopt;
      // Only the first colon separates; later ones stay in the password, so "u:a:b" gives the user
      // "u" and the password "a:b".
      if (const size_t colon = info.find(':'); colon != std::string_view::npos) {
        c.user_ = std::string(info.substr(0, colon));
        c.password_ = std::string(info.substr(colon + 1));
      } else {
        c.user_ = std::string(info);
      }
    }
    std::string_view host = authority, port;
    const size_t close = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // Colons inside brackets belong to the address. In "[::1]:80" the last colon is at 5, behind
    // the "]" at 4, so the port is "80"; in "[::1]" it is at 2 and there is no port.
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    if (!isValidHost(host)) return std::nullopt;
    c.host_ = std::string(host);
    if (!port.empty()) {
      // At most five digits keep value at or below 99999, so the sum below cannot overflow an int.
      if (port.size() > 5) return std::nullopt;
      int value = 0;
      for (char ch : port) {
        if (!isDigit(ch)) return std::nullopt;
        value = value * 10 + (ch - '0');
      }
      if (value > 65535) return std::nullopt;
      c.port_ = value;
    }
  }
  if (!isEncodedText(s, pathChars())) return std::nullopt;
  c.path_ = std::string(s);
  return c;
}

std::optional<std::string> URLComponents::user() const { return decoded(user_); }
void URLComponents::setUser(const std::optional<std::string>& user) {
  // A ":" in the user name must be escaped, or parsing the text again would take what follows for
  // the password.
  user_ = encoded(user, CharacterSet::urlUserAllowed().subtracting(":"));
}
std::optional<std::string> URLComponents::host() const { return decoded(host_); }
void URLComponents::setHost(const std::optional<std::string>& host) {
  host_ = encoded(host, CharacterSet::urlHostAllowed());
}
std::string URLComponents::path() const { return *decoded(path_); }
void URLComponents::setPath(std::string_view path) {
  path_ = addingPercentEncoding(path, CharacterSet::urlPathAllowed());
}
std::optional<std::string> URLComponents::query() const { return decoded(query_); }
std::optional<std::string> URLComponents::fragment() const { return decoded(fragment_); }
void URLComponents::setFragment(const std::optional<std::string>& fragment) {
  fragment_ = encoded(fragment, CharacterSet::urlFragmentAllowed());
}

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const {
  if (!query_) return std::nullopt;
  std::vector<URLQueryItem> items;
  if (query_->empty()) return items;
  // A view into query_, valid because nothing in the loop changes the query.
  std::string_view rest = *query_;
  while (true) {
    const size_t amp = rest.find('&');
    // Without a further "&", amp is npos and substr() takes the whole rest.
    std::string_view pair = rest.substr(0, amp);
    URLQueryItem item;
    const size_t eq = pair.find('=');
    item.name = *decoded(std::string(pair.substr(0, eq)));
    // "c=" gives an empty value and "b" gives none, a difference that setQueryItems() writes back.
    if (eq != std::string_view::npos) item.value = decoded(std::string(pair.substr(eq + 1)));
    items.push_back(std::move(item));
    // Tested after the item is stored, so "a&" gives two items, the second with an empty name.
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return items;
}

void URLComponents::setQueryItems(const std::optional<std::vector<URLQueryItem>>& items) {
  if (!items) {
    query_.reset();
    return;
  }
  // An unescaped "&" or "=" inside a name or value would be read back as a separator.
  static const CharacterSet allowed = CharacterSet::urlQueryAllowed().subtracting("&=");
  std::string q;
  for (size_t i = 0; i < items->size(); ++i) {
    const URLQueryItem& item = (*items)[i];
    if (i) q += '&';
    q += addingPercentEncoding(item.name, allowed);
    if (item.value) {
      q += '=';
      q += addingPercentEncoding(*item.value, allowed);
    }
  }
  // An empty list leaves a present, empty query, so the text ends its query part with a bare "?".
  query_ = std::move(q);
}

std::optional<std::string> URLComponents::string() const {
  std::string s;
  if (scheme_) {
    if (!isScheme(*scheme_)) return std::nullopt;
    s += *scheme_ + ":";
  }
  const bool hasAuthority = host_ || user_ || password_ || port_;
  if (hasAuthority) {
    s += "//";
    if (user_ || password_) {
      if (user_) {
        if (!isEncodedText(*user_, userInfoChars().subtracting(":"))) return std::nullopt;
        s += *user_;
      }
      if (password_) {
        if (!isEncodedText(*password_, userInfoChars())) return std::nullopt;
        s += ":" + *password_;
      }
      s += "@";
    }
    if (host_) {
      if (!isValidHost(*host_)) return std::nullopt;
      s += *host_;
    }
    if (port_) {
      if (*port_ < 0 || *port_ > 65535) return std::nullopt;
      s += ":" + std::to_string(*port_);
    }
    // Without the slash the path would run into the host: "x" and "no-slash" would read as the
    // host "xno-slash".
    if (!path_.empty() && path_.front() != '/') return std::nullopt;
  } else if (path_.substr(0, 2) == "//") {
    return std::nullopt;
  } else if (!scheme_) {
    // A relative path must not look like a scheme.
    const size_t colon = path_.find(':');
    // Without a slash find() gives npos, so a colon anywhere is refused: "a:b" fails and "a/b:c"
    // passes.
    if (colon != std::string::npos && colon < path_.find('/')) return std::nullopt;
  }
  if (!isEncodedText(path_, pathChars())) return std::nullopt;
  s += path_;
  if (query_) {
    if (!isEncodedText(*query_, queryChars())) return std::nullopt;
    s += "?" + *query_;
  }
  if (fragment_) {
    if (!isEncodedText(*fragment_, queryChars())) return std::nullopt;
    s += "#" + *fragment_;
  }
  return s;
}

std::optional<URL> URLComponents::url() const {
  auto text = string();
  // Parts that are all absent or empty join to an empty text, which string() returns but which is
  // no URL.
  if (!text || text->empty()) return std::nullopt;
  return URL(*this, std::move(*text));
}

}  // namespace fnd
