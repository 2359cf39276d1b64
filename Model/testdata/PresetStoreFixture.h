#pragma once

// Shared by the saved-edit tests: the store fixture on a manual clock, with helpers that save
// photo and video edits the way the app does, each with its own creation time.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Model/KivPreset.h"
#include "Model/KivPresetCore.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/PresetParams.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/Clock.h"

namespace mirvok::test {

class PresetStoreFixture : public StoreFixture {
 protected:
  std::shared_ptr<KivPreset> savePhoto(const std::string& name, const std::string& source,
                                       const PresetParams& edit = PresetParams()) {
    auto id = KivPresetCore::savePreset(edit, name, source);
    EXPECT_TRUE(id);
    clock_->advance(1);
    return id ? KivPresetCore::preset(*id) : nullptr;
  }
  std::shared_ptr<MirvokVideoPreset> saveVideo(const std::string& name, const std::string& source,
                                               const PresetParams& edit = PresetParams()) {
    auto id = MirvokVideoPresetCore::savePreset(edit, name, source);
    EXPECT_TRUE(id);
    clock_->advance(1);
    return id ? MirvokVideoPresetCore::preset(*id) : nullptr;
  }

  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scopedClock_{clock_};
};

}  // namespace mirvok::test
