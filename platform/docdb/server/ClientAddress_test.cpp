/*
 * Checks address grouping and the X-Forwarded-For walk with tables of cases, each printing its
 * text or description when it fails. No sockets are needed, as both tests pass plain strings.
 */
#include "platform/docdb/server/ClientAddress.h"

#include <gtest/gtest.h>

namespace svc::server {
namespace {

TEST(ClientAddress, GroupsEachHostsAddressesAsOne) {
  struct Case {
    const char* text;
    const char* group;  // "" for no address
  };
  const Case cases[] = {
      {"10.0.0.1", "10.0.0.1"},
      {"::ffff:10.0.0.1", "10.0.0.1"},
      {"::FFFF:0a00:0001", "10.0.0.1"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:0db8:0001:0002:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"10.0.0.1.5", ""},
      {"10.0.0.1 ", ""},
      {"example.org", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto canonical = canonicalAddress(c.text);
    EXPECT_EQ(canonical ? addressGroup(*canonical) : "", c.group) << c.text;
  }
}

TEST(ClientAddress, ReadsForwardedForFromTheRightPastTrustedProxies) {
  const std::set<std::string> trusted = {"127.0.0.1", "10.9.0.1"};
  struct Case {
    const char* what;
    const char* peer;
    std::vector<std::string> lines;
    const char* client;
  };
  const Case cases[] = {
      {"an untrusted peer's own words", "10.0.0.7", {"10.0.0.2"}, "10.0.0.7"},
      {"no header", "127.0.0.1", {}, "127.0.0.1"},
      {"one hop", "127.0.0.1", {"10.0.0.2"}, "10.0.0.2"},
      {"what the client sent before the proxy's hop",
       "127.0.0.1",
       {"10.0.0.2, 10.0.0.1"},
       "10.0.0.1"},
      {"a line the proxy added", "127.0.0.1", {"10.0.0.2", "10.0.0.1"}, "10.0.0.1"},
      {"past a chain of trusted proxies",
       "127.0.0.1",
       {"10.0.0.2, 10.0.0.1", " 10.9.0.1 "},
       "10.0.0.1"},
      {"a mapped hop", "127.0.0.1", {"::ffff:10.0.0.3"}, "10.0.0.3"},
      {"a hop that is no address", "127.0.0.1", {"10.0.0.2, unknown", "10.9.0.1"}, "10.9.0.1"},
      {"an empty hop", "127.0.0.1", {"10.0.0.2,"}, "127.0.0.1"},
      {"only trusted hops", "127.0.0.1", {"10.9.0.1"}, "10.9.0.1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(forwardedClient(c.peer, c.lines, trusted), c.client) << c.what;
}

}  // namespace
}  // namespace svc::server
