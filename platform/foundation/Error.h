#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace fnd {

// Error domains the layers report in, under the names callers compare against.
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";

// Base of every error the system throws; the message names the operation and the bad value.
// An error may carry a domain and code, and the lower-level error that caused it, so a caller
// can ask whether, say, a full disk (POSIX 28) lies anywhere in the chain.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  Error(std::string domain, int64_t code, const std::string& message,
        std::shared_ptr<const Error> underlying = nullptr)
      : std::runtime_error(message),
        domain_(std::move(domain)),
        code_(code),
        underlying_(std::move(underlying)) {}

  virtual std::string localizedDescription() const { return what(); }

  // Empty and 0 for an error made from a message alone.
  const std::string& domain() const { return domain_; }
  int64_t code() const { return code_; }
  const Error* underlyingError() const { return underlying_.get(); }
  const std::shared_ptr<const Error>& underlyingErrorPointer() const { return underlying_; }

  // True when this error or any error under it has this domain and code.
  bool chainContains(const std::string& domain, int64_t code) const;

  // An error in the POSIX domain for errno value `err`, its text from strerror.
  static Error posix(int err, const std::string& operation);

 private:
  std::string domain_;
  int64_t code_ = 0;
  std::shared_ptr<const Error> underlying_;
};

}  // namespace fnd
