#pragma once

// Shared by the store tests: a temporary container with a real SQLite store installed as the
// stores' persistent container, and small pictures built in code.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Model/KivPreset.h"
#include "Model/MirvokModel.h"
#include "Model/PictureBitmaps.h"
#include "Model/StoreEnvironment.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/uikit/Image.h"

namespace mirvok::test {

// A picture whose pixels tell their position: red grows to the right, green downwards.
inline std::shared_ptr<const ui::Image> picture(
    int64_t width, int64_t height,
    ui::Image::Orientation orientation = ui::Image::Orientation::up) {
  std::vector<uint8_t> rgba(size_t(width * height * 4));
  for (int64_t y = 0; y < height; ++y)
    for (int64_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[size_t((y * width + x) * 4)];
      p[0] = uint8_t(x * 255 / std::max<int64_t>(width - 1, 1));
      p[1] = uint8_t(y * 255 / std::max<int64_t>(height - 1, 1));
      p[2] = 90;
      p[3] = 255;
    }
  return ui::Image::make(width, height, std::move(rgba), 1, orientation);
}

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { openStore(); }
  void TearDown() override { StoreEnvironment::install(nullptr); }

  // Opens the store afresh, as a new launch would.
  void openStore() {
    StoreEnvironment::install(nullptr);
    container_ = cd::PersistentContainer::make("mirvok", MirvokModel::shared());
    bool loaded = false;
    container_->loadPersistentStores([&](const fnd::Error* e) { loaded = e == nullptr; });
    ASSERT_TRUE(loaded);
    StoreEnvironment::install(container_);
  }
  std::shared_ptr<cd::ManagedObjectContext> context() const { return container_->viewContext(); }

  // Leaves a change in the view context that its next save refuses (an Integer 16 value out of
  // range), so the store operation under test fails.
  void poisonNextSave() {
    auto bad = KivPreset::make(context());
    bad->setGrainSize(100000);
  }

  fnd::TemporaryContainer home_;
  std::shared_ptr<cd::PersistentContainer> container_;
};

}  // namespace mirvok::test

namespace mirvok::test {

// JPEG bytes of picture(width, height), as legacy records held them.
inline std::vector<uint8_t> jpegBytes(int64_t width, int64_t height) {
  auto destination = cg::ImageDestination::createWithData("public.jpeg", 1);
  destination->addImage(cgImage(*picture(width, height)));
  EXPECT_TRUE(destination->finalize());
  return destination->data();
}

}  // namespace mirvok::test
