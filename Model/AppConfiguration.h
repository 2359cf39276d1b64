#pragma once

#include <string>
#include <vector>

namespace fnd {
class Bundle;
}

namespace mirvok {

// The app's own settings from the bundle's backend configuration file: the web hosts whose
// universal links it takes, the app-events identifier and the app group.
struct AppConfiguration {
  std::vector<std::string> webHosts;  // lower case: the host, its www form, the deployment host
  std::string appEventsApplicationID;
  std::string appGroupIdentifier;
  // The product's own addresses: its web site's root ("https://mirvok.app"), the domain its
  // help-centre pages live on, the store listing, the social account and the support mail.
  std::string webHost;
  std::string webDomain;
  std::string appStoreHost;
  std::string appStoreID;
  std::string instagramHandle;
  std::string instagramWebHost;
  std::string supportEmail;

  // The file's values; a missing file or key leaves that value empty, so no link is taken.
  static AppConfiguration load(const fnd::Bundle& bundle);
  // The configuration of the main bundle, read once.
  static const AppConfiguration& shared();
};

// ASCII letters in lower case, the rest unchanged: how hosts and link paths are compared.
std::string asciiLowercased(std::string text);

}  // namespace mirvok
