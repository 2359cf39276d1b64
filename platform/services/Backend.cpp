/*
 * Turns the bundle's JSON configuration into running shared clients. readConfiguration() checks
 * the file, documentDatabaseLocation() picks where the data lives, and configure() loads the rules
 * and the sign-in state before the database, which is given both. The clients are made shared only
 * after the database has opened.
 */
#include "platform/services/Backend.h"

#include <cstdlib>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/RealtimeDatabase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppEvents.h"

namespace svc {

Backend::Configuration Backend::readConfiguration(const fnd::Bundle& bundle) {
  const auto file = bundle.path("backend-config", "json");
  if (!file) throw BackendError(std::string("backend configuration: no ") + kConfigurationFile +
                                " in the bundle " + bundle.bundlePath().string());
  fnd::Json json;
  try {
    json = fnd::readJSONFile(*file);
  } catch (const fnd::Error& e) {
    // Rethrown as BackendError, so a malformed file and a missing one reach the caller as the same
    // type.
    throw BackendError(std::string("backend configuration: ") + e.what());
  }
  // A missing optional key gives empty text, but a key that is present with another type is an
  // error even when optional.
  const auto text = [&](const char* key, bool required) -> std::string {
    if (!json.is_object() || !json.contains(key)) {
      if (required) throw BackendError("backend configuration " + file->string() + ": no \"" +
                                       key + "\"");
      return {};
    }
    if (!json[key].is_string())
      throw BackendError("backend configuration " + file->string() + ": \"" + key +
                         "\" is not text");
    return json[key];
  };
  Configuration out;
  out.documentDatabase = text("documentDatabase", false);
  // Being required, this key also rejects JSON that is not an object: for a file holding [] the
  // optional read above returns empty text and this one throws, so json.contains() below sees only
  // objects.
  out.accessRules = text("accessRules", true);
  out.appEventsApplicationID = text("appEventsApplicationID", false);
  if (json.contains("analyticsCollectionEnabled")) {
    if (!json["analyticsCollectionEnabled"].is_boolean())
      throw BackendError("backend configuration " + file->string() +
                         ": \"analyticsCollectionEnabled\" is not a boolean");
    out.analyticsCollectionEnabled = json["analyticsCollectionEnabled"];
  }
  return out;
}

std::string Backend::documentDatabaseLocation(const Configuration& configuration) {
  // An empty variable counts as unset, and so does an empty setting below; either one falls
  // through to the next source.
  if (const char* env = std::getenv("MIRVOK_DOCDB"); env && *env) return env;
  if (auto setting = fnd::UserDefaults::standard()->string(kDocumentDatabaseSetting);
      setting && !setting->empty())
    return *setting;
  if (!configuration.documentDatabase.empty()) return configuration.documentDatabase;
  const auto folder = fnd::Container::applicationSupport() / "DocumentDatabase";
  // The folder is created only when no other source named a location.
  fnd::FileManager::createDirectory(folder);
  return (folder / "documents.sqlite").string();
}

void Backend::configure(const fnd::Bundle& bundle) {
  const auto configuration = readConfiguration(bundle);
  const auto rulesFile = bundle.path(configuration.accessRules, "");
  if (!rulesFile)
    throw BackendError("backend configuration: access rules \"" + configuration.accessRules +
                       "\" are not in the bundle");
  auto rules = std::make_shared<const AccessRules>(AccessRules::load(*rulesFile));
  auto auth = Auth::make(Auth::defaultStateFile());
  auto db = DocumentDatabase::open(
      {documentDatabaseLocation(configuration), auth, rules, false});
  // A throw from any step above leaves the shared clients as they were.
  Auth::setShared(auth);
  DocumentDatabase::setShared(db);
  RealtimeDatabase::setShared(RealtimeDatabase::make(db));
  Analytics::setAnalyticsCollectionEnabled(configuration.analyticsCollectionEnabled);
  AppEvents::shared().setApplicationID(configuration.appEventsApplicationID);
}

}  // namespace svc
