/*
 * Runs the photo and video preset lists against a fixture store, saving presets with different
 * sources and comparing section titles in order. The first tests build lists from nothing; the
 * last one feeds the result of each refresh into the next, so its steps depend on their order. A
 * manual clock moves on after each photo preset, which makes the order within a section
 * predictable.
 */
#include <gtest/gtest.h>

#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/PresetParams.h"
#include "Model/PresetsLight.h"
#include "Model/VideoPresetsLight.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/Clock.h"

namespace mirvok {
namespace {

std::vector<std::string> titles(const std::vector<PresetCollectionLight>& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(s.section);
  return out;
}

class SavedPresetSectionsTest : public test::StoreFixture {
 protected:
  // A failed assertion in here leaves only this helper, not the calling test. The clock moves one
  // second after a save, so no two photo presets share a time.
  void savePhoto(const std::string& name, const std::string& source) {
    ASSERT_TRUE(KivPresetCore::savePreset(PresetParams(), name, source));
    clock_->advance(1);
  }
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  // Initialised from clock_, so it must stay declared after it.
  fnd::ScopedClock scopedClock_{clock_};
};

TEST_F(SavedPresetSectionsTest, WithoutSavedPresetsOnlyTheBuiltInSections) {
  EXPECT_EQ(titles(PresetsLight::collections()),
            (std::vector<std::string>{"Essentials", "Films", "Expressive", "Digital", "Print"}));
  EXPECT_EQ(titles(VideoPresetsLight::collections()),
            (std::vector<std::string>{"MINIMAL", "FILMS", "DIGITAL"}));
}

TEST_F(SavedPresetSectionsTest, SavedSectionsComeFirstLinkBeforeOwn) {
  savePhoto("mine 1", "own");
  savePhoto("mine 2", "own");
  auto list = PresetsLight::collections();
  ASSERT_EQ(titles(list).front(), "My Edits");
  ASSERT_EQ(list[0].items.size(), 2u);
  // The later save is listed first.
  EXPECT_EQ(list[0].items[0].name, "mine 2");
  EXPECT_TRUE(list[0].items[0].objectID);
  savePhoto("shared", "link");
  // A preset with the source "catalog" shows up in neither saved section, as the titles below
  // confirm.
  savePhoto("from catalog", "catalog");
  list = PresetsLight::collections();
  EXPECT_EQ(titles(list), (std::vector<std::string>{"Link Edits", "My Edits", "Essentials", "Films",
                                                    "Expressive", "Digital", "Print"}));

  // The photo presets saved above do not leak into the video list, which gains only "Link Edits"
  // and no "My Edits".
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(PresetParams(), "clip", "link"));
  EXPECT_EQ(titles(VideoPresetsLight::collections()),
            (std::vector<std::string>{"Link Edits", "MINIMAL", "FILMS", "DIGITAL"}));
}

TEST_F(SavedPresetSectionsTest, RefreshingUpdatesOnlyTheSavedSections) {
  savePhoto("mine", "own");
  auto shown = PresetsLight::collections();
  // A section of the caller's own between the others keeps its place.
  shown.insert(shown.begin() + 2, PresetCollectionLight{"Custom", {}});
  // The list is now My Edits, Essentials, Custom, Films and so on, with no link section yet.
  ASSERT_EQ(titles(shown).front(), "My Edits");

  // A link edit arrives: "Link Edits" goes in front, "My Edits" stays right after it.
  savePhoto("shared", "link");
  // The link section is inserted at 0 and pushes "My Edits" to 1, where it is found by title and
  // refilled in place.
  auto refreshed = PresetsLight::refreshSavedSections(shown);
  EXPECT_EQ(titles(refreshed),
            (std::vector<std::string>{"Link Edits", "My Edits", "Essentials", "Custom", "Films",
                                      "Expressive", "Digital", "Print"}));
  // The own edit goes: its section is removed, the rest keeps its order.
  KivPresetCore::deletePreset(KivPresetCore::fetchOwnPresets().at(0));
  // With no own presets left the section is erased, not kept empty.
  refreshed = PresetsLight::refreshSavedSections(refreshed);
  EXPECT_EQ(titles(refreshed),
            (std::vector<std::string>{"Link Edits", "Essentials", "Custom", "Films", "Expressive",
                                      "Digital", "Print"}));
  // An own edit comes back: after "Link Edits".
  savePhoto("mine again", "own");
  refreshed = PresetsLight::refreshSavedSections(refreshed);
  // "My Edits" is missing from the list at this point, so its place is computed: "Link Edits" is
  // at 0, hence 1.
  EXPECT_EQ(titles(refreshed)[1], "My Edits");
  EXPECT_EQ(refreshed[1].items.at(0).name, "mine again");

  // Video lists follow the same rule.
  auto video = VideoPresetsLight::collections();
  // No link presets exist for video here, so "My Edits" goes to the very front.
  ASSERT_TRUE(MirvokVideoPresetCore::savePreset(PresetParams(), "v", "own"));
  EXPECT_EQ(titles(VideoPresetsLight::refreshSavedSections(video)),
            (std::vector<std::string>{"My Edits", "MINIMAL", "FILMS", "DIGITAL"}));
}

}  // namespace
}  // namespace mirvok
