/*
 * Checks how the backend picks its database location, rejects bad configurations and starts the
 * shared clients. Each test gets a temporary container with a bundle folder that holds the access
 * rules, and writes its own configuration file there. Since the clients and the environment
 * variable belong to the whole process, the fixture clears them around each test.
 */
#include "platform/services/Backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/RealtimeDatabase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"

namespace svc {
namespace {

namespace fs = std::filesystem;

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value inherited from the shell would outrank the other sources and decide the location in
    // these tests.
    unsetenv("MIRVOK_DOCDB");
    bundle_ = container_.root() / "bundle";
    fnd::FileManager::createDirectory(bundle_);
    // The source tree's own rules are used, so the refused write further down is judged by them
    // and not by a made-up set.
    fs::copy_file(fs::path(MIRVOK_SOURCE_DIR) / "resources/services/access-rules.json",
                  bundle_ / "access-rules.json");
  }
  void TearDown() override {
    unsetenv("MIRVOK_DOCDB");
    // Released in the reverse order of their start: the realtime client is built on the database,
    // which was given the authentication client.
    RealtimeDatabase::setShared(nullptr);
    DocumentDatabase::setShared(nullptr);
    Auth::setShared(nullptr);
  }
  void writeConfig(const std::string& text) {
    fnd::writeAtomically(bundle_ / Backend::kConfigurationFile, text);
  }

  fnd::TemporaryContainer container_;
  fs::path bundle_;
};

// The sources are added from weakest to strongest and none is taken away, so each step shows the
// new one winning over all those before it.
TEST_F(BackendTest, DocumentDatabaseLocationPrecedence) {
  Backend::Configuration config;
  const auto embedded = Backend::documentDatabaseLocation(config);
  EXPECT_EQ(fs::path(embedded),
            fnd::Container::applicationSupport() / "DocumentDatabase/documents.sqlite");
  config.documentDatabase = "postgresql://file/db";
  EXPECT_EQ(Backend::documentDatabaseLocation(config), "postgresql://file/db");
  fnd::UserDefaults::standard()->set(Backend::kDocumentDatabaseSetting, "postgresql://setting/db");
  EXPECT_EQ(Backend::documentDatabaseLocation(config), "postgresql://setting/db");
  setenv("MIRVOK_DOCDB", "postgresql://env/db", 1);
  EXPECT_EQ(Backend::documentDatabaseLocation(config), "postgresql://env/db");
}

TEST_F(BackendTest, MalformedConfigurationsAreClearErrors) {
  // Each case stops at a different check: parsing, a missing key, a key of the wrong type, and the
  // switch. The last one needs a valid accessRules to get that far; no file "a" has to exist, as
  // only configure() looks it up.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"not json", "{"},
      {"no rules", R"({"documentDatabase": ""})"},
      {"rules not text", R"({"accessRules": 3})"},
      {"switch not boolean",
       R"({"accessRules": "a", "analyticsCollectionEnabled": "yes"})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    writeConfig(text);
    EXPECT_THROW(Backend::readConfiguration(fnd::Bundle(bundle_)), BackendError);
  }
  // With the file gone, the lookup in the bundle itself has to fail.
  fs::remove(bundle_ / Backend::kConfigurationFile);
  EXPECT_THROW(Backend::readConfiguration(fnd::Bundle(bundle_)), BackendError);
}

TEST_F(BackendTest, ConfigureStartsTheSharedClients) {
  writeConfig(R"({"accessRules": "access-rules.json",
                  "analyticsCollectionEnabled": true})");
  const auto config = Backend::readConfiguration(fnd::Bundle(bundle_));
  EXPECT_TRUE(config.analyticsCollectionEnabled);
  Backend::configure(fnd::Bundle(bundle_));
  auto db = DocumentDatabase::shared();
  ASSERT_TRUE(db);
  // No source names a location here, so the embedded engine is opened.
  EXPECT_EQ(db->engineName(), "sqlite");
  ASSERT_TRUE(Auth::shared());
  ASSERT_TRUE(RealtimeDatabase::shared());
  EXPECT_TRUE(Analytics::isAnalyticsCollectionEnabled());
  // The switch is process-wide and TearDown() does not reset it.
  Analytics::setAnalyticsCollectionEnabled(false);
  // Under the bundle's rules: nobody writes the catalog.
  std::optional<DocumentDatabaseError> error;
  db->document("config/catalogMeta").setData({{"v", 1}}, false, [&](const auto& e) { error = e; });
  // The completion is delivered through the main run loop, so `error` stays empty until the loop
  // has run.
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 7);
}

TEST_F(BackendTest, MissingRulesFileStopsTheStart) {
  writeConfig(R"({"accessRules": "none.json"})");
  EXPECT_THROW(Backend::configure(fnd::Bundle(bundle_)), BackendError);
  // The rules are looked up before a database is opened, so a failed start shares none.
  EXPECT_FALSE(DocumentDatabase::shared());
}

}  // namespace
}  // namespace svc
