#include "platform/docdb/server/Limits.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace svc::server
