/*
 * Turns a look code and a picture into a Core Image image. renderLook finds the code's row in one
 * constant table, builds that row's look for the picture and calls applyLook of the matching base
 * class. Table looks run on the GPU in applyLookupLook and are blended over the input; test looks
 * run LUTFilter on the picture itself. Both end in the caller's adjustments, and a look step that
 * yields nothing leaves the adjusted input as the result.
 */
#include "render/photo/LFilter.h"

#include <vector>

#include "platform/foundation/Logger.h"
#include "platform/gpu/ColorLookupFilter.h"
#include "render/photo/ImageOpacity.h"
#include "render/photo/LUTFilter.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

// Tells renderLook which base class a row's maker produces. The kind and the maker must agree,
// because the downcast there has no run-time check.
enum class LookKind { original, lookupTable, test };

// One code and how to build its look. Rendering takes the picture name from the class's
// pictureName(), while lookupTablePictureName reads the one here, so both have to change together.
// The picture is null for the original kind.
struct LookRow {
  const char* code;
  LookKind kind;
  const char* picture;
  std::unique_ptr<LFilter> (*make)(const std::shared_ptr<const ui::Image>&);
};

// Gives the different constructors one function type, so that they fit in a table column. The
// result is owned through the base class.
template <class T>
std::unique_ptr<LFilter> make(const std::shared_ptr<const ui::Image>& image) {
  return std::make_unique<T>(image);
}

// In the order the renderer compares the codes.
// Never destroyed: renders still running on worker threads while the process exits look here.
const std::vector<LookRow>& lookTable() {
  // Built on the first call; the language makes other threads wait until it is complete. Nothing
  // changes the vector later, so pointers to its rows stay valid.
  static const auto* rows = new std::vector<LookRow>{
      {"NO FILTER", LookKind::original, nullptr, make<LFilter_Original>},
      {"BR01", LookKind::lookupTable, "LUT-BR01", make<LFilter_Bright_White_1>},
      {"BR02", LookKind::lookupTable, "LUT-L10", make<LFilter_BR02>},
      {"BR03", LookKind::lookupTable, "LUT-BA4", make<LFilter_BR03>},
      {"BR04", LookKind::lookupTable, "LUT-BR04-N", make<LFilter_BR04>},
      {"BW01", LookKind::lookupTable, "LUT-BW01", make<LFilter_BW001>},
      {"BW02", LookKind::lookupTable, "LUT-BW02", make<LFilter_BW002>},
      {"BW03", LookKind::lookupTable, "LUT-BW03", make<LFilter_BW003>},
      {"BW04", LookKind::lookupTable, "LUT-BW04", make<LFilter_BW004>},
      {"BW05", LookKind::lookupTable, "LUT-BW05", make<LFilter_BW005>},
      {"BW06", LookKind::lookupTable, "LUT-BW06", make<LFilter_BW006>},
      {"BW07", LookKind::lookupTable, "LUT-BW07", make<LFilter_BW007>},
      {"BW08", LookKind::lookupTable, "LUT-BW08-KODAKTMAX3200", make<LFilter_BW008>},
      {"NOE02", LookKind::lookupTable, "LUT-NOE02", make<LFilter_No_edit_2>},
      {"NOE01", LookKind::lookupTable, "LUT-NOE01", make<LFilter_No_edit_1>},
      {"NOE03", LookKind::lookupTable, "LUT-NOE03", make<LFilter_No_edit_3>},
      {"MW01", LookKind::lookupTable, "LUT-MDY01", make<LFilter_Moody_White_1>},
      {"MW02", LookKind::lookupTable, "LUT-MDY02", make<LFilter_Moody_White_2>},
      {"MW03", LookKind::lookupTable, "LUT-MDY03", make<LFilter_Moody_White_3>},
      {"MDY04", LookKind::lookupTable, "LUT-MDY04-N", make<LFilter_MDY04>},
      {"WG01", LookKind::lookupTable, "LUT-WRM01", make<LFilter_Warm_Glow_1>},
      {"WRM02", LookKind::lookupTable, "LUT-WRM02-N", make<LFilter_WRM02>},
      {"WRM03", LookKind::lookupTable, "LUT-SU4", make<LFilter_WRM03>},
      {"WRM04", LookKind::lookupTable, "LUT-WRM04-N", make<LFilter_WRM04>},
      {"VI01", LookKind::lookupTable, "LUT-VI01", make<LFilter_VI001>},
      {"VI02", LookKind::lookupTable, "LUT-VI02", make<LFilter_VI002>},
      {"VI03", LookKind::lookupTable, "LUT-VI03", make<LFilter_VI003>},
      {"VI04", LookKind::lookupTable, "LUT-VI04", make<LFilter_VI004>},
      {"VI05", LookKind::lookupTable, "LUT-VI05-N", make<LFilter_VI005>},
      {"VI06", LookKind::lookupTable, "LUT-VI06-N", make<LFilter_VI006>},
      {"CFLM01", LookKind::lookupTable, "LUT-CFLM01-FUJI400H", make<LFilter_CFLM001>},
      {"CFLM02", LookKind::lookupTable, "LUT-CFLM02-FUJISUPERIA400", make<LFilter_CFLM002>},
      {"CFLM03", LookKind::lookupTable, "LUT-CFLM03-FUJI800Z", make<LFilter_CFLM003>},
      {"CFLM04", LookKind::lookupTable, "LUT-CFLM04-FUJISUPERIA800", make<LFilter_CFLM004>},
      {"CFLM05", LookKind::lookupTable, "LUT-CFLM05-KODAKPORTA160W", make<LFilter_CFLM005>},
      {"CFLM06", LookKind::lookupTable, "LUT-CFLM06-KODAKPORTA400", make<LFilter_CFLM006>},
      {"CFLM07", LookKind::lookupTable, "LUT-CFLM07-KODAKPORTA800HC", make<LFilter_CFLM007>},
      {"CFLM08", LookKind::lookupTable, "LUT-CFLM08-KODAKE200P", make<LFilter_CFLM008>},
      {"CFLM09", LookKind::lookupTable, "LUT-CFLM09-KODAKGOLD", make<LFilter_CFLM009>},
      {"FLM01", LookKind::lookupTable, "LUT-FLM01", make<LFilter_FLM001>},
      {"FLM02", LookKind::lookupTable, "LUT-FLM02", make<LFilter_FLM002>},
      {"FLM03", LookKind::lookupTable, "LUT-FLM03", make<LFilter_FLM003>},
      {"FLM04", LookKind::lookupTable, "LUT-FLM04-KODAKPORTA160N", make<LFilter_FLM004>},
      {"FLM05", LookKind::lookupTable, "LUT-FLM05", make<LFilter_FLM005>},
      {"FLM06", LookKind::lookupTable, "LUT-FLM06-N", make<LFilter_FLM006>},
      {"FLM07", LookKind::lookupTable, "LUT-FLM07", make<LFilter_FLM007>},
      {"CH01", LookKind::lookupTable, "LUT-CH01", make<LFilter_CH001>},
      {"CH02", LookKind::lookupTable, "LUT-CH02", make<LFilter_CH002>},
      {"CH03", LookKind::lookupTable, "LUT-CH03-N", make<LFilter_CH003>},
      {"TEST01", LookKind::test, "cinestill_800t_lut", make<LFilter_TEST01>},
      {"TEST02", LookKind::test, "fuji_superia_400_daylight_lut", make<LFilter_TEST02>},
      {"TEST03", LookKind::test, "fuji_superia_400_lut", make<LFilter_TEST03>},
      {"TEST04", LookKind::test, "fuji_superia_400_night_lut", make<LFilter_TEST04>},
      {"TEST05", LookKind::test, "kodak_ektachrome_daylight_lut", make<LFilter_TEST05>},
      {"TEST06", LookKind::test, "kodak_ektachrome_e100_lut", make<LFilter_TEST06>},
      {"TEST07", LookKind::test, "kodak_ektachrome_night_lut", make<LFilter_TEST07>},
      {"TEST08", LookKind::test, "kodak_portra_400_daylight_lut", make<LFilter_TEST08>},
      {"TEST09", LookKind::test, "kodak_portra_400_lut", make<LFilter_TEST09>},
      {"TEST10", LookKind::test, "kodak_portra_400_night_lut", make<LFilter_TEST10>},
  };
  return *rows;
}

// Compares the whole code, case included: "bw01" does not find "BW01". Returns null for an unknown
// code, otherwise a pointer into the table that the caller must not delete.
const LookRow* findLook(const std::string& code) {
  for (const LookRow& r : lookTable())
    if (code == r.code) return &r;
  return nullptr;
}

}  // namespace

std::optional<ci::Image> ciImageOf(const ui::Image& image) {
  // cgImage() shares a shared picture's bitmap; pixels() would make an RGBA copy of it.
  const cg::ImageRef bitmap = image.cgImage();
  // A bitmap with a zero side counts as no picture, so callers have only the empty optional to
  // test.
  if (!bitmap || bitmap->width() == 0 || bitmap->height() == 0) return std::nullopt;
  return ci::Image::fromCGImage(bitmap);
}

// The parameter has been moved from by the time the body runs, so the body reads the member. A
// null picture leaves ciInputImage empty.
LFilter::LFilter(std::shared_ptr<const ui::Image> image)
    : context(RenderContext::sharedContext()), inputImage(std::move(image)) {
  if (inputImage) ciInputImage = ciImageOf(*inputImage);
}

// inputImage stays null here; table looks render from ciInputImage alone.
LFilter::LFilter(const ci::Image& ciImage)
    : context(RenderContext::sharedContext()), ciInputImage(ciImage) {}

LFilter::LFilter(WithOwnContext, std::shared_ptr<const ui::Image> image)
    : context(ci::Context::make()), inputImage(std::move(image)) {
  if (inputImage) ciInputImage = ciImageOf(*inputImage);
}

// Each return passes through adjustments.apply exactly once, on either the blended result or the
// untouched source.
ci::Image applyLookupLook(const ci::Image& source, const std::string& pictureName,
                          const LAdjustments& adjustments, float intensity,
                          const std::shared_ptr<gpu::Context>& gpuContext) {
  if (!gpuContext) return adjustments.apply(source);
  const cg::ImageRef picture = bundlePicture(pictureName);
  if (!picture) return adjustments.apply(source);
  gpu::ColorLookupFilter filter;
  // The table is indexed by plain colour. Half-transparent red is stored premultiplied as (0.5, 0,
  // 0) and would otherwise pick the entry for dark red instead of the one for (1, 0, 0).
  filter.inputImage = gpu::Image::fromCIImage(source).unpremultiplyingAlpha();
  filter.inputColorLookupTable = gpu::Image::fromCGImage(picture).unpremultiplyingAlpha();
  const auto output = filter.outputImage();
  if (!output) return adjustments.apply(source);
  ci::Image looked;
  // A failed conversion back to Core Image costs only the look. Exceptions of other types still
  // reach the caller.
  try {
    looked = gpuContext->makeCIImage(*output);
  } catch (const fnd::Error&) {
    return adjustments.apply(source);
  }
  // Intensity is the opacity of the looked image over the source. For an opaque pixel with source
  // 0.2, table result 0.6 and intensity 0.5 this gives 0.6 × 0.5 + 0.2 × 0.5 = 0.4.
  const ci::Image layered = withOpacity(looked, intensity).composited(source);
  if (layered.extent().isNull()) return adjustments.apply(source);
  return adjustments.apply(layered);
}

ci::Image LookupTableFilter::applyLook(const LAdjustments& adjustments, float intensity) const {
  if (!ciInputImage) return ci::Image();
  return applyLookupLook(*ciInputImage, pictureName(), adjustments, intensity,
                         RenderContext::gpuContext());
}

// Uses nothing of the look but its picture name, so the input it was built with has no effect on
// the frame.
ci::Image LookupTableFilter::applyToVideoFrame(const ci::Image& frame) const {
  return applyVideoLookupTable(frame, pictureName());
}

// LUTFilter works on the ui::Image, so its result has to be converted back before the adjustments;
// that is why both forms of the input are required.
ci::Image TestLookFilter::applyLook(const LAdjustments& adjustments, float intensity) const {
  if (!inputImage || !ciInputImage) return ci::Image();
  const auto lookup = ui::Image::named(pictureName());
  const auto filtered = LUTFilter(inputImage).applyLookup(lookup, intensity);
  const auto image = filtered ? ciImageOf(*filtered) : std::nullopt;
  return adjustments.apply(image ? *image : *ciInputImage);
}

std::optional<std::string> lookupTablePictureName(const std::string& code) {
  const LookRow* row = findLook(code);
  // Test rows do hold a picture name, but it is withheld here: "TEST01" gives nothing, "BR02"
  // gives "LUT-L10".
  if (!row || row->kind != LookKind::lookupTable) return std::nullopt;
  return std::string(row->picture);
}

ci::Image renderLook(const std::string& code, const std::shared_ptr<const ui::Image>& picture,
                     float intensity, LAdjustments& adjustments) {
  // A prefix test, made before the lookup and before the adjustments are applied. It overwrites
  // the flag on each call, so a reused adjustments object does not keep the previous look's value.
  // An unknown code such as "BWXX" sets it too.
  adjustments.isBlackAndWhiteFilterActive = code.rfind("BW", 0) == 0;
  const LookRow* row = findLook(code);
  if (!row) fnd::print("Nothing to render");
  if (!row || row->kind == LookKind::original) {
    LFilter_Original look(picture);
    // With a null or empty picture there is nothing to adjust, and the result is an empty image.
    return look.ciInputImage ? adjustments.apply(*look.ciInputImage) : ci::Image();
  }
  const auto look = row->make(picture);
  // The downcast is valid only because the row's kind names the base of the class its maker built;
  // a mismatched row would be undefined behaviour.
  if (row->kind == LookKind::lookupTable)
    return static_cast<const LookupTableFilter&>(*look).applyLook(adjustments, intensity);
  return static_cast<const TestLookFilter&>(*look).applyLook(adjustments, intensity);
}

}  // namespace mirvok
