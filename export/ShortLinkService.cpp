/*
 * Stores share-link queries under short derived codes and turns a code back into link parameters.
 * Creating reads the code's document first: the same query is answered at once, a different one
 * moves on to the next salt, and a free code is written create-only. Resolving reads one document
 * and parses its query. Failures known before any database call are posted to the main queue, so a
 * completion never runs inside the call that was given it.
 */
#include "export/ShortLinkService.h"

#include "Model/ShareLinkCodec.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/DispatchQueue.h"

namespace mirvok {
namespace {

constexpr const char* kCollection = "shortLinks";
// Derivations tried for one query before giving up; each other query that holds a code makes
// one more, so this is never reached in practice.
constexpr unsigned kMaxSalts = 16;

fnd::Error unavailable() {
  return svc::DocumentDatabaseError(svc::DocumentErrorCode::unavailable,
                                    "short links: no document database");
}

}  // namespace

std::shared_ptr<ShortLinkService> ShortLinkService::make(
    std::shared_ptr<svc::DocumentDatabase> database) {
  return std::make_shared<ShortLinkService>(std::move(database));
}

const std::string& ShortLinkService::alphabet() {
  static const std::string characters(kShortLinkAlphabet);
  return characters;
}

std::string ShortLinkService::code(const std::string& forQuery) { return shortLinkCode(forQuery); }

fnd::Error ShortLinkService::notFoundError() {
  return fnd::Error(kShortLinkErrorDomain, kShortLinkNotFound, "Short link not found");
}

std::shared_ptr<svc::DocumentDatabase> ShortLinkService::database() const {
  // Looked up at each call, so a shared database set up after the service was made is still found.
  return database_ ? database_ : svc::DocumentDatabase::shared();
}

void ShortLinkService::create(const std::string& query, const std::string& name,
                              CreateCompletion completion) {
  createAttempt(query, name, 0, std::move(completion));
}

void ShortLinkService::createAttempt(std::string query, std::string name, unsigned salt,
                                     CreateCompletion completion) {
  const auto db = database();
  if (!db) {
    fnd::DispatchQueue::main()->async([completion] { completion(std::nullopt, unavailable()); });
    return;
  }
  // Salts 0 to 15 are tried; the seventeenth attempt ends here with 409.
  if (salt >= kMaxSalts) {
    fnd::DispatchQueue::main()->async([completion] {
      completion(std::nullopt, fnd::Error(kShortLinkErrorDomain, 409, "no free short code"));
    });
    return;
  }
  const std::string code = shortLinkCode(query, salt);
  const auto ref = db->collection(kCollection).document(code);
  // The callbacks hold the service, so it lives until the lookup ends even if the caller drops it.
  // This needs the service to be owned by a shared_ptr, as make provides.
  auto self = shared_from_this();
  ref.getDocument([self, ref, code, query, name, salt, completion](
                      const std::optional<svc::DocumentSnapshot>& snapshot,
                      const svc::ErrorOrNone& error) {
    if (error) return completion(std::nullopt, *error);
    if (snapshot && snapshot->exists()) {
      const auto* stored = snapshot->get("q");
      // A "q" that is missing or not text gives null here and counts as taken, so that document is
      // left untouched.
      const auto* text = stored ? stored->as<std::string>() : nullptr;
      if (text && *text == query) return completion(code, std::nullopt);
      return self->createAttempt(query, name, salt + 1, completion);
    }
    svc::DocumentData data{{"q", query}, {"t", svc::FieldValue::serverTimestamp()}};
    if (!name.empty()) data.emplace("n", name);
    ref.createDocument(std::move(data), [self, code, query, name, salt,
                                         completion](const svc::ErrorOrNone& writeError) {
      if (!writeError) return completion(code, std::nullopt);
      // Another writer took the code meanwhile: look at what it holds.
      if (writeError->errorCode() == svc::DocumentErrorCode::alreadyExists)
        return self->createAttempt(query, name, salt, completion);
      completion(std::nullopt, *writeError);
    });
  });
}

void ShortLinkService::resolve(const std::string& code, Completion completion) {
  const auto db = database();
  if (!isShortLinkCode(code) || !db) {
    // A missing database is reported ahead of a malformed code.
    auto error = db ? notFoundError() : unavailable();
    fnd::DispatchQueue::main()->async([completion, error] { completion(std::nullopt, error); });
    return;
  }
  db->collection(kCollection)
      .document(code)
      .getDocument([completion](const std::optional<svc::DocumentSnapshot>& snapshot,
                                const svc::ErrorOrNone& error) {
        if (error) return completion(std::nullopt, *error);
        // The emptiness check keeps a document without fields on the not-found path.
        const bool hasData = snapshot && snapshot->exists() && !snapshot->data()->empty();
        const auto* stored = hasData ? snapshot->get("q") : nullptr;
        const auto* query = stored ? stored->as<std::string>() : nullptr;
        if (!query) return completion(std::nullopt, notFoundError());
        completion(linkQueryParameters(*query), std::nullopt);
      });
}

}  // namespace mirvok
