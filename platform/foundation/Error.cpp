/*
 * Searches an error and its causes for a domain and code, and builds errors from errno values.
 */
#include "platform/foundation/Error.h"

#include <cstring>

namespace fnd {

bool Error::chainContains(const std::string& domain, int64_t code) const {
  // The search begins with this error itself, and both parts must match at the same link.
  for (const Error* e = this; e != nullptr; e = e->underlyingError()) {
    if (e->domain() == domain && e->code() == code) return true;
  }
  return false;
}

Error Error::posix(int err, const std::string& operation) {
  return Error(kPOSIXErrorDomain, err, operation + ": " + std::strerror(err));
}

}  // namespace fnd
