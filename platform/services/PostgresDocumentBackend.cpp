#include "platform/services/DocumentBackend.h"
#include "platform/services/DocumentDatabaseError.h"

namespace svc {

std::unique_ptr<DocumentBackend> makePostgresDocumentBackend(const std::string&) {
  throw DocumentDatabaseError(DocumentErrorCode::unavailable, "PostgreSQL engine not built");
}

}  // namespace svc
