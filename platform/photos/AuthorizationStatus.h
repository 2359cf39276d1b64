#pragma once

namespace ph {

// PHAuthorizationStatus, with the platform's raw values.
enum class AuthorizationStatus {
  notDetermined = 0,
  restricted = 1,
  denied = 2,
  authorized = 3,
  limited = 4
};

// PHAccessLevel.
enum class AccessLevel { addOnly = 1, readWrite = 2 };

}  // namespace ph
