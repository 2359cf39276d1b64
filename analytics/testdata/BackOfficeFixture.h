#pragma once

// Test support for the recorder and the dashboards: a store in a temporary container, the
// embedded document database under the project's access rules with a signed-in user, the
// realtime tree over it, and an owner connection that sees everything (the back office).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Model/testdata/StoreFixture.h"
#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/RealtimeDatabase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok::test {

class BackOfficeFixture : public StoreFixture {
 protected:
  // Each test has a container of its own: tests run side by side, and the stores are files.
  fnd::TemporaryContainer home_;

  void SetUp() override {
    StoreFixture::SetUp();
    for (const char* key : {"uuidFirebase", "dontTrack"})
      fnd::UserDefaults::standard()->removeObject(key);
    const auto root = home_.root();
    rules_ = std::make_shared<const svc::AccessRules>(svc::AccessRules::load(
        std::filesystem::path(MIRVOK_SOURCE_DIR) / "resources/services/access-rules.json"));
    auth_ = svc::Auth::make(root / "auth-user.json");
    db_ = svc::DocumentDatabase::open({(root / "documents.sqlite").string(), auth_, rules_, false});
    owner_ = svc::DocumentDatabase::open({(root / "documents.sqlite").string(), nullptr, nullptr,
                                          true});
    realtime_ = svc::RealtimeDatabase::make(db_);
    ownerRealtime_ = svc::RealtimeDatabase::make(owner_);
    svc::DocumentDatabase::setShared(db_);
    svc::RealtimeDatabase::setShared(realtime_);
  }
  void TearDown() override {
    fnd::RunLoop::main().runUntilIdle();
    svc::DocumentDatabase::setShared(nullptr);
    svc::RealtimeDatabase::setShared(nullptr);
    fnd::UserDefaults::standard()->removeObject("uuidFirebase");
    fnd::UserDefaults::standard()->removeObject("dontTrack");
    StoreFixture::TearDown();
  }

  // Signs in anonymously and stores the id where the app keeps it.
  std::string signIn() {
    std::string uid;
    auth_->signInAnonymously([&](const auto& user, const auto&) { uid = user->uid; });
    fnd::RunLoop::main().runUntilIdle();
    fnd::UserDefaults::standard()->set("uuidFirebase", uid);
    return uid;
  }
  void makeAdmin(const std::string& uid) {
    owner_->collection("admins").document(uid).setData({{"role", "admin"}});
    fnd::RunLoop::main().runUntilIdle();
  }

  // What the back office reads, past the rules.
  std::optional<svc::DocumentData> stored(const std::string& path) {
    std::optional<svc::DocumentData> data;
    owner_->document(path).getDocument([&](const auto& snapshot, const auto&) {
      if (snapshot && snapshot->exists()) data = snapshot->data();
    });
    fnd::RunLoop::main().runUntilIdle();
    return data;
  }
  std::vector<svc::DocumentSnapshot> all(const std::string& collection) {
    std::vector<svc::DocumentSnapshot> docs;
    owner_->collection(collection).getDocuments([&](const auto& snapshot, const auto&) {
      if (snapshot) docs = snapshot->documents;
    });
    fnd::RunLoop::main().runUntilIdle();
    return docs;
  }
  void put(const std::string& path, svc::DocumentData data) {
    owner_->document(path).setData(std::move(data));
    fnd::RunLoop::main().runUntilIdle();
  }

  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scopedClock_{clock_};
  std::shared_ptr<const svc::AccessRules> rules_;
  std::shared_ptr<svc::Auth> auth_;
  std::shared_ptr<svc::DocumentDatabase> db_, owner_;
  std::shared_ptr<svc::RealtimeDatabase> realtime_, ownerRealtime_;
};

}  // namespace mirvok::test
