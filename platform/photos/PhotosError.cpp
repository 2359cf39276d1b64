/*
 * Builds shared, read-only error objects: general ones in the Photos domain, and a disk-full one
 * that carries its POSIX cause beneath a Cocoa error.
 */
#include "platform/photos/PhotosError.h"

#include <cerrno>

namespace ph {

ErrorRef photosError(PhotosErrorCode code, const std::string& message, ErrorRef underlying) {
  return std::make_shared<fnd::Error>(kPhotosErrorDomain, int64_t(code), message,
                                      std::move(underlying));
}

ErrorRef outOfSpaceError(const std::string& operation) {
  // The operation's name goes into both layers.
  auto posix = std::make_shared<fnd::Error>(fnd::Error::posix(ENOSPC, operation));
  return std::make_shared<fnd::Error>(fnd::kCocoaErrorDomain, 640,
                                      operation + ": not enough space on the disk", posix);
}

}  // namespace ph
