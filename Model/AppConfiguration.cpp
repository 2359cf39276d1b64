/*
 * Fills a settings record from one JSON file in the bundle and keeps the main bundle's record for
 * the life of the process. A missing or unreadable file is logged and yields an empty record
 * instead of an exception. Each key is then tested on its own, so one of the wrong type leaves its
 * default and does not disturb the others.
 */
#include "Model/AppConfiguration.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/services/Backend.h"

namespace mirvok {
// Only the bytes A to Z change, whatever the locale, so the bytes of a multi-byte UTF-8 character
// pass through intact.
std::string asciiLowercased(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return s;
}

AppConfiguration AppConfiguration::load(const fnd::Bundle& bundle) {
  static fnd::Logger logger("com.mirvok.app", "configuration");
  AppConfiguration out;
  const auto file = bundle.path("backend-config", "json");
  if (!file) {
    logger.error(std::string("no ") + svc::Backend::kConfigurationFile + " in the bundle");
    return out;
  }
  fnd::Json json;
  try {
    json = fnd::readJSONFile(*file);
  } catch (const std::exception& e) {
    logger.error(std::string("unreadable backend configuration: ") + e.what());
    return out;
  }
  // Readable JSON of another kind, such as an array, gives the empty record without a log line.
  if (!json.is_object()) return out;
  if (json.contains("webHosts") && json["webHosts"].is_array())
    for (const auto& host : json["webHosts"])
      if (host.is_string() && !host.get<std::string>().empty())
        out.webHosts.push_back(asciiLowercased(host.get<std::string>()));
  if (json.contains("appEventsApplicationID") && json["appEventsApplicationID"].is_string())
    out.appEventsApplicationID = json["appEventsApplicationID"];
  if (json.contains("appGroupIdentifier") && json["appGroupIdentifier"].is_string())
    out.appGroupIdentifier = json["appGroupIdentifier"];
  const auto text = [&json](const char* key, std::string& value) {
    if (json.contains(key) && json[key].is_string()) value = json[key];
  };
  text("webHost", out.webHost);
  text("webDomain", out.webDomain);
  text("appStoreHost", out.appStoreHost);
  text("appStoreID", out.appStoreID);
  text("instagramHandle", out.instagramHandle);
  text("instagramWebHost", out.instagramWebHost);
  text("supportEmail", out.supportEmail);
  return out;
}

const AppConfiguration& AppConfiguration::shared() {
  // Initialised by the first call, once even when threads race, so a later change to the file is
  // not seen.
  static const AppConfiguration configuration = load(fnd::Bundle::main());
  return configuration;
}

}  // namespace mirvok
