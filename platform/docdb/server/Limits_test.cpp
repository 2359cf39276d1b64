#include "platform/docdb/server/Limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/docdb/server/DocumentServer.h"

namespace svc::server {
namespace {

// The shipped service's connections hold a thousand apps, each with its change stream and a
// kept connection, from 50 addresses, and leave others room.
TEST(ConnectionShares, TheShippedLimitHoldsAThousandAppsFromFiftyAddresses) {
  const DocumentServerOptions shipped;
  ConnectionShares shares(shipped.connectionLimit);
  int refused = 0;
  for (int connection = 0; connection < 2 * 20; ++connection)
    for (int address = 0; address < 50; ++address)
      refused += !shares.open("10.0.0." + std::to_string(address));
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(shares.open("10.9.0.1"));
  EXPECT_GE(shipped.streamLimit, 1000);
}

// An address's requests held at once (in flight or waiting their turn at the pool), by their
// count and their bodies' bytes, and never more than a user's own.
TEST(Limits, HoldsWhatAnAddressKeepsWaitingByCountAndBytes) {
  const struct {
    const char* what;
    int users;  // at the address, each asking as much as it may
    long long bodyBytes;
    int admitted;
  } cases[] = {
      {"small requests", 16, 100, 32},
      {"large bodies", 16, 1 << 20, 4},
      {"one user", 1, 100, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Limits limits(LimitsOptions{});
    std::vector<Limits::Admission> held;
    for (int user = 0; user < c.users; ++user)
      for (int request = 0; request < 8; ++request)
        if (auto verdict = limits.admit("u" + std::to_string(user), "10.0.0.1", false, c.bodyBytes);
            verdict.admission)
          held.push_back(std::move(*verdict.admission));
    EXPECT_EQ(int(held.size()), c.admitted);
    // Another address is not held to this one's bound; one let go makes room for another.
    EXPECT_TRUE(limits.admit("other", "10.0.0.2", false, c.bodyBytes).admission);
    held.pop_back();
    EXPECT_TRUE(limits.admit("u0-again", "10.0.0.1", false, c.bodyBytes).admission);
  }
}

}  // namespace
}  // namespace svc::server
