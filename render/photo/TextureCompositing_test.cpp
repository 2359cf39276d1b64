#include "render/photo/TextureCompositing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/coreimage/Context.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/PngCodec.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/TextureManager.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

struct RGB {
  int r, g, b;
  friend bool operator==(const RGB&, const RGB&) = default;
};
std::ostream& operator<<(std::ostream& os, const RGB& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

void writeSolid(const fs::path& path, size_t w, size_t h, RGB c) {
  auto data = std::make_shared<std::vector<uint8_t>>(w * h * 4);
  for (size_t i = 0; i < w * h; ++i)
    (*data)[i * 4] = uint8_t(c.r), (*data)[i * 4 + 1] = uint8_t(c.g),
                (*data)[i * 4 + 2] = uint8_t(c.b), (*data)[i * 4 + 3] = 255;
  auto image = cg::Image::make(w, h, w * 4, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(),
                               std::move(data));
  const auto bytes = cg::png::encode(*image, {});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ci::Image solid(double w, double h, RGB c) {
  return ciImage(*solidImage(ui::Color(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1), {w, h}, 1));
}

// The sRGB colour of pixel (x, y), top-left origin.
RGB pixel(const ci::Image& image, int x, int y) {
  static const auto context = ci::Context::make();
  auto cg = context->createCGImage(image, image.extent());
  EXPECT_TRUE(cg);
  if (!cg) return {-1, -1, -1};
  const uint8_t* p = cg->row(size_t(y)) + size_t(x) * 4;
  return {p[0], p[1], p[2]};
}

class TextureCompositingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mirvok-compositing-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    root = pattern;
    writeSolid(root / "texture-edges-proof.png", 16, 8, {255, 0, 0});        // after
    writeSolid(root / "texture-edges-lines-white.png", 16, 8, {255, 0, 0});  // not after
    writeSolid(root / "texture-paper-raster2.png", 16, 8, {0, 0, 255});      // multiply
    writeSolid(root / "texture-light-classic.png", 16, 8, {255, 0, 0});      // screen
    writeSolid(root / "texture-dust-dust3.png", 8, 16, {0, 255, 0});         // multiply
    textures = TextureManager::make(root, center, fnd::DispatchQueue::make("test.compositing"));
  }
  void TearDown() override {
    textures.reset();
    fs::remove_all(root);
  }

  fs::path root;
  fnd::NotificationCenter center;
  std::shared_ptr<TextureManager> textures;
  LAdjustments a;
};

TEST_F(TextureCompositingTest, EdgesDrawnAfterTexturesLieOverPaperAndDust) {
  const ci::Image photo = solid(40, 20, {255, 255, 255});
  const struct {
    int64_t edge;
    RGB expected;
  } cases[] = {
      {28, {255, 0, 0}},  // "Proof I": over the paper
      {3, {0, 0, 0}},     // "Lines": red under a blue multiply
      {21, {0, 0, 255}},  // not in the list: left out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    a.textureEdgeID = c.edge;
    a.texturePaperID = 11;
    for (bool preview : {true, false}) {
      const ci::Image out = applyingTextures(photo, a, preview, 1, *textures);
      EXPECT_EQ(out.extent(), photo.extent());
      EXPECT_EQ(pixel(out, 20, 10), c.expected);
    }
  }
}

TEST_F(TextureCompositingTest, IntensityMixesTheBlendOverTheInput) {
  const ci::Image photo = solid(40, 20, {255, 255, 255});
  a.textureDustID = 11;  // green multiply
  a.textureDustIntensity = 0;
  EXPECT_EQ(pixel(applyingTextures(photo, a, true, 1, *textures), 5, 5), (RGB{255, 255, 255}));
  a.textureDustIntensity = 1.5f;
  EXPECT_EQ(pixel(applyingTextures(photo, a, true, 1, *textures), 5, 5), (RGB{0, 255, 0}));
  a.textureDustIntensity = 0.5f;
  const RGB half = pixel(applyingTextures(photo, a, true, 1, *textures), 5, 5);
  EXPECT_EQ(half.g, 255);
  EXPECT_GT(half.r, 0);
  EXPECT_LT(half.r, 255);
}

TEST_F(TextureCompositingTest, LightLeaksTurnGreyWithoutSaturation) {
  const ci::Image photo = solid(40, 20, {0, 0, 0});
  a.textureLightID = 1;  // red, screen
  EXPECT_EQ(pixel(applyingTextures(photo, a, false, 1, *textures), 3, 3), (RGB{255, 0, 0}));
  for (float s : {0.0f, -2.0f}) {
    const RGB grey = pixel(applyingTextures(photo, a, false, s, *textures), 3, 3);
    EXPECT_EQ(grey.r, grey.g) << s;
    EXPECT_EQ(grey.g, grey.b) << s;
    EXPECT_GT(grey.r, 0) << s;
  }
}

TEST_F(TextureCompositingTest, RotatedTexturesCoverThePicture) {
  const ci::Image photo = solid(40, 20, {255, 255, 255});
  a.textureDustID = 11;  // 8 × 16 picture, turned to 16 × 8 then stretched
  for (int64_t turns : {0, 1, 2, 3, -1, 5}) {
    a.textureDustRotation = turns;
    for (bool preview : {true, false}) {
      const ci::Image out = applyingTextures(photo, a, preview, 1, *textures);
      EXPECT_EQ(out.extent(), photo.extent()) << turns;
      // Away from the outermost pixels, which resampling softens against the clear outside.
      EXPECT_EQ(pixel(out, 33, 15), (RGB{0, 255, 0})) << turns << preview;
      EXPECT_EQ(pixel(out, 6, 4), (RGB{0, 255, 0})) << turns << preview;
    }
  }
}

TEST_F(TextureCompositingTest, PreviewsUpTo640UseThumbnailsLargerOnesTheCachedTextures) {
  a.textureDustID = 11;
  a.textureDustRotation = 1;
  applyingTextures(solid(640, 20, {255, 255, 255}), a, true, 1, *textures);
  EXPECT_TRUE(textures->thumbnailCache.object("texture-dust-dust3_thumb_rot1"));
  EXPECT_EQ(textures->rotatedCache.count(), 0u);
  applyingTextures(solid(641, 20, {255, 255, 255}), a, true, 1, *textures);
  EXPECT_TRUE(textures->rotatedCache.object("texture-dust-dust3_preview_rot1"));
  EXPECT_TRUE(textures->cache.object("texture-dust-dust3_preview"));
  textures->handleMemoryWarning();
  applyingTextures(solid(641, 20, {255, 255, 255}), a, false, 1, *textures);
  EXPECT_EQ(
      textures->cache.count() + textures->rotatedCache.count() + textures->thumbnailCache.count(),
      0u);  // full resolution caches nothing
}

TEST_F(TextureCompositingTest, MissingPicturesAndUnknownBlendModesLeaveTheInput) {
  const ci::Image photo = solid(40, 20, {10, 20, 30});
  a.textureDigitalID = 2;  // no picture in this bundle
  EXPECT_EQ(pixel(applyingTextures(photo, a, true, 1, *textures), 1, 1), (RGB{10, 20, 30}));
  EXPECT_FALSE(blendTextureInSRGB("", photo, photo));
  EXPECT_FALSE(blendTextureInSRGB("CINoSuchBlendMode", photo, photo));
  EXPECT_FALSE(applyDustTexture(std::nullopt, a, 0, true, *textures));
}

TEST(EdgeInset, FactorIn32BitFloats) {
  EXPECT_EQ(edgeInsetFactor(0.01f), 0.993f);
  EXPECT_EQ(edgeInsetFactor(0.02f), 0.986f);
  EXPECT_EQ(edgeInsetFactor(0), 1.0f);
  // Past 1/0.7 the rectangle would turn negative: clamped, never inverted.
  EXPECT_EQ(edgeInsetFactor(2.0f), 0.0f);
  EXPECT_EQ(edgeInsetFactor(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(EdgeInset, DrawsThePictureInsideAWhiteBorder) {
  LAdjustments a;
  auto photo = solidImage(ui::Color(0, 0, 0, 1), {1000, 10}, 1);
  a.textureEdgeInset = 0.01f;
  EXPECT_EQ(applyingEdgeInset(photo, a), photo);
  a.textureEdgeInset = 0.02f;
  auto inset = applyingEdgeInset(photo, a);
  ASSERT_NE(inset, photo);
  EXPECT_EQ(inset->size(), photo->size());
  const auto& px = inset->pixels();
  const size_t mid = 5 * 1000 * 4;
  EXPECT_EQ(px[mid + 5 * 4], 255);  // 7-point border: white
  EXPECT_EQ(px[mid + 9 * 4], 0);    // the picture
  EXPECT_EQ(px[mid + 990 * 4], 0);
  EXPECT_EQ(px[mid + 994 * 4], 255);

  a.textureEdgeInset = 3.0f;  // would be drawn inverted: all white instead
  auto white = applyingEdgeInset(photo, a);
  for (size_t i = 0; i < white->pixels().size(); i += 4) ASSERT_EQ(white->pixels()[i], 255) << i;
}

}  // namespace
}  // namespace mirvok
