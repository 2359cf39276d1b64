#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

TEST(Error, DescriptionIsTheMessage) {
  try {
    throw fnd::Error("open \"x.json\": no such file");
  } catch (const fnd::Error& e) {
    EXPECT_EQ(e.localizedDescription(), "open \"x.json\": no such file");
  }
}
