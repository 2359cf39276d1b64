/*
 * Checks that a missing key gives the caller's default, that a stored value beats it, and that the
 * motion-blur modes wrap round.
 */
#include "Model/UserDefaultsFlags.h"

#include <gtest/gtest.h>

#include "platform/foundation/Container.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

TEST(UserDefaultsFlags, AbsentKeyGivesTheDefaultAndStoredValuesWin) {
  // Set up before the defaults are first read, as the checks below need the keys to be absent at
  // the start.
  fnd::TemporaryContainer home;
  auto defaults = fnd::UserDefaults::standard();
  EXPECT_TRUE(userDefaultsBool("newEditsTab", true));
  EXPECT_FALSE(userDefaultsBool("manageStorage", false));
  defaults->set("newEditsTab", false);
  // A stored false against a default of true tells "absent" from "false".
  EXPECT_FALSE(userDefaultsBool("newEditsTab", true));
  defaults->set("manageStorage", true);
  EXPECT_TRUE(userDefaultsBool("manageStorage", false));
  // The platform's Boolean reading of a stored non-Boolean.
  defaults->set("newPhotoEditsTab", "YES");
  EXPECT_TRUE(userDefaultsBool("newPhotoEditsTab", false));
}

TEST(UserDefaultsFlags, MotionFlowModesIsOffUntilSwitchedOn) {
  fnd::TemporaryContainer home;
  EXPECT_FALSE(motionFlowModesEnabled());
  fnd::UserDefaults::standard()->set("motionFlowModes", true);
  EXPECT_TRUE(motionFlowModesEnabled());
}

TEST(UserDefaultsFlags, MotionBlurModesCycle) {
  // One full turn; the wrap is (3 + 1) % 4 = 0.
  const std::pair<int64_t, int64_t> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  for (auto [mode, next] : cases) EXPECT_EQ(nextMotionBlurMode(mode), next) << mode;
}

}  // namespace
}  // namespace mirvok
