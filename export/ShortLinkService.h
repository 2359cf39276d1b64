#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "export/ShortLinkResolving.h"
#include "platform/foundation/Error.h"

namespace svc {
class DocumentDatabase;
}

namespace mirvok {

inline constexpr const char* kShortLinkErrorDomain = "ShortLinkService";
inline constexpr int64_t kShortLinkNotFound = 404;

// Short codes of share-link queries in the document database's collection "shortLinks": the
// document of a code holds its query ("q"), the time of the write ("t") and the preset name
// ("n", when there is one). Stateless; completions run once, on the main queue.
class ShortLinkService : public ShortLinkResolving,
                         public std::enable_shared_from_this<ShortLinkService> {
 public:
  using CreateCompletion =
      std::function<void(std::optional<std::string> code, std::optional<fnd::Error> error)>;

  // Over `database`, or the shared database at each call when none is given.
  static std::shared_ptr<ShortLinkService> make(
      std::shared_ptr<svc::DocumentDatabase> database = nullptr);

  static const std::string& alphabet();
  // The code of a query: SHA-256 of its canonical text, six base-62 digits.
  static std::string code(const std::string& forQuery);

  // Stores the query under its code and answers the code. A code that already holds this query
  // is answered without a write; one that holds another query is derived again with a salt, so
  // no link ever opens another edit. The write is create-only.
  void create(const std::string& query, const std::string& name, CreateCompletion completion);
  // The query's parameters of a code; a code that is not six code characters, or has no stored
  // query, is the 404 error "Short link not found" (the former without any read).
  void resolve(const std::string& code, Completion completion) override;

  // The 404 error "Short link not found".
  static fnd::Error notFoundError();

  explicit ShortLinkService(std::shared_ptr<svc::DocumentDatabase> database)
      : database_(std::move(database)) {}

 private:
  std::shared_ptr<svc::DocumentDatabase> database() const;
  void createAttempt(std::string query, std::string name, unsigned salt,
                     CreateCompletion completion);
  std::shared_ptr<svc::DocumentDatabase> database_;
};

}  // namespace mirvok
