/*
 * Declares the looks that a photo or video frame can be rendered with. A look holds a picture and
 * its Core Image form, and two intermediate classes decide how it is applied: LookupTableFilter
 * through the GPU table lookup, TestLookFilter through LUTFilter. The small classes derived from
 * those two supply only the name of their table picture. For photos, renderLook picks the class
 * from a code; for video, applyToVideoFrame runs on a look that already exists. A new look needs
 * both a class here and a row in the table in LFilter.cpp.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/coreimage/Context.h"
#include "platform/coreimage/Image.h"
#include "platform/gpu/Context.h"
#include "platform/uikit/Image.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {

// The base of the film looks: the picture a look was made for and its Core Image form. A look
// object is made for one application and dropped afterwards.
class LFilter {
 public:
  // Empty tag that selects the third constructor. The picture argument alone would choose the
  // first one and with it the shared context.
  struct WithOwnContext {};

  // From a picture, on the shared context.
  explicit LFilter(std::shared_ptr<const ui::Image> image);
  // From a Core Image image (video frames, the camera), on the shared context.
  explicit LFilter(const ci::Image& ciImage);
  // From a picture, on a context of its own with default options (the test looks).
  LFilter(WithOwnContext, std::shared_ptr<const ui::Image> image);
  // Has to be virtual: the makers in the look table return unique_ptr<LFilter>, so concrete looks
  // are deleted through this base.
  virtual ~LFilter() = default;

  // Either the shared context or, after construction with WithOwnContext, one created for this
  // look.
  std::shared_ptr<ci::Context> context;
  // Null when the look was made from a Core Image image or from a null picture. A table look can
  // still render if ciInputImage is set; a test look cannot, since LUTFilter reads this picture.
  std::shared_ptr<const ui::Image> inputImage;
  // Filled once by the constructor and not refreshed if inputImage is replaced later. Empty for a
  // null picture or for one whose bitmap is missing or has a zero side; applyLook then returns an
  // empty image.
  std::optional<ci::Image> ciInputImage;
  // The constructors leave this null and scale empty, so a reader has to test each before using
  // it.
  std::shared_ptr<const ui::Image> previewImage;
  std::optional<double> scale;
};

// How the video renderer applies a look to each frame.
class VideoFilterApplying {
 public:
  // Lets code that holds only this interface delete the look behind it.
  virtual ~VideoFilterApplying() = default;
  // The frame is an argument and the method is const, so one look can serve a run of frames
  // without being rebuilt.
  virtual ci::Image applyToVideoFrame(const ci::Image& frame) const = 0;
};

// "NO FILTER": no table.
class LFilter_Original final : public LFilter {
 public:
  using LFilter::LFilter;
};

// A look of one look-up-table picture, blended over its input by the intensity, then the
// adjustments.
class LookupTableFilter : public LFilter, public VideoFilterApplying {
 public:
  using LFilter::LFilter;
  // Names the picture that rendering loads. lookupTablePictureName answers from the look table's
  // row instead, so the string has to be the same in both places or the reported and the rendered
  // table differ. The classes below return string literals, which the caller does not free.
  virtual const char* pictureName() const = 0;

  // Renders the stored input. If ciInputImage is empty, the result is an empty image and the
  // adjustments do not run.
  ci::Image applyLook(const LAdjustments& adjustments, float intensity) const;
  // The table at full strength, without intensity or adjustments.
  ci::Image applyToVideoFrame(const ci::Image& frame) const override;
};

// The look of a look-up-table picture over `source` with an explicit GPU context: the table
// blended by `intensity`, then the adjustments. Without a context or picture, or when the
// look-up yields nothing, the look is skipped and the adjustments still run.
ci::Image applyLookupLook(const ci::Image& source, const std::string& pictureName,
                          const LAdjustments& adjustments, float intensity,
                          const std::shared_ptr<gpu::Context>& gpuContext);

// A test look: the lookup shader on the picture, then the adjustments.
class TestLookFilter : public LFilter {
 public:
  // Takes only a picture: the base constructor from a Core Image image is not offered, because
  // applyLook needs the ui::Image for LUTFilter.
  explicit TestLookFilter(std::shared_ptr<const ui::Image> image)
      : LFilter(WithOwnContext{}, std::move(image)) {}
  // Resolved with ui::Image::named, whereas the table looks load theirs through bundlePicture.
  virtual const char* pictureName() const = 0;
  // The intensity goes to LUTFilter, so no separate blend over the input follows. If the filter
  // gives nothing usable, the adjustments run on the plain input.
  ci::Image applyLook(const LAdjustments& adjustments, float intensity) const;
};

// The picture as a Core Image image (8-bit sRGB, premultiplied); extent (0, 0, pixel size).
std::optional<ci::Image> ciImageOf(const ui::Image& image);

// The photo renderer's look dispatch: sets the black-and-white flag from the code, makes the
// code's look for `picture` and applies it at `intensity` with `adjustments`. An unknown code
// writes "Nothing to render" and renders as "NO FILTER".
ci::Image renderLook(const std::string& code, const std::shared_ptr<const ui::Image>& picture,
                     float intensity, LAdjustments& adjustments);

// The look-up-table picture of a code; nothing for "NO FILTER", the test looks and unknown codes.
std::optional<std::string> lookupTablePictureName(const std::string& code);

// Chosen by code BR01. Class names, codes and picture names do not follow one common rule, so the
// look table is the place to see which belong together.
class LFilter_Bright_White_1 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-BR01"; }
};

class LFilter_BR02 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  // Named after neither the code nor the class; building the name as "LUT-" plus the code would
  // ask for LUT-BR02.
  const char* pictureName() const override { return "LUT-L10"; }
};

class LFilter_BR03 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  // Also independent of the code: BR03 loads this picture.
  const char* pictureName() const override { return "LUT-BA4"; }
};

class LFilter_BR04 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  // The "-N" is part of the picture's name, and among the four BR looks only this one has it.
  const char* pictureName() const override { return "LUT-BR04-N"; }
};

// The class has three digits and the code two: BW01 selects BW001, and so on up to BW08. These
// codes share the prefix that makes renderLook set isBlackAndWhiteFilterActive, so a new code
// starting with "BW" switches the flag on as well.
class LFilter_BW001 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-BW01"; }
};

class LFilter_BW002 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-BW02"; }
};

class LFilter_BW003 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-BW03"; }
};

class LFilter_BW004 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-BW04"; }
};

class LFilter_BW005 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-BW05"; }
};

class LFilter_BW006 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-BW06"; }
};

class LFilter_BW007 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-BW07"; }
};

class LFilter_BW008 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  // The text after the number belongs to the name, although the code is just BW08.
  const char* pictureName() const override { return "LUT-BW08-KODAKTMAX3200"; }
};

// Chosen by NOE02, which stands before NOE01 both here and in the table. Codes are compared whole,
// so the order does not change which look is found.
class LFilter_No_edit_2 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-NOE02"; }
};

class LFilter_No_edit_1 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-NOE01"; }
};

class LFilter_No_edit_3 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-NOE03"; }
};

// Code and picture use different prefixes for the three Moody_White looks: MW01 loads LUT-MDY01.
class LFilter_Moody_White_1 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-MDY01"; }
};

class LFilter_Moody_White_2 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-MDY02"; }
};

class LFilter_Moody_White_3 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-MDY03"; }
};

// Unlike the three looks before it, this one has the code MDY04. There is no row for MW04, which
// would render as "NO FILTER".
class LFilter_MDY04 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-MDY04-N"; }
};

// Code WG01 loads LUT-WRM01. The code WRM01 itself has no row and counts as unknown.
class LFilter_Warm_Glow_1 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-WRM01"; }
};

class LFilter_WRM02 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-WRM02-N"; }
};

class LFilter_WRM03 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  // Breaks the pattern of its neighbours: WRM02 and WRM04 load pictures named after their codes,
  // with "-N" added, while WRM03 loads this one.
  const char* pictureName() const override { return "LUT-SU4"; }
};

class LFilter_WRM04 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-WRM04-N"; }
};

// Codes VI01 to VI06 select the classes VI001 to VI006.
class LFilter_VI001 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-VI01"; }
};

class LFilter_VI002 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-VI02"; }
};

class LFilter_VI003 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-VI03"; }
};

class LFilter_VI004 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-VI04"; }
};

class LFilter_VI005 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  // The last two VI pictures end in "-N", the first four do not.
  const char* pictureName() const override { return "LUT-VI05-N"; }
};

class LFilter_VI006 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-VI06-N"; }
};

// Codes CFLM01 to CFLM09 select the classes CFLM001 to CFLM009. Their picture names carry on after
// the number, so they cannot be built from the code.
class LFilter_CFLM001 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM01-FUJI400H"; }
};

class LFilter_CFLM002 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM02-FUJISUPERIA400"; }
};

class LFilter_CFLM003 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM03-FUJI800Z"; }
};

class LFilter_CFLM004 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM04-FUJISUPERIA800"; }
};

class LFilter_CFLM005 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM05-KODAKPORTA160W"; }
};

class LFilter_CFLM006 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM06-KODAKPORTA400"; }
};

class LFilter_CFLM007 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM07-KODAKPORTA800HC"; }
};

class LFilter_CFLM008 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM08-KODAKE200P"; }
};

class LFilter_CFLM009 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CFLM09-KODAKGOLD"; }
};

// Codes FLM01 to FLM07. They are distinct from the CFLM codes, since a lookup compares the
// complete code and not a part of it.
class LFilter_FLM001 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-FLM01"; }
};

class LFilter_FLM002 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-FLM02"; }
};

class LFilter_FLM003 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-FLM03"; }
};

class LFilter_FLM004 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  // Of the seven FLM pictures only this one has a longer ending; FLM06 adds "-N" and the others
  // stop at the number.
  const char* pictureName() const override { return "LUT-FLM04-KODAKPORTA160N"; }
};

class LFilter_FLM005 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-FLM05"; }
};

class LFilter_FLM006 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-FLM06-N"; }
};

class LFilter_FLM007 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-FLM07"; }
};

// Codes CH01 to CH03; the third picture has the "-N" ending.
class LFilter_CH001 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CH01"; }
};

class LFilter_CH002 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CH02"; }
};

class LFilter_CH003 final : public LookupTableFilter {
 public:
  using LookupTableFilter::LookupTableFilter;
  const char* pictureName() const override { return "LUT-CH03-N"; }
};

// Codes TEST01 to TEST10 select these ten classes. They cannot be applied to video frames, because
// TestLookFilter does not derive from VideoFilterApplying, and lookupTablePictureName gives
// nothing for them.
class LFilter_TEST01 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  // Test pictures are named in lower case with a "_lut" ending and no "LUT-" prefix, so the name
  // also shows which kind of look it belongs to.
  const char* pictureName() const override { return "cinestill_800t_lut"; }
};

class LFilter_TEST02 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "fuji_superia_400_daylight_lut"; }
};

class LFilter_TEST03 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "fuji_superia_400_lut"; }
};

class LFilter_TEST04 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "fuji_superia_400_night_lut"; }
};

class LFilter_TEST05 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "kodak_ektachrome_daylight_lut"; }
};

class LFilter_TEST06 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "kodak_ektachrome_e100_lut"; }
};

class LFilter_TEST07 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "kodak_ektachrome_night_lut"; }
};

class LFilter_TEST08 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "kodak_portra_400_daylight_lut"; }
};

class LFilter_TEST09 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "kodak_portra_400_lut"; }
};

// The code has two digits like the others: TEST10, not TEST010.
class LFilter_TEST10 final : public TestLookFilter {
 public:
  using TestLookFilter::TestLookFilter;
  const char* pictureName() const override { return "kodak_portra_400_night_lut"; }
};

}  // namespace mirvok
