/*
 * Checks the persistent settings store through its public calls and through the JSON files it
 * leaves on disk. The tests write values, then drop the loaded domains and reopen them, so what
 * they read back has come from the file and not from memory. Others read the file directly, to
 * show what is stored and what is kept out of it, or plant a broken file before the domain loads.
 * They share a fixture whose container root holds the expected paths.
 */
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"

namespace fs = std::filesystem;

namespace fnd {
namespace {

using Dictionary = PropertyListValue::Dictionary;
using Array = PropertyListValue::Array;

class UserDefaultsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so this member is set up before the body runs
  // and torn down after it.
  TemporaryContainer container_;
  fs::path standardFile() const {
    return container_.root() / "Library/Preferences/com.mirvok.app.json";
  }
  // A new process: forget the loaded domains and read the files again.
  std::shared_ptr<UserDefaults> restarted() {
    // The reset has to come first: standard() would otherwise hand back the object already loaded,
    // and a value that never reached the disk would still be found.
    UserDefaults::resetForTesting();
    return UserDefaults::standard();
  }
};

// The values are picked to expose lossy storage: a type that changes on the way through JSON, or a
// number that gets rounded, fails one of the reads after the restart.
TEST_F(UserDefaultsTest, EveryValueTypeSurvivesARestart) {
  const Data bytes{0, 1, 2, 255};
  // The quarter second has an exact binary form, so the date can be compared for equality after
  // the round trip.
  const Date when = Date::fromTimeIntervalSince1970(1709647629.25);
  const Dictionary nested{{"n", 1}, {"s", "x"}, {"d", bytes}};
  {
    auto defaults = UserDefaults::standard();
    defaults->set("flag", true);
    // This is 2^53 + 1, which a double cannot hold; it would come back as 9007199254740992 if
    // integers passed through floating point.
    defaults->set("count", std::int64_t{9007199254740993});
    defaults->set("ratio", 0.1f);
    defaults->set("scale", 2.0);
    defaults->set("name", "Film ä");
    defaults->set("seenNewToolBadges", std::vector<std::string>{"hsl", "grain"});
    defaults->set("nested", nested);
    defaults->set("mixed", Array{1, "two", 3.5, false});
    defaults->set("blob", bytes);
    defaults->set("lastEditsSync", when);
    // An ordinary dictionary may use the key that also marks encoded data in the file. It must
    // come back as a dictionary, not be decoded or rejected as corrupt.
    defaults->set("tricky", Dictionary{{"$data", "not base64 !"}});
  }
  // No synchronize() came before this: set() alone has to create the file.
  EXPECT_TRUE(FileManager::fileExists(standardFile()));

  auto defaults = restarted();
  EXPECT_TRUE(defaults->boolean("flag"));
  EXPECT_EQ(defaults->integer("count"), 9007199254740993);
  EXPECT_EQ(defaults->floatValue("ratio"), 0.1f);
  EXPECT_EQ(defaults->doubleValue("scale"), 2.0);
  // A whole number such as 2.0 must keep its type; written as a bare 2 it would return as an
  // integer and as<double>() would give nullptr.
  EXPECT_TRUE(defaults->object("scale")->as<double>());
  EXPECT_EQ(defaults->string("name"), "Film ä");
  EXPECT_EQ(defaults->stringArray("seenNewToolBadges"), (std::vector<std::string>{"hsl", "grain"}));
  EXPECT_EQ(defaults->dictionary("nested"), nested);
  EXPECT_EQ(defaults->array("mixed"), (Array{1, "two", 3.5, false}));
  EXPECT_EQ(defaults->data("blob"), bytes);
  EXPECT_EQ(defaults->date("lastEditsSync"), when);
  EXPECT_EQ(defaults->dictionary("tricky"), (Dictionary{{"$data", "not base64 !"}}));
}

// The numeric and boolean getters convert between types, while string, data, date and stringArray
// answer only for a value of their own type.
TEST_F(UserDefaultsTest, MissingKeysAndConversions) {
  auto defaults = UserDefaults::standard();
  EXPECT_FALSE(defaults->boolean("missing"));
  EXPECT_EQ(defaults->integer("missing"), 0);
  EXPECT_EQ(defaults->string("missing"), std::nullopt);
  EXPECT_EQ(defaults->object("missing"), std::nullopt);

  defaults->set("text12", "12");
  defaults->set("textYes", "YES");
  defaults->set("textPi", "3.25");
  defaults->set("real", 7.9);
  defaults->set("on", true);
  defaults->set("list", Array{"a", 1});
  EXPECT_EQ(defaults->integer("text12"), 12);
  EXPECT_TRUE(defaults->boolean("text12"));
  EXPECT_TRUE(defaults->boolean("textYes"));
  EXPECT_EQ(defaults->doubleValue("textPi"), 3.25);
  // The fraction is cut off, not rounded: 7.9 gives 7.
  EXPECT_EQ(defaults->integer("real"), 7);
  EXPECT_TRUE(defaults->boolean("real"));
  EXPECT_EQ(defaults->integer("on"), 1);
  EXPECT_EQ(defaults->string("real"), std::nullopt);
  // One element that is not a string makes the whole array unavailable, instead of returning just
  // "a".
  EXPECT_EQ(defaults->stringArray("list"), std::nullopt);
  EXPECT_EQ(defaults->data("text12"), std::nullopt);
  EXPECT_EQ(defaults->date("real"), std::nullopt);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerReadsButAreNotStored) {
  auto defaults = UserDefaults::standard();
  defaults->registerDefaults({{"newEditsTab", true}, {"exportCounter", 0}});
  EXPECT_TRUE(defaults->boolean("newEditsTab"));
  defaults->set("newEditsTab", false);
  EXPECT_FALSE(defaults->boolean("newEditsTab"));
  defaults->removeObject("newEditsTab");
  EXPECT_TRUE(defaults->boolean("newEditsTab"));  // the registered value shows again

  defaults->set("exportCounter", 3);
  const Json file = readJSONFile(standardFile());
  // The comparison covers the whole file, so neither the registered newEditsTab nor its removed
  // value may appear in it.
  EXPECT_EQ(file, (Json{{"exportCounter", 3}}));

  auto fresh = restarted();
  // Registered values belong to the object, so after a restart the key reads false until
  // registerDefaults is called again.
  EXPECT_FALSE(fresh->boolean("newEditsTab"));
  EXPECT_EQ(fresh->integer("exportCounter"), 3);
}

TEST_F(UserDefaultsTest, CorruptFileIsMovedAsideAndTheDomainStartsEmpty) {
  FileManager::createDirectory(standardFile().parent_path());
  // In order: JSON cut short, a top level that is not an object, a data entry that does not
  // decode, and null, which no property-list value can represent.
  const char* broken[] = {"{\"a\": tru", "[1, 2]", "{\"d\": {\"$data\": \"%%%\"}}",
                          "{\"n\": null}"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    // The previous round left its moved-aside file and a new settings file; both must go for the
    // count of one below to hold.
    for (const auto& item : FileManager::contentsOfDirectory(standardFile().parent_path()))
      FileManager::removeItem(item);
    writeAtomically(standardFile(), std::string_view(text));
    // Capturing starts before the reload because the error is logged while the domain loads.
    LogCapture capture;
    auto defaults = restarted();
    EXPECT_EQ(defaults->object("a"), std::nullopt);

    const auto items = FileManager::contentsOfDirectory(standardFile().parent_path());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].filename().string().rfind("com.mirvok.app.json.corrupt-", 0), 0u);
    // The moved file keeps its original bytes, so its contents can still be recovered.
    EXPECT_EQ(readString(items[0]), text);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_NE(records[0].message.find("corrupt defaults file \"com.mirvok.app.json\""),
              std::string::npos);

    defaults->set("a", 1);  // the domain works again
    EXPECT_EQ(restarted()->integer("a"), 1);
  }
}

TEST_F(UserDefaultsTest, SuitesHaveTheirOwnFiles) {
  auto group = UserDefaults::suite("group.com.mirvok.app");
  ASSERT_TRUE(group);
  // Compares pointers: both calls must yield the same object, since two objects would each rewrite
  // the file from their own values.
  EXPECT_EQ(group, UserDefaults::suite("group.com.mirvok.app"));
  group->set("newImagesAvailable", true);
  EXPECT_TRUE(FileManager::fileExists(container_.root() /
                                      "AppGroup/Library/Preferences/group.com.mirvok.app.json"));
  EXPECT_FALSE(UserDefaults::standard()->boolean("newImagesAvailable"));

  auto other = UserDefaults::suite("com.mirvok.tests");
  ASSERT_TRUE(other);
  other->set("k", "v");
  EXPECT_TRUE(
      FileManager::fileExists(container_.root() / "Library/Preferences/com.mirvok.tests.json"));

  UserDefaults::resetForTesting();
  EXPECT_TRUE(UserDefaults::suite("group.com.mirvok.app")->boolean("newImagesAvailable"));
  EXPECT_EQ(UserDefaults::suite("com.mirvok.tests")->string("k"), "v");

  for (const char* bad : {"", "a/b", "..", "com.mirvok.app"})
    EXPECT_EQ(UserDefaults::suite(bad), nullptr) << bad;
}

TEST_F(UserDefaultsTest, UnsavableValuesAreLoggedAndReportedBySynchronize) {
  auto defaults = UserDefaults::standard();
  defaults->set("ok", 1);
  EXPECT_TRUE(defaults->synchronize());
  LogCapture capture;
  defaults->set("bad", std::string("\xff"));  // not UTF-8: the file cannot hold it
  // set() returns nothing, so a failed write shows only in the log and here, where the unsaved
  // change is tried again.
  EXPECT_FALSE(defaults->synchronize());
  EXPECT_FALSE(capture.records().empty());
  EXPECT_EQ(readJSONFile(standardFile()), (Json{{"ok", 1}}));  // the old file stays whole
  // With the offending value gone, the rest of the domain can be written again.
  defaults->removeObject("bad");
  EXPECT_TRUE(defaults->synchronize());
}

// Every set() rewrites the whole file, so a lost update would show as a missing key. Four threads
// with ten distinct keys each must leave 4 x 10 = 40 entries.
TEST_F(UserDefaultsTest, ConcurrentWritersAllLand) {
  auto defaults = UserDefaults::standard();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([defaults, t] {
      for (int i = 0; i < 10; ++i) {
        defaults->set("k" + std::to_string(t) + "-" + std::to_string(i), i);
        (void)defaults->integer("k0-0");
      }
    });
  // All writers must finish before the file is counted, and destroying a thread that is still
  // joinable would end the process.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(readJSONFile(standardFile()).size(), 40u);
}

}  // namespace
}  // namespace fnd
