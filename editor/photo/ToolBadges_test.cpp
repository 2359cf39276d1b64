/*
 * Tests the badge registry against a user defaults file in a temporary directory. Each test gets
 * its own directory and defaults object, and registries made within a test share that object, so a
 * second registry sees what the first one stored.
 */
#include "editor/photo/ToolBadges.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

class ToolBadgeRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random UUID in the name keeps test runs from sharing a defaults file.
    dir_ = std::filesystem::temp_directory_path() / ("badges-" + fnd::UUID().uuidString());
    std::filesystem::create_directories(dir_);
    defaults_ = std::make_shared<fnd::UserDefaults>(dir_ / "defaults.json");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // One photo entry and an empty video table. Calling it again with another version stands for an
  // app update over the same stored keys.
  ToolBadgeRegistry registry(const std::string& version) {
    return ToolBadgeRegistry({{"Grain", {version, ToolBadge::updated}}}, {}, defaults_);
  }
  std::vector<std::string> stored() const {
    return defaults_->stringArray(ToolBadgeRegistry::kSeenKey).value_or(std::vector<std::string>{});
  }

  std::filesystem::path dir_;
  std::shared_ptr<fnd::UserDefaults> defaults_;
};

TEST_F(ToolBadgeRegistryTest, ToolsWithoutAnEntryHaveNoBadgeAndWriteNothing) {
  ToolBadgeRegistry empty({}, {}, defaults_);
  for (const char* id : {"Grain", "Brightness", "Adjust", ""}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(empty.badge(EditMedia::photo, id));
    EXPECT_FALSE(empty.markSeen(EditMedia::photo, id));
    EXPECT_FALSE(empty.markSeen(EditMedia::video, id));
  }
  // Neither a value nor a file may exist: looking up or marking a tool without an entry must not
  // even store an empty list.
  EXPECT_FALSE(defaults_->object(ToolBadgeRegistry::kSeenKey));
  EXPECT_FALSE(std::filesystem::exists(defaults_->filePath()));
}

TEST_F(ToolBadgeRegistryTest, ShownUntilSeenThenBackForANewVersion) {
  auto v2 = registry("2");
  EXPECT_EQ(v2.badge(EditMedia::photo, "Grain"), ToolBadge::updated);
  EXPECT_FALSE(v2.badge(EditMedia::video, "Grain"));  // the video table has no entry
  EXPECT_TRUE(v2.markSeen(EditMedia::photo, "Grain"));
  EXPECT_EQ(stored(), std::vector<std::string>{"photo:Grain@2"});
  EXPECT_FALSE(v2.badge(EditMedia::photo, "Grain"));

  // A second mark adds nothing and writes nothing.
  defaults_->set(ToolBadgeRegistry::kSeenKey, std::vector<std::string>{"photo:Grain@2", "other"});
  // A write would have sorted the list and put "other" first, so the unchanged order below proves
  // that nothing was written.
  EXPECT_FALSE(v2.markSeen(EditMedia::photo, "Grain"));
  EXPECT_EQ(stored(), (std::vector<std::string>{"photo:Grain@2", "other"}));
  EXPECT_FALSE(v2.markSeen(EditMedia::video, "Grain"));

  auto v3 = registry("3");
  EXPECT_EQ(v3.badge(EditMedia::photo, "Grain"), ToolBadge::updated);
  EXPECT_TRUE(v3.markSeen(EditMedia::photo, "Grain"));
  auto keys = stored();
  // Sorted here so that the check does not depend on the order in which the keys are stored.
  std::ranges::sort(keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"other", "photo:Grain@2", "photo:Grain@3"}));
}

TEST_F(ToolBadgeRegistryTest, AStoredValueOfAnotherTypeReadsAsEmpty) {
  // Covers a plain string, a number, and an array with one element that is not a string. The array
  // is rejected as a whole, although it contains the matching key, so the badge still shows.
  for (const fnd::PropertyListValue& value :
       {fnd::PropertyListValue("photo:Grain@2"), fnd::PropertyListValue(int64_t(3)),
        fnd::PropertyListValue(fnd::PropertyListValue::Array{"photo:Grain@2", int64_t(1)})}) {
    defaults_->set(ToolBadgeRegistry::kSeenKey, value);
    auto v2 = registry("2");
    EXPECT_EQ(v2.badge(EditMedia::photo, "Grain"), ToolBadge::updated);
  }
  // Marking replaces the unreadable value with the one key.
  EXPECT_TRUE(registry("2").markSeen(EditMedia::photo, "Grain"));
  // The mixed array from the loop's last pass was still stored, and none of its elements is
  // carried over.
  EXPECT_EQ(stored(), std::vector<std::string>{"photo:Grain@2"});
}

TEST(ToolBadge, ImageNames) {
  EXPECT_EQ(toolBadgeImageName(ToolBadge::newTool), "icon-new-badge");
  EXPECT_EQ(toolBadgeImageName(ToolBadge::updated), "icon-updated-badge");
}

}  // namespace
}  // namespace mirvok
