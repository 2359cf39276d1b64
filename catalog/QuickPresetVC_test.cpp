/*
 * Checks the preset strip from outside: what its cells and headers show in video mode, what a tap
 * hands to the home, and what the thumbnail renderer returns for input it cannot use. A ui::Driver
 * runs the screen, and the checks read its state once the driver has run. A home that logs its
 * calls takes the gallery's place, while the thumbnail checks call the static renderer directly
 * with no screen at all.
 */
#include "catalog/QuickPresetVC.h"

#include <gtest/gtest.h>

#include <limits>

#include "Model/PresetsLight.h"
#include "Model/VideoPresetsLight.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Switch.h"

namespace mirvok {
namespace {

class FakeHome final : public QuickPresetHome {
 public:
  void startLoading() override { ++loading; }
  void applyEditToSelectedPhotos(const LightweightPreset& preset,
                                 const std::string& section) override {
    // Logged as section, slash, name, so comparing one string checks both arguments.
    photos.push_back(section + "/" + preset.name);
  }
  void applyEditToVideo(const LightweightPreset& preset, const std::string& section,
                        const SelectedVideos&) override {
    videos.push_back(section + "/" + preset.name);
  }
  int loading = 0;
  std::vector<std::string> photos, videos;
};

// Gathers header titles depth first, so they come in subview order. A label counts as a header
// when its text holds a space and an opening bracket, as in "FILM (4)"; a cell label with the same
// pattern would be gathered too.
std::vector<std::string> headerTexts(ui::View& root) {
  std::vector<std::string> out;
  std::function<void(ui::View&)> walk = [&](ui::View& v) {
    if (auto* label = dynamic_cast<ui::Label*>(&v);
        label && label->text().find(" (") != std::string::npos)
      out.push_back(label->text());
    for (const auto& s : v.subviews()) walk(*s);
  };
  walk(root);
  return out;
}

class QuickPresetVCTest : public test::StoreFixture {};

TEST_F(QuickPresetVCTest, VideoModeWithoutAFrameShowsNamesAndSpinners) {
  auto vc = QuickPresetVC::make();
  vc->mode = QuickPresetVC::PresetMode::video;
  ui::Driver driver(vc);
  driver.runUntilIdle();
  const auto sections = VideoPresetsLight::collections();
  ASSERT_FALSE(sections.empty());
  EXPECT_FALSE(vc->isWarmingThumbs());
  EXPECT_TRUE(vc->videoThumbs().empty());
  auto cell =
      std::dynamic_pointer_cast<QuickPresetCell>(vc->presetCollectionView()->cellForItem({0, 0}));
  ASSERT_TRUE(cell);
  std::string upper = sections[0].items[0].name;
  // std::toupper is undefined for negative values other than EOF, hence the cast for bytes above
  // 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(cell->editNameLabel->text(), upper);
  // With videoFirstFrame unset there is no thumbnail, so the spinner runs and the wrapper stays
  // fully transparent.
  EXPECT_TRUE(cell->loading->isAnimating());
  EXPECT_EQ(cell->wrapperView->alpha(), 0);
  const auto headers = headerTexts(*vc->presetCollectionView());
  ASSERT_FALSE(headers.empty());
  std::string first = sections[0].section;
  for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(headers[0], first + " (" + std::to_string(sections[0].items.size()) + ")");
}

TEST_F(QuickPresetVCTest, ATapDismissesAndHandsTheEditBack) {
  // homeVC is a weak pointer, so this local is what keeps the home alive.
  auto home = std::make_shared<FakeHome>();
  auto vc = QuickPresetVC::make();
  vc->mode = QuickPresetVC::PresetMode::video;
  vc->homeVC = home;
  auto presenter = ui::ViewController::make();
  ui::Driver driver(presenter);
  presenter->present(vc, false);
  driver.runUntilIdle();
  const auto first = vc->sections().at(0).items.at(0);
  vc->didSelectItem(*vc->presetCollectionView(), {0, 0});
  driver.advance(1);
  EXPECT_EQ(home->loading, 1);
  EXPECT_EQ(home->videos, std::vector<std::string>{vc->sections()[0].section + "/" + first.name});
  EXPECT_TRUE(home->photos.empty());
  EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(QuickPresetVCTest, AThumbnailThatCannotBeRenderedIsTheNoImagePicture) {
  const auto noimage = ui::Image::named("noimage");
  ASSERT_TRUE(noimage);
  const LightweightPreset preset{"Plain", nullptr, {}, std::nullopt, std::nullopt};
  const auto thumb = QuickPresetVC::renderThumb(preset, nullptr);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->pixelWidth(), noimage->pixelWidth());
  PresetParams refused;
  // A NaN parameter gives the fallback even though the source picture is usable.
  refused.brightness = std::numeric_limits<float>::quiet_NaN();
  const auto bad = QuickPresetVC::renderThumb({"Bad", nullptr, refused, std::nullopt, std::nullopt},
                                              test::picture(40, 30));
  EXPECT_EQ(bad->pixelWidth(), noimage->pixelWidth());
  // Same preset as in the first call; only the source differs, so the null picture alone caused
  // that fallback.
  const auto good = QuickPresetVC::renderThumb(preset, test::picture(40, 30));
  EXPECT_NE(good->pixels(), noimage->pixels());
}

}  // namespace
}  // namespace mirvok
