/*
 * Checks what an error made from a message alone reports, and that a search by domain and code
 * reaches the cause beneath an outer error.
 */
#include "platform/foundation/Error.h"

#include <cerrno>
#include <memory>

#include <gtest/gtest.h>

TEST(Error, DescriptionIsTheMessage) {
  try {
    throw fnd::Error("open \"x.json\": no such file");
  } catch (const fnd::Error& e) {
    EXPECT_EQ(e.localizedDescription(), "open \"x.json\": no such file");
    EXPECT_EQ(e.domain(), "");
    EXPECT_EQ(e.code(), 0);
    EXPECT_EQ(e.underlyingError(), nullptr);
  }
}

TEST(Error, ChainFindsAFullDiskUnderAWriteError) {
  // ENOSPC is 28 on Linux, the number searched for below.
  auto full = std::make_shared<fnd::Error>(fnd::Error::posix(ENOSPC, "write \"a.mov\""));
  fnd::Error outer(fnd::kCocoaErrorDomain, 640, "The disk is full.", full);
  EXPECT_TRUE(outer.chainContains(fnd::kPOSIXErrorDomain, 28));
  EXPECT_TRUE(outer.chainContains(fnd::kCocoaErrorDomain, 640));
  // The chain does hold a POSIX error, but with another code, so a matching domain is not enough.
  EXPECT_FALSE(outer.chainContains(fnd::kPOSIXErrorDomain, 2));
  ASSERT_NE(outer.underlyingError(), nullptr);
  EXPECT_EQ(outer.underlyingError()->domain(), "NSPOSIXErrorDomain");

  // A copy, as a throw makes, keeps the chain.
  fnd::Error copy = outer;
  // The copy shares the cause with outer through the shared_ptr.
  EXPECT_TRUE(copy.chainContains(fnd::kPOSIXErrorDomain, 28));
}
