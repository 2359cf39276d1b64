#pragma once

// Checks a shown screen in light and in dark: every text under a view stands out from what is
// drawn behind it by 4.5:1 and every picture by 3:1. Each check prints how many texts and
// pictures it measured and records them as test properties.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Driver.h"
#include "ui/testdata/Screenshots.h"

namespace mirvok::test {

// What a check found, less the views named in `leftOut` (a photo or a cover is the person's
// picture, not art drawn in one colour; a text the window's edge cuts shows only its ground).
inline std::vector<std::string> without(std::vector<std::string> found,
                                        const std::vector<std::string>& leftOut) {
  std::erase_if(found, [&](const std::string& f) {
    for (const auto& name : leftOut)
      if (f.rfind(name + ": ", 0) == 0) return true;
    return false;
  });
  return found;
}

// How many texts and pictures a check measured.
struct Measured {
  size_t texts = 0, pictures = 0;
};

// Checks the view shown now (none: the top controller's) and saves its screenshot as `shown`.
inline Measured expectReadable(ui::Driver& d, const std::string& shown,
                               const std::shared_ptr<ui::View>& root = {},
                               const std::vector<std::string>& leftOut = {}) {
  SCOPED_TRACE(shown);
  const auto view = root ? root : d.topViewController()->view();
  if (!view) {
    ADD_FAILURE() << "nothing shown";
    return {};
  }
  size_t texts = 0, pictures = 0;
  EXPECT_EQ(without(d.lowContrastTexts(*view, 4.5, &texts), leftOut), std::vector<std::string>{});
  EXPECT_EQ(without(d.lowContrastImages(*view, 3, &pictures), leftOut),
            std::vector<std::string>{});
  std::printf("contrast %s: %zu texts, %zu pictures\n", shown.c_str(), texts, pictures);
  ::testing::Test::RecordProperty(shown + "-texts", int(texts));
  ::testing::Test::RecordProperty(shown + "-pictures", int(pictures));
  saveScreenshot(d, shown);
  return {texts, pictures};
}

// Switches the shown screen to light, then dark, and checks it in each. `root` gives the view
// to measure once the window shows a style (none: the top controller's).
inline void expectReadableInBoth(ui::Driver& d, const std::string& name,
                                 const std::function<std::shared_ptr<ui::View>()>& root = {},
                                 const std::vector<std::string>& leftOut = {}) {
  for (const auto style : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::dark}) {
    d.window().setOverrideUserInterfaceStyle(style);
    d.runUntilIdle();
    expectReadable(d, name + (style == ui::UserInterfaceStyle::dark ? "-dark" : "-light"),
                   root ? root() : nullptr, leftOut);
  }
  d.window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::unspecified);
  d.runUntilIdle();
}

}  // namespace mirvok::test
