#pragma once

#include <string_view>

#include "platform/docdb/DocumentDatabaseError.h"

namespace svc {

// The database's code for a failed statement's SQLSTATE ("" when it has none): the checked
// functions raise these.
DocumentErrorCode codeOfSqlState(std::string_view state);

}  // namespace svc
