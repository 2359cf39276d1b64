/*
 * Supplies one filled configuration for the settings tests. Each call returns a fresh copy, so a
 * test can break a field, such as webHost, without affecting others.
 */
#pragma once

#include "Model/AppConfiguration.h"

namespace mirvok::test {

// Fixed addresses, whatever the bundle's configuration says.
inline AppConfiguration sampleConfiguration() {
  AppConfiguration config;
  config.webHost = "https://example.org";
  config.webDomain = "example.org";
  config.appStoreHost = "https://store.example.com";
  config.appStoreID = "123456";
  config.instagramHandle = "sample.app";
  config.instagramWebHost = "https://social.example.com";
  config.supportEmail = "help@example.org";
  return config;
}

}  // namespace mirvok::test
