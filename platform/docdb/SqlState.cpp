#include "platform/docdb/SqlState.h"

namespace svc {

DocumentErrorCode codeOfSqlState(std::string_view code) {
  if (code == "42501") return DocumentErrorCode::permissionDenied;
  if (code == "28000") return DocumentErrorCode::unauthenticated;
  if (code == "23505") return DocumentErrorCode::alreadyExists;
  if (code == "53400") return DocumentErrorCode::resourceExhausted;
  // A statement past its time, a row not had in time, or no connection slot: worth retrying.
  if (code == "57014" || code == "55P03" || code == "53300") return DocumentErrorCode::unavailable;
  // The server shut down, crashed or is starting; the connection failed, or libpq gave no state
  // of the server's (it lost the connection): the same, once it is back.
  if (code == "57P01" || code == "57P02" || code == "57P03" || code.starts_with("08") ||
      code.empty())
    return DocumentErrorCode::unavailable;
  // Data exceptions (bad text, NUL, malformed values) and values past the parser's limits.
  if (code.starts_with("22") || code.starts_with("54")) return DocumentErrorCode::invalidArgument;
  return DocumentErrorCode::internal;
}

}  // namespace svc
