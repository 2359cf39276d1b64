/*
 * Runs the SQLite store against real files in a temporary directory and checks which files it
 * opens, migrates or turns away. Most tests write or damage one file at a shared path, release the
 * coordinator that held it, then open the path again, often under another model version. Where a
 * file must be refused, its bytes are compared with a copy taken beforehand. The last test needs
 * no file and checks the rules a model must meet.
 */
#include "platform/coredata/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/testdata/TestModel.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"

namespace cd {
namespace {

std::string pragma(const std::string& path, const std::string& name) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &s, nullptr);
  std::string out;
  if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

class StoreTest : public ::testing::Test {
 protected:
  // Each call replaces coordinator_ but keeps path_, so a second call with another version reopens
  // the file the first one left behind.
  std::shared_ptr<ManagedObjectContext> open(int version) {
    coordinator_ = std::make_shared<PersistentStoreCoordinator>(testing::makeTestModel(version));
    coordinator_->addPersistentStore(path_);
    auto context = ManagedObjectContext::make(ConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator_);
    return context;
  }

  fnd::TemporaryContainer container_;
  // Built from container_, which must therefore stay declared above it: members are initialized in
  // declaration order.
  std::string path_ = (container_.root() / "store.sqlite").string();
  std::shared_ptr<PersistentStoreCoordinator> coordinator_;
};

TEST_F(StoreTest, UsesWriteAheadLog) {
  open(2);
  EXPECT_EQ(pragma(path_, "journal_mode"), "wal");
}

TEST_F(StoreTest, OlderStoreGainsNewAttributesWithDefaults) {
  auto v1 = open(1);
  v1->insertNewObject("Photo")->setString("name", "old");
  v1->save();
  std::string uri =
      v1->fetch(FetchRequest("Photo"))[0]->objectID().uriRepresentation().absoluteString();
  // The context goes first, then the fixture's own reference, before the file is opened under
  // version 2.
  v1.reset();
  coordinator_.reset();
  auto v2 = open(2);
  auto photos = v2->fetch(FetchRequest("Photo"));
  ASSERT_EQ(photos.size(), 1u);
  // Version 1 code never set a rating, so the 3 has to come from the upgrade.
  EXPECT_EQ(photos[0]->integerValue("rating"), 3);
  EXPECT_EQ(photos[0]->objectID().uriRepresentation().absoluteString(), uri);
  photos[0]->setInteger("rating", 5);
  v2->save();
}

TEST_F(StoreTest, NewerStoreIsRefusedAndKept) {
  open(2)->save();
  coordinator_.reset();
  // Copied after the coordinator is released, so its closing writes are already in the copy.
  auto before = fnd::readData(path_);
  auto older = std::make_shared<PersistentStoreCoordinator>(testing::makeTestModel(1));
  try {
    older->addPersistentStore(path_);
    FAIL() << "a newer store was opened";
  } catch (const CoreDataError& e) {
    EXPECT_NE(std::string(e.what()).find("newer model"), std::string::npos);
  }
  EXPECT_FALSE(older->hasStore());
  EXPECT_EQ(fnd::readData(path_), before);
}

TEST_F(StoreTest, DamagedOrForeignFilesAreRefusedAndKept) {
  struct Case {
    const char* label;
    std::string content;
  };
  for (const Case& c :
       {Case{"not a database", std::string(4096, 'x')},
        Case{"empty header", std::string("SQLite format 3") + std::string(200, '\0')}}) {
    SCOPED_TRACE(c.label);
    fnd::writeAtomically(path_, c.content);
    PersistentStoreCoordinator coordinator(testing::makeTestModel(2));
    EXPECT_THROW(coordinator.addPersistentStore(path_), CoreDataError);
    EXPECT_EQ(fnd::readString(path_), c.content);
  }
  // Another program's database.
  fnd::FileManager::removeItem(path_);
  // This one is a valid database, so only its content can give it away.
  sqlite3* db = nullptr;
  sqlite3_open(path_.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  PersistentStoreCoordinator coordinator(testing::makeTestModel(2));
  EXPECT_THROW(coordinator.addPersistentStore(path_), CoreDataError);
}

TEST_F(StoreTest, DamagedSchemaPageIsRefusedAndKept) {
  {
    auto context = open(2);
    context->insertNewObject("Photo")->setString("name", "a");
    context->save();
  }
  coordinator_.reset();
  // Fold the write-ahead log into the file, then scribble over the schema page.
  sqlite3* db = nullptr;
  sqlite3_open(path_.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  auto bytes = fnd::readString(path_);
  // Guards the loop below, which writes up to index 4095.
  ASSERT_GT(bytes.size(), 4096u);
  // Starting at 100 spares SQLite's 100-byte file header, so the file still announces itself as a
  // database and the damage lies in the schema that follows.
  for (size_t i = 100; i < 4096; ++i) bytes[i] = char(0xA5);
  fnd::writeAtomically(path_, bytes);
  PersistentStoreCoordinator coordinator(testing::makeTestModel(2));
  EXPECT_THROW(coordinator.addPersistentStore(path_), CoreDataError);
  EXPECT_EQ(fnd::readString(path_), bytes);
}

TEST_F(StoreTest, UnloadedStoreReportsErrors) {
  PersistentStoreCoordinator coordinator(testing::makeTestModel(2));
  EXPECT_THROW(coordinator.fetchIDs(FetchRequest("Photo"), nullptr), CoreDataError);
  EXPECT_THROW(coordinator.addPersistentStore("/nonexistent-dir/x/store.sqlite"), CoreDataError);
}

TEST(ModelTest, InconsistentModelsAreRefused) {
  auto noInverse = std::make_shared<ManagedObjectModel>();
  // B exists but declares no relationship a to match.
  noInverse->addEntity("A").addRelationship({"b", "B", "a"});
  noInverse->addEntity("B");
  EXPECT_THROW(noInverse->finish(), CoreDataError);
  auto unknown = std::make_shared<ManagedObjectModel>();
  unknown->addEntity("A").addRelationship({"b", "Nope", "a"});
  EXPECT_THROW(unknown->finish(), CoreDataError);
  auto duplicate = std::make_shared<ManagedObjectModel>();
  // Both attributes are accepted when added; finish() is where the clash is reported.
  duplicate->addEntity("A").addAttribute({"x"}).addAttribute({"x"});
  EXPECT_THROW(duplicate->finish(), CoreDataError);
  auto reserved = std::make_shared<ManagedObjectModel>();
  reserved->addEntity("A").addAttribute({"Z_PK"});
  EXPECT_THROW(reserved->finish(), CoreDataError);
  auto model = testing::makeTestModel();
  EXPECT_EQ(model->entityNamed("Tone").attributeNames(), std::vector<std::string>{"hue"});
  EXPECT_THROW(model->entityNamed("Nope"), CoreDataError);
}

}  // namespace
}  // namespace cd
