#include "platform/docdb/SqlState.h"

#include <gtest/gtest.h>

namespace svc {
namespace {

TEST(SqlState, AServerGoneOrStartingIsWorthRetrying) {
  struct Case {
    const char* state;
    DocumentErrorCode code;
  };
  const Case cases[] = {
      {"57P01", DocumentErrorCode::unavailable},  // shut down (or ended by an administrator)
      {"57P02", DocumentErrorCode::unavailable},  // another process crashed
      {"57P03", DocumentErrorCode::unavailable},  // starting up or recovering
      {"08006", DocumentErrorCode::unavailable},  // the connection failed
      {"", DocumentErrorCode::unavailable},       // libpq's own failure, with no state
      {"57014", DocumentErrorCode::unavailable},     {"42501", DocumentErrorCode::permissionDenied},
      {"22P02", DocumentErrorCode::invalidArgument}, {"XX000", DocumentErrorCode::internal},
      {"42883", DocumentErrorCode::internal},
  };
  for (const auto& c : cases) EXPECT_EQ(codeOfSqlState(c.state), c.code) << c.state;
}

}  // namespace
}  // namespace svc
