// Every built-in preset on the sample photos, rendered at full resolution through the editor,
// against references kept in testdata/references: within 2 levels of 8 bits. A reference holds
// every fourth pixel of every fourth row (the column shifting by one from row to row), the
// presets stacked from the top in their built-in order.
//
// MIRVOK_WRITE_REFERENCES=DIR writes new references into DIR instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Model/PictureBitmaps.h"
#include "Model/PresetsLight.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/KivEditor.h"

namespace mirvok {
namespace {

constexpr size_t kStep = 4;
constexpr int kTolerance = 2;  // levels of 8 bits

std::vector<PresetParams> builtInPresets() {
  std::vector<PresetParams> out;
  for (const auto& section : PresetsLight::builtInSections())
    for (const auto& preset : section.items) out.push_back(preset.params);
  return out;
}

std::shared_ptr<const ui::Image> samplePhoto(const std::string& name) {
  auto source = cg::ImageSource::createWithURL(std::string(MIRVOK_SOURCE_DIR) +
                                               "/resources/photos/" + name + ".png");
  auto bitmap = source ? source->createImage(0) : nullptr;
  return bitmap ? makePicture(*bitmap) : nullptr;
}

// The sampled pixels (RGBA, 8 bits) of a w × h picture, appended to `out`.
void appendSamples(const ui::Image& picture, std::vector<uint8_t>& out) {
  const size_t w = size_t(picture.pixelWidth()), h = size_t(picture.pixelHeight());
  const uint8_t* px = picture.pixels().data();
  for (size_t j = 0; j * kStep < h; ++j)
    for (size_t i = 0; i * kStep < w; ++i) {
      const size_t x = std::min(i * kStep + j % kStep, w - 1), y = j * kStep;
      const uint8_t* p = px + (y * w + x) * 4;
      out.insert(out.end(), p, p + 4);
    }
}

class PresetReference : public ::testing::TestWithParam<const char*> {};

TEST_P(PresetReference, EveryBuiltInPresetRendersAsBefore) {
  const std::string name = GetParam();
  const auto photo = samplePhoto(name);
  ASSERT_TRUE(photo);
  const size_t w = size_t(photo->pixelWidth()), h = size_t(photo->pixelHeight());
  const size_t sw = (w + kStep - 1) / kStep, sh = (h + kStep - 1) / kStep;
  const auto presets = builtInPresets();

  std::vector<uint8_t> samples;
  for (const auto& preset : presets) {
    auto editor = KivEditor::make(photo, photo->size());
    editor->apply(preset);
    const auto result = editor->renderFullResolutionImage(true);
    ASSERT_TRUE(result);
    ASSERT_EQ(size_t(result->pixelWidth()), w) << preset.selectedFilter;
    ASSERT_EQ(size_t(result->pixelHeight()), h) << preset.selectedFilter;
    appendSamples(*result, samples);
  }
  ASSERT_EQ(samples.size(), sw * sh * presets.size() * 4);

  if (const char* dir = std::getenv("MIRVOK_WRITE_REFERENCES")) {
    auto data = std::make_shared<std::vector<uint8_t>>(samples);
    auto image = cg::Image::make(sw, sh * presets.size(), sw * 4,
                                 cg::PixelFormat::rgba8(cg::AlphaInfo::Last),
                                 cg::ColorSpace::sRGB(), std::move(data));
    auto dest =
        cg::ImageDestination::createWithURL(std::string(dir) + "/" + name + ".png", "public.png", 1);
    ASSERT_TRUE(image && dest);
    dest->addImage(image);
    ASSERT_TRUE(dest->finalize()) << dest->errorMessage();
    GTEST_SKIP() << "wrote the reference of " << name;
  }

  auto source = cg::ImageSource::createWithURL(std::string(MIRVOK_TESTDATA) + "/references/" +
                                               name + ".png");
  auto reference = source ? source->createImage(0) : nullptr;
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->width(), sw);
  ASSERT_EQ(reference->height(), sh * presets.size());
  ASSERT_EQ(reference->format().bytesPerPixel(), 4u);
  const bool opaque = !reference->format().hasAlpha();
  for (size_t k = 0; k < presets.size(); ++k) {
    int worst = 0;
    size_t worstAt = 0;
    for (size_t j = 0; j < sh; ++j) {
      const uint8_t* want = reference->row(k * sh + j);
      const uint8_t* got = samples.data() + ((k * sh + j) * sw) * 4;
      for (size_t i = 0; i < sw * 4; ++i) {
        const int ref = opaque && i % 4 == 3 ? 255 : want[i];
        const int d = std::abs(int(got[i]) - ref);
        if (d > worst) worst = d, worstAt = j * sw * 4 + i;
      }
    }
    EXPECT_LE(worst, kTolerance) << presets[k].selectedFilter << " (preset " << k << "), sample "
                                 << worstAt / 4 << " channel " << worstAt % 4;
  }
}

INSTANTIATE_TEST_SUITE_P(SamplePhotos, PresetReference,
                         ::testing::Values("astronaut", "chelsea", "coffee"));

}  // namespace
}  // namespace mirvok
