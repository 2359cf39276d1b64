/*
 * Brings socket addresses and header text to one spelling, so that addresses can be compared and
 * counted as plain strings. forwardedClient() looks up each hop in the trusted set by that
 * spelling, so the set and the peer must be canonical text too. addressGroup() comes last, once
 * the client is known, and widens the result for counting.
 */
#include "platform/docdb/server/ClientAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace svc::server {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string textOf(const in6_addr& v6) {
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    in_addr v4{};
    std::memcpy(&v4, v6.s6_addr + 12, sizeof v4);
    char out[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "unknown";
  }
  char out[INET6_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET6, &v6, out, sizeof out) ? out : "unknown";
}

}  // namespace

std::optional<std::string> canonicalAddress(std::string_view text) {
  // inet_pton needs a terminating NUL, which a view into a header line does not have.
  const std::string s(text);
  in_addr v4{};
  in6_addr v6{};
  char out[INET_ADDRSTRLEN] = {};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1 && inet_ntop(AF_INET, &v4, out, sizeof out))
    return std::string(out);
  if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) return textOf(v6);
  return std::nullopt;
}

std::string socketAddress(const sockaddr* address) {
  if (!address) return "unknown";
  if (address->sa_family == AF_INET) {
    char out[INET_ADDRSTRLEN] = {};
    const auto& v4 = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "unknown";
  }
  if (address->sa_family == AF_INET6)
    return textOf(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  return "unknown";
}

std::string addressGroup(const std::string& canonical) {
  in6_addr v6{};
  if (canonical.find(':') == std::string::npos || inet_pton(AF_INET6, canonical.c_str(), &v6) != 1)
    return canonical;
  // Clears the lower 64 bits, the host's part: 2001:db8:1:2::1 becomes "2001:db8:1:2::/64". Text
  // without a colon, "unknown" included, has already been returned as it is.
  std::memset(v6.s6_addr + 8, 0, 8);
  return textOf(v6) + "/64";
}

std::string forwardedClient(const std::string& peer, const std::vector<std::string>& lines,
                            const std::set<std::string>& trusted) {
  // An untrusted peer can write anything in the header, so its lines are not even read.
  if (!trusted.count(peer)) return peer;
  // Lines of one header are one list, in order (RFC 9110 5.3).
  std::vector<std::string_view> hops;
  for (const auto& line : lines) {
    std::string_view rest(line);
    for (;;) {
      const auto comma = rest.find(',');
      hops.push_back(trimmed(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  std::string client = peer;
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    const auto address = canonicalAddress(*hop);
    // `client` still holds the last trusted proxy here, or the peer if this was the rightmost hop.
    // An empty hop, as after a trailing comma, ends the walk too.
    if (!address) break;
    client = *address;
    if (!trusted.count(client)) break;
  }
  return client;
}

}  // namespace svc::server
