/*
 * Checks how link parameters land in an editor. Each test starts from a fresh editor, applies a
 * small map through applyLinkParameters and looks at the look, the adjustments or the text
 * afterwards. Most parsing rules sit in one table of named cases; the choice between the layer
 * blob and the legacy text has its own test, as it depends on what the editor held before.
 */
#include "export/LinkParameters.h"

#include <gtest/gtest.h>

#include <functional>

#include "Model/ShareLinkCodec.h"
#include "platform/foundation/Data.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

using Parameters = std::map<std::string, std::string>;

// A new editor on an 8 × 6 white picture for each call, so no case sees values left by another.
std::shared_ptr<KivEditor> editor() {
  return KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), {8, 6}, 1), {8, 6});
}

std::shared_ptr<KivEditor> applied(const Parameters& p) {
  auto e = editor();
  applyLinkParameters(*e, p);
  return e;
}

// The expected values come from a second, untouched editor, so the test does not depend on what
// the defaults are.
TEST(LinkParameters, EmptyChangesNothing) {
  auto e = applied({});
  const auto fresh = editor();
  EXPECT_EQ(e->selectedFilter, fresh->selectedFilter);
  EXPECT_EQ(e->adjustments->contrast, fresh->adjustments->contrast);
  EXPECT_TRUE(e->textLayers.empty());
}

// Each case is a parameter map and a check on the result. The checks take the editor and its
// adjustments; generic lambdas leave out the one they do not need.
TEST(LinkParameters, ParseRules) {
  using Check = std::function<void(const KivEditor&, const LAdjustments&)>;
  const struct {
    const char* name;
    Parameters parameters;
    Check check;
  } cases[] = {
      {"fi without a look is ignored", {{"fi", "0.3"}},
       [](auto& e, auto&) { EXPECT_EQ(e.filterIntensity, 1.0f); }},
      {"fid alone keeps the intensity", {{"fid", "BW02"}},
       [](auto& e, auto&) {
         // The look is set but "fi" is absent, so the intensity stays at the editor's initial 1.
         EXPECT_EQ(e.selectedFilter, "BW02");
         EXPECT_EQ(e.filterIntensity, 1.0f);
       }},
      {"unknown plain look code kept", {{"fid", "ZZ_99"}, {"fi", "0.4"}},
       [](auto& e, auto&) {
         // The code has only letters, digits and "_", which is enough to keep it, and the look
         // then lets "fi" be read.
         EXPECT_EQ(e.selectedFilter, "ZZ_99");
         EXPECT_EQ(e.filterIntensity, 0.4f);
       }},
      {"look code with other characters is no look", {{"fid", "../x y"}},
       [](auto& e, auto&) { EXPECT_EQ(e.selectedFilter, "NO FILTER"); }},
      {"long key wins", {{"brightness", "0.2"}, {"br", "0.9"}},
       [](auto&, auto& a) { EXPECT_EQ(a.brightness, 0.2f); }},
      {"unparsable contrast is 0", {{"co", "abc"}},
       [](auto&, auto& a) { EXPECT_EQ(a.contrast, 0.0f); }},
      {"unparsable white balance is 6500", {{"wb", "abc"}, {"ti", "x"}},
       [](auto&, auto& a) {
         // "wb" does not parse and sets 6500, yet its presence opens the gate for "ti", which then
         // sets its own fallback 0.
         EXPECT_EQ(a.whiteBalance, 6500.0f);
         EXPECT_EQ(a.tint, 0.0f);
       }},
      {"unparsable HSL saturation is 100", {{"hslRS", "abc"}},
       [](auto&, auto& a) { EXPECT_EQ(a.hslRedSaturation, 100.0f); }},
      {"unparsable spread is 25 with ha", {{"ha", "0.5"}, {"hs", "abc"}},
       [](auto&, auto& a) {
         // "ha" is present, so "hs" is read, and "abc" sets the fallback 25.
         EXPECT_EQ(a.halationAmount, 0.5f);
         EXPECT_EQ(a.halationSpread, 25.0f);
       }},
      {"2.0 is no grain size", {{"gra", "0.5"}, {"grs", "2.0"}},
       [](auto&, auto& a) { EXPECT_EQ(a.grainSize, 1); }},
      {"grain size needs gra", {{"grs", "2"}},
       [](auto&, auto& a) { EXPECT_EQ(a.grainSize, 1); }},
      {"keys that need another key",
       {{"ti", "5"}, {"ma", "5"}, {"gr", "5"}, {"cti", "0.5"}, {"tpi", "0.5"}, {"tpro", "2"},
        {"tero", "3"}},
       [](auto&, auto& a) {
         // None of the needed keys is in the map, so the values stay at their defaults.
         EXPECT_EQ(a.tint, 0.0f);
         EXPECT_EQ(a.motionAngle, 0.0f);
         // 10 is the editor's own starting value, while the fallback for "gr" is 0; it shows that
         // the row was skipped and not reset.
         EXPECT_EQ(a.smearRadius, 10.0f);
         EXPECT_EQ(a.colorToneIntensity, 1.0f);
         EXPECT_EQ(a.texturePaperIntensity, 1.0f);
         EXPECT_EQ(a.texturePaperRotation, 0);
         EXPECT_EQ(a.textureEdgeRotation, 0);
       }},
      {"tei alone is read", {{"tei", "0.5"}},
       [](auto&, auto& a) { EXPECT_EQ(a.textureEdgeInset, 0.5f); }},
      {"dust answers to the archive keys", {{"textureArchiveID", "4"}, {"taro", "1"}},
       [](auto&, auto& a) {
         // The long and the short form are mixed on purpose: "textureArchiveID" satisfies the need
         // of "taro" for "taid".
         EXPECT_EQ(a.textureDustID, 4);
         EXPECT_EQ(a.textureDustRotation, 1);
       }},
      {"out of range passed over", {{"br", "1e30"}, {"sw", "nan"}, {"vb", "inf"}},
       [](auto&, auto& a) {
         // All three texts parse as floats. 1e30 fails the range, while nan and inf fail the
         // finite test, so the fields keep their 0.
         EXPECT_EQ(a.brightness, 0.0f);
         EXPECT_EQ(a.shadow, 0.0f);
         EXPECT_EQ(a.vibrance, 0.0f);
       }},
      {"unknown keys ignored", {{"zz", "1"}, {"mt", "p"}},
       [](auto& e, auto& a) {
         EXPECT_EQ(e.selectedFilter, "NO FILTER");
         EXPECT_EQ(a.brightness, 0.0f);
       }},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, since all cases share the same check line.
    SCOPED_TRACE(c.name);
    const auto e = applied(c.parameters);
    c.check(*e, *e->adjustments);
  }
}

TEST(LinkParameters, TextLayersOverLegacyText) {
  const std::string emptyBlob = fnd::base64Encode(fnd::dataFromString("[]"));
  auto e = editor();
  // A layer is put in first so that the empty blob has something to clear.
  e->textLayers = {TextLayerModel{}};
  applyLinkParameters(*e, {{"tl", emptyBlob}, {"to", "HELLO"}});
  EXPECT_TRUE(e->textLayers.empty());
  // The blob decoded, if only to an empty list, so "HELLO" was never looked at.
  EXPECT_EQ(e->textOverlay, "");

  // A blob that is not Base64 falls back to the legacy text.
  e = applied({{"tl", "@@"}, {"to", "HELLO+WORLD"}, {"ts", "2"}});
  EXPECT_EQ(e->textOverlay, "HELLO WORLD");
  EXPECT_EQ(e->textSize, 2);
  // The legacy overlay has also been turned into one text layer with the same text.
  ASSERT_EQ(e->textLayers.size(), 1u);
  EXPECT_EQ(e->textLayers[0].text, "HELLO WORLD");

  TextLayerModel layer;
  layer.text = "From link";
  e = applied({{"tl", *encodeLinkTextLayers({layer})}});
  ASSERT_EQ(e->textLayers.size(), 1u);
  EXPECT_EQ(e->textLayers[0].text, "From link");
}

}  // namespace
}  // namespace mirvok
