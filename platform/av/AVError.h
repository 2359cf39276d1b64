#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace av {

inline constexpr const char* kAVFoundationErrorDomain = "AVFoundationErrorDomain";

// AVError codes the layer reports, under the platform's numbers.
enum class AVErrorCode : int64_t {
  unknown = -11800,
  diskFull = -11807,
  deviceNotConnected = -11814,
  exportFailed = -11820,
  decodeFailed = -11821,
  fileAlreadyExists = -11823,
  fileFormatNotRecognized = -11828,
  fileFailedToParse = -11829,
  noImageAtTime = -11832,
  decoderNotFound = -11833,
  encoderNotFound = -11834,
  operationNotSupportedForAsset = -11838,
  operationCancelled = -11878,
  applicationIsNotAuthorizedToUseDevice = -11852,
};

// An error in the AVFoundation domain; the message names the operation and the file.
class AVError : public fnd::Error {
 public:
  AVError(AVErrorCode code, const std::string& message,
          std::shared_ptr<const fnd::Error> underlying = nullptr)
      : fnd::Error(kAVFoundationErrorDomain, int64_t(code), message, std::move(underlying)) {}
};

using ErrorRef = std::shared_ptr<const fnd::Error>;

}  // namespace av
