#pragma once

// The PostgreSQL engine's SQL, kept in sql/*.sql and embedded by the build.
namespace svc::sql {

// The documents' and the realtime tree's tables; run by every owner connection and the set-up.
extern const char* const kTables;
// The server's own tables and the checks the checked functions run on ({bytes}, {depth}: the
// document limits, and {settings}, filled in at set-up).
extern const char* const kRules;
// The checked functions apps call.
extern const char* const kApi;
// What PUBLIC may no longer run in the database, and the limits no session may raise.
extern const char* const kPrivileges;
// The SET clauses of the functions that pin what they rely on.
extern const char* const kSettings;

}  // namespace svc::sql
