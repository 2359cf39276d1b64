#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace cd {

// Every failure of the persistence layer: a failed load, fetch, save or lookup.
class CoreDataError : public fnd::Error {
 public:
  explicit CoreDataError(const std::string& message) : fnd::Error(message) {}
};

// A save refused before anything was written (a missing required value, a value out of range).
class ValidationError : public CoreDataError {
 public:
  using CoreDataError::CoreDataError;
};

}  // namespace cd
