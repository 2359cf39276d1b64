#pragma once

// A request's client address as the service counts it: the peer's, or behind trusted proxies
// the first address of X-Forwarded-For, read from the right, that is not one of them; and the
// group an address counts in (a host may hold a whole IPv6 /64).

#include <sys/socket.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace svc::server {

// The one canonical text of an IPv4 or IPv6 address (an IPv4-mapped IPv6 address as its IPv4
// one); none for other text.
std::optional<std::string> canonicalAddress(std::string_view text);

// The canonical text of a socket's address; "unknown" for other families.
std::string socketAddress(const sockaddr* address);

// What an address counts as: an IPv4 address itself, an IPv6 address its /64
// ("2001:db8:0:1::/64"). `canonical` is canonicalAddress()'s text.
std::string addressGroup(const std::string& canonical);

// The client of a request `peer` sent with these X-Forwarded-For lines, in order: the peer
// itself unless it is trusted; else the list the lines make, read from the right past trusted
// proxies. A hop that is no address ends the walk at the proxy that named it.
std::string forwardedClient(const std::string& peer, const std::vector<std::string>& lines,
                            const std::set<std::string>& trusted);

}  // namespace svc::server
