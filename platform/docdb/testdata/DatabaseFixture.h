#pragma once

// The fixture of the suite that runs on both document-database engines.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/testdata/PostgresCluster.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/RunLoop.h"

namespace svc::testing {

inline std::shared_ptr<const AccessRules> projectRules() {
  static const auto rules = std::make_shared<const AccessRules>(AccessRules::load(
      std::filesystem::path(MIRVOK_SOURCE_DIR) / "resources/services/access-rules.json"));
  return rules;
}

// Where a test's apps and the catalog's owner open one fresh database, and the service the
// apps go through (none for the embedded engine).
struct Locations {
  std::string app;
  std::string owner;
  std::shared_ptr<DocumentServer> service;
};

// The embedded engine: a fresh SQLite file in the test's container.
struct SQLiteEngine {
  static constexpr const char* kName = "sqlite";
  static Locations freshLocations(const std::filesystem::path& root) {
    const auto file = (root / "documents.sqlite").string();
    return {file, file};
  }
};

// The shared engine: a fresh database on the process's throwaway cluster, set up for apps,
// which reach it through a document service of their own.
struct PostgresEngine {
  static constexpr const char* kName = "postgresql";
  static Locations freshLocations(const std::filesystem::path&) {
    auto served = PostgresCluster::shared().createServedService(*projectRules());
    const std::string url = served.server->url();
    return {url, served.db.owner, std::move(served.server)};
  }
};

// Every suite built on the fixture runs on both engines, named after them.
using Engines = ::testing::Types<SQLiteEngine, PostgresEngine>;
struct EngineNames {
  template <class T>
  static std::string GetName(int) {
    return T::kName;
  }
};

template <class Engine>
class DatabaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto locations = Engine::freshLocations(container_.root());
    location_ = locations.app;
    ownerLocation_ = locations.owner;
    service_ = locations.service;
    auth_ = Auth::make(container_.root() / "user.json");
    reopen();
  }

  void TearDown() override {
    fnd::RunLoop::main().runUntilIdle();
    db_.reset();
    owner_.reset();
    service_.reset();
  }

  // Opens both connections again, as a restarted process would.
  void reopen() {
    db_.reset();
    owner_.reset();
    auth_ = Auth::make(container_.root() / "user.json");
    db_ = DocumentDatabase::open({location_, auth_, projectRules(), false});
    owner_ = DocumentDatabase::open({ownerLocation_, nullptr, nullptr, true});
  }

  // The engine underneath the API, as the owner: for what no API write would store.
  std::unique_ptr<DocumentBackend> rawBackend() const {
    return DocumentDatabase::isServerLocation(ownerLocation_)
               ? makePostgresDocumentBackend(ownerLocation_)
               : makeSQLiteDocumentBackend(ownerLocation_);
  }

  std::string signIn() {
    std::string uid;
    auth_->signInAnonymously([&](const auto& user, const auto&) { uid = user->uid; });
    fnd::RunLoop::main().runUntilIdle();
    return uid;
  }

  void makeAdmin(const std::string& uid) {
    EXPECT_FALSE(set(owner_->collection("admins").document(uid), {{"since", 1}}));
  }

  static ErrorOrNone set(const DocumentReference& ref, DocumentData data, bool merge = false) {
    ErrorOrNone out;
    bool done = false;
    ref.setData(std::move(data), merge, [&](const ErrorOrNone& e) {
      out = e;
      done = true;
    });
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(done);
    return out;
  }

  static ErrorOrNone remove(const DocumentReference& ref) {
    ErrorOrNone out;
    ref.deleteDocument([&](const ErrorOrNone& e) { out = e; });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }

  struct Read {
    std::optional<DocumentSnapshot> snapshot;
    ErrorOrNone error;
  };
  static Read get(const DocumentReference& ref) {
    Read out;
    ref.getDocument([&](const auto& s, const auto& e) {
      out.snapshot = s;
      out.error = e;
    });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }

  struct Listed {
    std::optional<QuerySnapshot> snapshot;
    ErrorOrNone error;
    std::vector<std::string> ids() const {
      std::vector<std::string> out;
      if (snapshot)
        for (const auto& d : snapshot->documents) out.push_back(d.documentID());
      return out;
    }
  };
  static Listed list(const Query& query) {
    Listed out;
    query.getDocuments([&](const auto& s, const auto& e) {
      out.snapshot = s;
      out.error = e;
    });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }

  static std::optional<int64_t> errorCode(const ErrorOrNone& e) {
    if (!e) return std::nullopt;
    return e->code();
  }

  fnd::TemporaryContainer container_;
  fnd::ScopedClock clock_{fnd::ManualClock::make()};
  std::string location_;       // the apps' (on the shared engine, the service's URL)
  std::string ownerLocation_;  // the owner's
  std::shared_ptr<DocumentServer> service_;
  std::shared_ptr<Auth> auth_;
  std::shared_ptr<DocumentDatabase> db_;     // under the rules, as the signed-in user
  std::shared_ptr<DocumentDatabase> owner_;  // the catalog's owner: no rules
};

}  // namespace svc::testing
