/*
 * Checks that both factories return null for unusable input.
 */
#include "platform/coreimage/RAWFilter.h"

#include <gtest/gtest.h>

namespace ci {
namespace {

TEST(RAWFilterTest, NonRawInputsGiveNoFilter) {
  EXPECT_EQ(RAWFilter::make("/nonexistent/file.dng"), nullptr);
  // A RAW hint alone does not get arbitrary bytes accepted.
  EXPECT_EQ(RAWFilter::make(std::vector<std::uint8_t>{1, 2, 3, 4}, "com.sony.arw-raw-image"),
            nullptr);
  EXPECT_EQ(RAWFilter::make(std::vector<std::uint8_t>{}, ""), nullptr);
}

}  // namespace
}  // namespace ci
