#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace fnd {
class Bundle;
}

namespace svc {

// The backend configuration file is missing or wrong.
class BackendError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

// The backend bootstrap: reads the backend configuration file of the bundle and starts the
// clients (authentication, document and realtime databases, the log clients).
class Backend {
 public:
  static constexpr const char* kConfigurationFile = "backend-config.json";
  // The setting that overrides the file's document database; MIRVOK_DOCDB overrides both.
  static constexpr const char* kDocumentDatabaseSetting = "documentDatabaseLocation";

  struct Configuration {
    std::string documentDatabase;  // empty: the embedded engine
    std::string accessRules;       // a file of the bundle
    bool analyticsCollectionEnabled = false;
    std::string appEventsApplicationID;
  };

  // Throws BackendError naming the file and the fault.
  static Configuration readConfiguration(const fnd::Bundle& bundle);
  // MIRVOK_DOCDB, else the setting, else the file's location, else the embedded database
  // "documents.sqlite" under Library/Application Support/DocumentDatabase.
  static std::string documentDatabaseLocation(const Configuration& configuration);
  // Starts every client and makes it the shared one. Throws BackendError, AccessRulesError or
  // DocumentDatabaseError when one cannot start.
  static void configure(const fnd::Bundle& bundle);
};

}  // namespace svc
