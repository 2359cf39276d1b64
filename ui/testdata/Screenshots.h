#pragma once

// Pictures of the screens for a person to look at: a test that shows a screen writes it to the
// folder named by MIRVOK_SCREENSHOTS, when that is set. Tests still assert state, not pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/uikit/Driver.h"

namespace mirvok::test {

inline void saveScreenshot(ui::Driver& driver, const std::string& name) {
  const char* folder = std::getenv("MIRVOK_SCREENSHOTS");
  if (!folder || !*folder) return;
  const std::filesystem::path dir(folder);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const std::string path = (dir / (name + ".png")).string();
  EXPECT_TRUE(driver.screenshot(path)) << path;
}

}  // namespace mirvok::test
