/*
 * Checks the colour spaces against known values: queries and lookup by name, the sRGB curve, a
 * change of primaries, ICC bytes in both directions and the BT.2100 transfer functions. Pixels go
 * through a small helper that converts one at a time, and most results are compared within a
 * tolerance that leaves room for float or lcms2 arithmetic. Where a lookup must give back a named
 * space, the shared pointers themselves are compared, so an equal but separate object would fail.
 * One test also carries a damaged profile through JPEG encoding and decoding.
 */
#include "platform/graphics/ColorSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestImages.h"

using cg::ColorConverter;
using cg::ColorSpace;

namespace {
// Takes the pixel by value, so the caller's array keeps its input and can be compared or converted
// again.
std::array<float, 4> convert(const cg::ColorSpaceRef& from, const cg::ColorSpaceRef& to,
                             std::array<float, 4> px) {
  ColorConverter(from, to).convert(px.data(), 1);
  return px;
}
}  // namespace

TEST(ColorSpace, QueriesOfNamedSpaces) {
  struct Case {
    cg::ColorSpaceRef space;
    ColorSpace::Model model;
    bool extended, bt2100;
  };
  const Case cases[] = {
      {ColorSpace::sRGB(), ColorSpace::Model::RGB, false, false},
      {ColorSpace::extendedLinearSRGB(), ColorSpace::Model::RGB, true, false},
      {ColorSpace::displayP3(), ColorSpace::Model::RGB, false, false},
      {ColorSpace::itur2100PQ(), ColorSpace::Model::RGB, false, true},
      {ColorSpace::itur2100HLG(), ColorSpace::Model::RGB, false, true},
      {ColorSpace::deviceGray(), ColorSpace::Model::Monochrome, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.space->name());
    EXPECT_EQ(c.space->model(), c.model);
    EXPECT_EQ(c.space->usesExtendedRange(), c.extended);
    EXPECT_EQ(c.space->usesITUR2100TransferFunction(), c.bt2100);
    // Compares pointers, not contents: looking a space up by its own name has to give the same
    // shared object.
    EXPECT_EQ(ColorSpace::withName(c.space->name()), c.space);
  }
  EXPECT_EQ(ColorSpace::withName("kCGColorSpaceNoSuchThing"), nullptr);
  // Dereferenced, so this asks operator==, which tells the two spaces apart although their pixels
  // read alike.
  EXPECT_FALSE(*ColorSpace::sRGB() == *ColorSpace::deviceRGB());
  EXPECT_TRUE(ColorSpace::sRGB()->encodesLike(*ColorSpace::deviceRGB()));
}

TEST(ColorSpace, SRGBAndLinearFollowTheStandardCurve) {
  // sRGB 0.5 is 0.21404 in linear light.
  auto lin = convert(ColorSpace::sRGB(), ColorSpace::linearSRGB(), {0.5f, 0.0f, 1.0f, 0.3f});
  // ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.21404.
  EXPECT_NEAR(lin[0], 0.21404f, 1e-5f);
  EXPECT_EQ(lin[1], 0.0f);
  EXPECT_NEAR(lin[2], 1.0f, 1e-6f);
  EXPECT_EQ(lin[3], 0.3f);  // alpha untouched
  // Extended sRGB mirrors the curve below zero and keeps values above one.
  auto ext = convert(ColorSpace::extendedLinearSRGB(), ColorSpace::extendedSRGB(),
                     {-0.21404f, 2.0f, 0.0f, 1});
  // Mirroring encodes the magnitude and puts the sign back: 0.21404 gives 0.5, so -0.21404 gives
  // -0.5.
  EXPECT_NEAR(ext[0], -0.5f, 1e-4f);
  EXPECT_GT(ext[1], 1.0f);
  // The limited space clamps.
  auto lim = convert(ColorSpace::extendedLinearSRGB(), ColorSpace::sRGB(), {-1, 2, 0.5f, 1});
  EXPECT_EQ(lim[0], 0.0f);
  EXPECT_NEAR(lim[1], 1.0f, 1e-6f);
}

TEST(ColorSpace, DisplayP3RoundTripsAndPureSRGBRedIsInsideP3) {
  auto p3 = convert(ColorSpace::sRGB(), ColorSpace::displayP3(), {1, 0, 0, 1});
  // Known value: sRGB red is about (0.9175, 0.2003, 0.1387) in Display P3.
  EXPECT_NEAR(p3[0], 0.9175f, 2e-3f);
  EXPECT_NEAR(p3[1], 0.2003f, 2e-3f);
  EXPECT_NEAR(p3[2], 0.1387f, 2e-3f);
  // Starts from the computed P3 pixel rather than the rounded constants above, so the error
  // measured is that of the round trip alone.
  auto back = convert(ColorSpace::displayP3(), ColorSpace::sRGB(), p3);
  EXPECT_NEAR(back[0], 1, 1e-4f);
  EXPECT_NEAR(back[1], 0, 1e-3f);
  EXPECT_NEAR(back[2], 0, 1e-3f);
}

TEST(ColorSpace, ICCProfilesRoundTripThroughLcms) {
  // Profiles of named spaces are recognised again.
  auto srgbIcc = ColorSpace::sRGB()->iccData();
  // An ICC header takes 128 bytes, so a larger size shows that something follows it.
  ASSERT_GT(srgbIcc.size(), 128u);
  EXPECT_EQ(ColorSpace::withICCData(srgbIcc.data(), srgbIcc.size()), ColorSpace::sRGB());
  auto p3Icc = ColorSpace::displayP3()->iccData();
  EXPECT_EQ(ColorSpace::withICCData(p3Icc.data(), p3Icc.size()), ColorSpace::displayP3());
  // Bytes are the same from call to call (no creation time in them).
  EXPECT_EQ(ColorSpace::displayP3()->iccData(), p3Icc);

  // Another profile converts through lcms2 like the analytic space it describes.
  auto linIcc = ColorSpace::linearSRGB()->iccData();
  auto icc = ColorSpace::withICCData(linIcc.data(), linIcc.size());
  ASSERT_TRUE(icc);
  EXPECT_TRUE(icc->isICCBased());
  EXPECT_EQ(icc->model(), ColorSpace::Model::RGB);
  auto a = convert(icc, ColorSpace::sRGB(), {0.21404f, 0.5f, 1, 1});
  EXPECT_NEAR(a[0], 0.5f, 2e-3f);
  // 1.055 * 0.5 ^ (1 / 2.4) - 0.055 = 0.7354.
  EXPECT_NEAR(a[1], 0.7354f, 2e-3f);

  // Garbage is no profile.
  std::vector<uint8_t> junk(300, 0x5a);
  // 300 bytes are more than a header needs, so the refusal has to come from what the bytes say.
  EXPECT_EQ(ColorSpace::withICCData(junk.data(), junk.size()), nullptr);
  EXPECT_EQ(ColorSpace::withICCData(nullptr, 0), nullptr);
}

TEST(ColorSpace, ProfileOfAnUnknownColourSpaceIsAnUnknownModel) {
  // The header's colour-space field (bytes 16…19) holds any 32-bit value in a damaged file.
  const std::vector<uint8_t> linear = ColorSpace::linearSRGB()->iccData();
  const struct {
    uint32_t field;
    ColorSpace::Model model;
  } cases[] = {{0x52474220, ColorSpace::Model::RGB},  // 'RGB '
               {0xffffffff, ColorSpace::Model::Unknown},
               {0x80000000, ColorSpace::Model::Unknown},
               {0x00000000, ColorSpace::Model::Unknown},
               {0x12345678, ColorSpace::Model::Unknown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // A fresh copy for each case, so that it differs from a good profile in the four field bytes
    // alone.
    std::vector<uint8_t> icc = linear;
    // ICC numbers are big-endian: for 0x52474220 the shifts 24, 16, 8 and 0 write 52 47 42 20.
    for (int i = 0; i < 4; ++i) icc[16 + i] = uint8_t(c.field >> (24 - 8 * i));
    const auto space = ColorSpace::withICCData(icc.data(), icc.size());
    ASSERT_TRUE(space);
    EXPECT_EQ(space->model(), c.model);
  }

  // A JPEG carrying such a profile decodes in sRGB.
  auto dest = cg::ImageDestination::createWithData("public.jpeg", 1);
  dest->addImage(cg::test::gradient(8, 8, cg::AlphaInfo::NoneSkipLast, ColorSpace::linearSRGB()));
  ASSERT_TRUE(dest->finalize());
  std::vector<uint8_t> jpeg = dest->data();
  const std::string magic = "acsp";  // at byte 36 of the profile
  const auto at = std::search(jpeg.begin(), jpeg.end(), magic.begin(), magic.end());
  ASSERT_NE(at, jpeg.end());
  // Steps back 36 bytes from the signature to the start of the profile, then 16 forward to its
  // colour-space field, and overwrites it inside the encoded file.
  std::fill_n(at - 36 + 16, 4, uint8_t(0xff));
  const auto image = cg::ImageSource::createWithData(jpeg)->createImage(0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->colorSpace(), ColorSpace::sRGB());
}

TEST(ColorSpace, PQAndHLGDecodeToLinearLight) {
  // PQ code 0.58 is about 203 nits, the reference white.
  auto w = convert(ColorSpace::itur2100PQ(), ColorSpace::extendedLinearSRGB(),
                   {0.5807f, 0.5807f, 0.5807f, 1});
  // The input code is rounded and the PQ curve is steep, hence the wide tolerance.
  EXPECT_NEAR(w[0], 1.0f, 0.02f);
  auto back = convert(ColorSpace::extendedLinearSRGB(), ColorSpace::itur2100PQ(), w);
  EXPECT_NEAR(back[0], 0.5807f, 1e-3f);
  auto h = convert(ColorSpace::itur2100HLG(), ColorSpace::itur2100HLG(), {0.75f, 0.5f, 0.25f, 1});
  EXPECT_NEAR(h[0], 0.75f, 1e-6f);
}
