#pragma once

#include <stdexcept>
#include <string>

namespace fnd {

// Base of every error the system throws; the message names the operation and the bad value.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  virtual std::string localizedDescription() const { return what(); }
};

}  // namespace fnd
