#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace svc {

inline constexpr const char* kDocumentDatabaseErrorDomain = "DocumentDatabaseErrorDomain";

// The codes of the document database's error domain.
enum class DocumentErrorCode : std::int64_t {
  unknown = 2,
  invalidArgument = 3,
  notFound = 5,
  alreadyExists = 6,
  permissionDenied = 7,
  resourceExhausted = 8,
  internal = 13,
  unavailable = 14,
  dataLoss = 15,
  unauthenticated = 16,
};

// A failed document-database operation, in kDocumentDatabaseErrorDomain.
class DocumentDatabaseError : public fnd::Error {
 public:
  DocumentDatabaseError(DocumentErrorCode code, const std::string& message)
      : fnd::Error(kDocumentDatabaseErrorDomain, static_cast<std::int64_t>(code), message) {}
  DocumentErrorCode errorCode() const { return static_cast<DocumentErrorCode>(code()); }
};

// An operation's failure, or none.
using ErrorOrNone = std::optional<DocumentDatabaseError>;

}  // namespace svc
