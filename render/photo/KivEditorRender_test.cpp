// Every built-in preset on the sample photos, rendered at full resolution through the editor,
// against references kept in testdata/references: within 2 levels of 8 bits. A reference holds
// every fourth pixel of every fourth row (the column shifting by one from row to row), the
// presets stacked from the top in their built-in order.
//
// MIRVOK_WRITE_REFERENCES=DIR writes new references into DIR instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Model/PictureBitmaps.h"
#include "Model/PresetsLight.h"
#include "platform/coreimage/Context.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/Color.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KeptLayers.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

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

// A thumbnail of an 8000 x 6000 photo, rendered as the EDITS tab renders one: from a copy at
// the thumbnail's size, at the thumbnail's scale of the photo. Whatever the edit, no buffer of
// the render holds more than a few times the thumbnail's pixels.
struct ThumbnailEdit {
  const char* name;
  std::function<void(LAdjustments&)> adjust;
  enum class Shape { whole, cropped, turned } shape = Shape::whole;
  std::string look = "NO FILTER";
};

class ThumbnailOfALargePhoto : public ::testing::TestWithParam<ThumbnailEdit> {};

TEST_P(ThumbnailOfALargePhoto, AsksForBuffersOfAboutItsOwnSize) {
  constexpr double kPhotoW = 8000, kPhotoH = 6000, kSide = 660;
  const ThumbnailEdit& c = GetParam();
  // The photo's copy at the thumbnail's size; a crop keeps the left half, a quarter turn
  // stands the photo up.
  cg::Size photo{kPhotoW, kPhotoH};
  if (c.shape == ThumbnailEdit::Shape::cropped) photo.width /= 2;
  if (c.shape == ThumbnailEdit::Shape::turned) std::swap(photo.width, photo.height);
  const double k = kSide / std::max(photo.width, photo.height);
  const cg::Size size{std::round(photo.width * k), std::round(photo.height * k)};
  const auto base = solidImage(ui::Color(0.55, 0.45, 0.35, 1), size, 1.0);
  ASSERT_TRUE(base);
  auto editor = KivEditor::make(base, size);
  editor->selectedFilter = c.look;
  c.adjust(*editor->adjustments);
  if (c.shape == ThumbnailEdit::Shape::whole)
    editor->scale = size.width / photo.width;
  else
    editor->croppedImage = CroppedImage{base, base, size.width / photo.width};

  ci::resetLargestRenderBuffer();
  const auto thumbnail = editor->renderPreviewImage(true);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->pixelWidth(), int64_t(size.width));
  const double area = size.width * size.height;
  EXPECT_LE(double(ci::largestRenderBufferPixels()), 4 * area) << c.name;
}

const ThumbnailEdit kThumbnailEdits[] = {
    {"look", [](LAdjustments&) {}, ThumbnailEdit::Shape::whole, "CH03"},
    {"fineGrain", [](LAdjustments& a) { a.grainAmount = 0.8f, a.grainSize = 0; }},
    {"mediumGrain", [](LAdjustments& a) { a.grainAmount = 0.8f, a.grainSize = 1; }},
    {"coarseGrain", [](LAdjustments& a) { a.grainAmount = 0.8f, a.grainSize = 2; }},
    {"colourGrainTurned",
     [](LAdjustments& a) { a.grainAmount = 0.8f, a.grainColor = 2, a.grainRotation = 0.7f; }},
    {"focusBlur", [](LAdjustments& a) { a.focus = 40; }},
    {"filmBlur", [](LAdjustments& a) { a.filmBlur = 40; }},
    {"motionBlur", [](LAdjustments& a) { a.motionRadius = 60, a.motionAngle = 0.5f; }},
    {"glowAndHalation",
     [](LAdjustments& a) { a.smearIntensity = 0.7f, a.smearRadius = 40, a.halationAmount = 0.6f; }},
    {"textures",
     [](LAdjustments& a) {
       a.textureDustID = 1, a.textureLightID = 1, a.texturePaperID = 1, a.textureDigitalID = 1;
     }},
    {"croppedWithGrainAndBlur", [](LAdjustments& a) { a.grainAmount = 0.8f, a.focus = 30; },
     ThumbnailEdit::Shape::cropped},
    {"quarterTurnWithLookAndGrain", [](LAdjustments& a) { a.grainAmount = 0.8f, a.grainSize = 2; },
     ThumbnailEdit::Shape::turned, "CH03"},
};

INSTANTIATE_TEST_SUITE_P(Edits, ThumbnailOfALargePhoto, ::testing::ValuesIn(kThumbnailEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// A one-pixel photo on a large preview: the grain's cells stay a few pixels wide (neighbouring
// pixels differ), and no buffer outgrows the preview.
TEST(PreviewGrain, ATinyPhotoOnALargePreviewKeepsFineGrain) {
  constexpr int kSide = 512;
  const auto photo = solidImage(ui::Color(0.5, 0.5, 0.5, 1), {1, 1}, 1.0);
  ASSERT_TRUE(photo);
  auto editor = KivEditor::make(photo, {double(kSide), double(kSide)});
  ASSERT_DOUBLE_EQ(editor->scale, kSide);
  editor->adjustments->grainAmount = 1;
  editor->adjustments->grainSize = 2;
  ci::resetLargestRenderBuffer();
  const auto preview = editor->renderPreviewImage(true);
  ASSERT_TRUE(preview);
  ASSERT_EQ(preview->pixelWidth(), kSide);
  EXPECT_LE(ci::largestRenderBufferPixels(), std::size_t(4 * kSide * kSide));
  // In a 32 x 32 block in the middle, most pixels differ from their right-hand neighbour.
  const uint8_t* px = preview->pixels().data();
  int differing = 0;
  for (int y = kSide / 2; y < kSide / 2 + 32; ++y)
    for (int x = kSide / 2; x < kSide / 2 + 32; ++x) {
      const uint8_t* p = px + (size_t(y) * kSide + x) * 4;
      differing += p[0] != p[4];
    }
  EXPECT_GT(differing, 32 * 32 / 4);
}

// A full-resolution render is made once (a save, an export): its grain and texture layers
// are not kept as pixels for renders that never come; a preview's are.
TEST(FullResolutionRender, KeepsNoLayers) {
  const auto photo = solidImage(ui::Color(0.5, 0.4, 0.3, 1), {96, 64}, 1.0);
  ASSERT_TRUE(photo);
  auto editor = KivEditor::make(photo, {96, 64});
  editor->adjustments->grainAmount = 0.8f;
  editor->adjustments->textureDustID = 1;
  KeptLayers& kept = KeptLayers::shared();
  kept.removeAll();
  ASSERT_TRUE(editor->renderFullResolutionImage(true));
  EXPECT_EQ(kept.count(), 0u);
  ASSERT_TRUE(editor->renderPreviewImage(true));
  EXPECT_GE(kept.count(), 1u);
  kept.removeAll();
}

// A render the engine refuses (a colour bleed reaching millions of pixels sideways needs tiles
// past the limit) gives no picture instead of taking the memory, and the editor renders again
// once the edit is one it can draw.
TEST(RefusedRender, GivesNoPictureAndTheEditorRendersAgain) {
  const auto photo = solidImage(ui::Color(0.4, 0.5, 0.6, 1), {64, 48}, 1.0);
  ASSERT_TRUE(photo);
  auto editor = KivEditor::make(photo, photo->size());
  editor->adjustments->chromaticID = 2;
  editor->adjustments->cromatic = 1e8f;
  ci::resetLargestRenderBuffer();
  EXPECT_FALSE(editor->renderPreviewImage(true));
  EXPECT_FALSE(editor->renderFullResolutionImage(true));
  EXPECT_LE(ci::largestRenderBufferPixels(), ci::maxTilePixels());
  editor->adjustments->cromatic = 20;
  const auto preview = editor->renderPreviewImage(true);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->pixelWidth(), 64);
}

// A noisy w × h photo.
std::shared_ptr<const ui::Image> noisyPhoto(size_t w, size_t h) {
  std::vector<uint8_t> px(w * h * 4);
  uint32_t seed = 7;
  for (size_t i = 0; i < px.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    px[i] = i % 4 == 3 ? 255 : uint8_t((i / 4 % w + i / 4 / w) / 9 + (seed >> 28));
  }
  const auto bitmap = cg::Image::make(w, h, w * 4, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(),
                                      std::make_shared<const std::vector<uint8_t>>(std::move(px)));
  return bitmap ? makePicture(bitmap) : nullptr;
}

// The JPEG written strip by strip as the render makes them decodes to exactly the pixels of the
// full-resolution picture encoded whole: sizes no multiple of a block's, a last strip of one
// row, a photo of one strip; and an edit with text, which renders whole, as well.
TEST(FullResolutionJPEG, DecodesAsTheRenderedPictureEncoded) {
  const struct {
    size_t w, h;
    bool text;
  } cases[] = {{1536, 1024, false}, {1001, 777, false}, {4096, 129, false}, {37, 5, false},
               {301, 203, true}};
  std::optional<PresetParams> found;  // a look, a glow, grain and a vignette
  for (const auto& section : PresetsLight::builtInSections())
    for (const auto& preset : section.items)
      if (preset.name == "Kodak") found = preset.params;
  ASSERT_TRUE(found);
  const PresetParams kodak = *found;
  const auto dir =
      std::filesystem::temp_directory_path() / ("full-jpeg-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.text ? " with text" : ""));
    const auto photo = noisyPhoto(c.w, c.h);
    ASSERT_TRUE(photo);
    auto editor = KivEditor::make(photo, photo->size());
    editor->apply(kodak);
    editor->adjustments->grainAmount = 0.5f;
    editor->adjustments->vignette = 0.4f;
    if (c.text) {
      TextLayerModel layer;
      layer.text = "MIRVOK";
      editor->textLayers.push_back(layer);
    }
    const auto path = (dir / "picture.jpg").string();
    std::string error;
    ASSERT_TRUE(editor->writeFullResolutionJPEG(path, {}, error)) << error;
    const auto rendered = editor->renderFullResolutionImage(true);
    ASSERT_TRUE(rendered);
    auto destination = cg::ImageDestination::createWithData("public.jpeg", 1);
    destination->addImage(cgImage(*rendered));
    ASSERT_TRUE(destination->finalize());
    const auto ours = cg::ImageSource::createWithURL(path)->createImage(0);
    const auto whole = cg::ImageSource::createWithData(destination->data())->createImage(0);
    ASSERT_TRUE(ours && whole);
    ASSERT_EQ(ours->width(), c.w);
    ASSERT_EQ(ours->height(), c.h);
    size_t differingRows = 0;
    for (size_t y = 0; y < c.h; ++y)
      differingRows += std::memcmp(ours->row(y), whole->row(y), c.w * 4) != 0;
    EXPECT_EQ(differingRows, 0u);
  }
  std::filesystem::remove_all(dir);
}

// A render the engine refuses, and a folder that is not there, give a reason and leave no file.
TEST(FullResolutionJPEG, AFailedRenderOrWriteLeavesNoFile) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("full-jpeg-fail-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto photo = solidImage(ui::Color(0.4, 0.5, 0.6, 1), {64, 48}, 1.0);
  ASSERT_TRUE(photo);
  auto refused = KivEditor::make(photo, photo->size());
  refused->adjustments->chromaticID = 2;
  refused->adjustments->cromatic = 1e8f;
  auto plain = KivEditor::make(photo, photo->size());
  const struct {
    const char* name;
    KivEditor& editor;
    std::string path;
  } cases[] = {{"refused", *refused, (dir / "refused.jpg").string()},
               {"no folder", *plain, (dir / "missing" / "picture.jpg").string()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(c.editor.writeFullResolutionJPEG(c.path, {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mirvok
