#pragma once

// Shared by the kit's tests: the bundle's fonts and colour catalogue, loaded once.
#include <gtest/gtest.h>

#include <string>

#include "platform/uikit/Color.h"
#include "platform/uikit/Host.h"

namespace mirvok::test {

inline void loadBundleOnce() {
  static const bool loaded = [] {
    ui::Host::loadBundleResources();
    return true;
  }();
  (void)loaded;
}

constexpr ui::TraitCollection kLight{ui::UserInterfaceStyle::light, 3};
constexpr ui::TraitCollection kDark{ui::UserInterfaceStyle::dark, 3};

// Both appearances of a colour equal those of the named asset.
inline void expectAsset(const std::optional<ui::Color>& actual, const std::string& asset) {
  auto expected = ui::Color::named(asset);
  ASSERT_TRUE(expected) << asset;
  ASSERT_TRUE(actual) << asset;
  EXPECT_EQ(actual->resolved(kLight), expected->resolved(kLight)) << asset;
  EXPECT_EQ(actual->resolved(kDark), expected->resolved(kDark)) << asset;
}

}  // namespace mirvok::test
