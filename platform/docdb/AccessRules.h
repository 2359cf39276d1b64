#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docdb/FieldValue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JSON.h"

namespace svc {

class DocumentPath;

// A rules file that cannot be read or understood.
class AccessRulesError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

enum class AccessOperation { get, list, create, update, remove };

// Who may do what where, read from one JSON file:
//   {"documents": [{"match": "users/{userId}", "read": ["admin"], "write": ["owner:userId"]}, …],
//    "realtime":  [{"match": "revenue_by_day/**", "read": ["admin"]}, …]}
// A pattern's "{name}" matches one segment, a final "**" any rest. The first rule whose pattern
// matches decides; no rule means no access. Operations: "read" (get; a read is no list),
// "list", "create", "update", "delete", and "write" for the three writes not given.
// A list of conditions grants when any holds: "anyone"; "signedIn"; "admin" (admins/{uid}
// exists); "owner:<name>" (the uid is the segment matched by {name}); "author:<field>" (the
// stored and the written document both hold the uid in <field>). No uid grants nothing but
// "anyone".
class AccessRules {
 public:
  static AccessRules load(const std::filesystem::path& file);
  static AccessRules parse(std::string_view text, std::string_view source);

  struct Request {
    AccessOperation operation = AccessOperation::get;
    // A document's path; for list, its collection's.
    const std::vector<std::string>* segments = nullptr;
    std::optional<std::string> uid;
    std::function<bool()> isAdmin;
    const DocumentData* stored = nullptr;   // the document before the operation, when any
    const DocumentData* written = nullptr;  // the document after a create or update
  };
  bool allowsDocument(const Request& request) const;
  // Realtime paths: get for reads and observations, update for writes.
  bool allowsRealtime(const Request& request) const;

  // The rules as the document server evaluates them, each operation spelt out:
  //   {"documents": [{"pattern": ["users", "{userId}"], "rest": false,
  //                   "operations": {"get": [{"kind": "owner", "name": "userId"}], …}}, …],
  //    "realtime": […]}
  // An operation that is missing grants nothing.
  fnd::Json serverForm() const;

 private:
  struct Condition {
    enum class Kind { anyone, signedIn, admin, owner, author } kind = Kind::anyone;
    std::string name;
  };
  struct Rule {
    std::vector<std::string> pattern;
    bool rest = false;  // ends in "**"
    std::optional<std::vector<Condition>> get, list, create, update, remove;
  };
  static std::vector<Rule> parseRules(const fnd::Json& json, std::string_view section,
                                      std::string_view source);
  static bool allows(const std::vector<Rule>& rules, const Request& request);

  std::vector<Rule> documents_;
  std::vector<Rule> realtime_;
};

}  // namespace svc
