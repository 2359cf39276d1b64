#include "platform/docdb/SqlState.h"

namespace svc {

DocumentErrorCode codeOfSqlState(std::string_view code) {
  if (code == "42501") return DocumentErrorCode::permissionDenied;
  if (code == "28000") return DocumentErrorCode::unauthenticated;
  if (code == "23505") return DocumentErrorCode::alreadyExists;
  if (code == "53400") return DocumentErrorCode::resourceExhausted;
  // A statement past its time, a row not had in time, or no connection slot: worth retrying.
  if (code == "57014" || code == "55P03" || code == "53300") return DocumentErrorCode::unavailable;
  // Data exceptions (bad text, NUL, malformed values) and values past the parser's limits.
  if (code.starts_with("22") || code.starts_with("54")) return DocumentErrorCode::invalidArgument;
  return DocumentErrorCode::internal;
}

}  // namespace svc
