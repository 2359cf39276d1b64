#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace ph {

inline constexpr const char* kPhotosErrorDomain = "PHPhotosErrorDomain";

// Codes of the Photos error domain.
enum class PhotosErrorCode : int64_t {
  invalid = -1,
  userCancelled = 3072,
  networkAccessRequired = 3164,
  identifierNotFound = 3201,
  changeNotSupported = 3300,
  operationInterrupted = 3301,
  invalidResource = 3302,
  missingResource = 3303,
  notEnoughSpace = 3305,
  accessRestricted = 3310,
  accessUserDenied = 3311,
};

// Key of the error in a request's result information.
inline constexpr const char* kImageErrorKey = "PHImageErrorKey";
inline constexpr const char* kImageCancelledKey = "PHImageCancelledKey";

using ErrorRef = std::shared_ptr<const fnd::Error>;

ErrorRef photosError(PhotosErrorCode code, const std::string& message,
                     ErrorRef underlying = nullptr);

// A write that ran out of space: Cocoa 640 over POSIX 28.
ErrorRef outOfSpaceError(const std::string& operation);

}  // namespace ph
