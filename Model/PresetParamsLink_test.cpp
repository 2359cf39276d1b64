/*
 * Checks the link form of a PresetParams in both directions: linkQuery writes a record as query
 * text, and fromLinkParameters builds a record from a map of names to values. parametersOf joins
 * the two by percent-decoding a query into that map, so a round trip runs linkQuery, parametersOf,
 * fromLinkParameters. The table tests pin exact texts and single values, while the later ones send
 * whole queries through. Refused input is expected to leave defaults rather than raise an error,
 * which is why many results are compared with a default-constructed record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Model/PresetParams.h"
#include "platform/foundation/URLComponents.h"

namespace mirvok {
namespace {

using Parameters = std::map<std::string, std::string>;

// The dictionary a receiver builds: items of the query behind a placeholder URL, first value of
// a name wins, items without a value skipped.
Parameters parametersOf(const std::string& query) {
  Parameters out;
  // A query that URLComponents refuses gives an empty map, so the reader then sees no parameters
  // and the record stays at its defaults.
  auto components = fnd::URLComponents::fromString("https://placeholder.invalid/?" + query);
  if (!components) return out;
  // value_or returns the vector by value, so the loop owns its range even though the optional is a
  // temporary. emplace leaves an existing entry alone, which is what makes the first value win:
  // prn=a&prn=b gives a.
  for (const auto& item : components->queryItems().value_or(std::vector<fnd::URLQueryItem>{}))
    if (item.value) out.emplace(item.name, *item.value);
  return out;
}

// Every field of the record, written out (the writer carries all keyed fields).
void expectSameKeyedFields(const PresetParams& a, const PresetParams& b) {
  // The same name goes to both calls, so a difference in the texts can come only from the fields.
  EXPECT_EQ(a.linkQuery("n"), b.linkQuery("n"));
  EXPECT_TRUE(a.isEquivalent(b));
}

// Compares the whole text, so order, number format and left-out fields are pinned together. A
// field at its default is not written, and an untouched record gives just mt and prn. A name that
// is not valid UTF-8 drops prn altogether, while an empty name keeps it with an empty value.
TEST(PresetParamsLink, WriterTexts) {
  using Change = std::function<void(PresetParams&)>;
  const struct {
    const char* name;
    // Applied to a fresh record, so a case states only what differs from the defaults.
    Change change;
    std::string presetName;
    std::string query;
  } cases[] = {
      {"default", [](PresetParams&) {}, "My edit", "mt=v&prn=My%20edit"},
      {"no look keeps intensity out", [](PresetParams& p) { p.filterIntensity = 0.5f; }, "x",
       "mt=v&prn=x"},
      {"look with intensity 1", [](PresetParams& p) { p.selectedFilter = "BW01"; }, "x",
       "fid=BW01&fi=1.0&mt=v&prn=x"},
      {"white balance", [](PresetParams& p) { p.whiteBalance = 5000; }, "x",
       "wb=5000.0&mt=v&prn=x"},
      {"saturation", [](PresetParams& p) { p.saturation = 1.2f; }, "x", "st=1.2&mt=v&prn=x"},
      {"grain size", [](PresetParams& p) { p.grainSize = 3; }, "x", "grs=3&mt=v&prn=x"},
      {"negative int", [](PresetParams& p) { p.videoFrameID = -2; }, "x", "vfid=-2&mt=v&prn=x"},
      {"exponent form", [](PresetParams& p) { p.brightness = 1e-05f; }, "x", "br=1e-05&mt=v&prn=x"},
      {"nan is written", [](PresetParams& p) { p.contrast = NAN; }, "x", "co=nan&mt=v&prn=x"},
      {"order",
       [](PresetParams& p) {
         // The expected text fixes the writer's order, whatever the order of these assignments:
         // look and intensity first, then the other fields, then HSL with hue, saturation and
         // lightness of one colour before the next colour.
         p.selectedFilter = "CFLM03";
         p.filterIntensity = 0.75f;
         p.hslOrangeHue = -0.5f;
         p.hslRedLightness = 98;
         p.hslRedSaturation = 110;
         p.hslRedHue = 2;
         p.videoEdgeInset = 0;
         // A float keeps a decimal part even when whole, so 10 becomes cr=10.0, while the integer
         // grainSize is written as grs=0.
         p.cromatic = 10;
         // Zero is written because it differs from the default of 1; the writer tests against the
         // default, not against zero.
         p.grainSize = 0;
         p.brightness = 0.2f;
       },
       "x",
       "fid=CFLM03&fi=0.75&br=0.2&grs=0&cr=10.0&vei=0.0&hslRH=2.0&hslRS=110.0&hslRL=98.0&hslOH=-0."
       "5&mt=v&prn=x"},
      {"keyless fields are not written",
       [](PresetParams& p) {
         // None of these fields has a link key, so the expected text equals that of an untouched
         // record.
         p.textLayers.emplace_back();
         p.motionAngle = 1;
         p.motionRadius = 5;
         p.straighten = 0.2f;
         p.texturePaperID = 3;
         p.texturePaperIntensity = 0.4f;
         p.textureEdgeRotation = 1;
       },
       "x", "mt=v&prn=x"},
      // Free text is encoded with the unreserved set.
      {"ampersand in name", [](PresetParams&) {}, "Salt & Pepper", "mt=v&prn=Salt%20%26%20Pepper"},
      {"injection in name", [](PresetParams&) {}, "x&fid=BW01&br=2",
       "mt=v&prn=x%26fid%3DBW01%26br%3D2"},
      {"query characters", [](PresetParams&) {}, "a+b?c=d/e#f", "mt=v&prn=a%2Bb%3Fc%3Dd%2Fe%23f"},
      {"unicode", [](PresetParams&) {}, "Café ☕", "mt=v&prn=Caf%C3%A9%20%E2%98%95"},
      {"unreserved stay", [](PresetParams&) {}, "A-z_0.9~", "mt=v&prn=A-z_0.9~"},
      {"empty name", [](PresetParams&) {}, "", "mt=v&prn="},
      {"invalid UTF-8 name", [](PresetParams&) {}, "\xFF\xFE", "mt=v"},
      {"look code cannot inject", [](PresetParams& p) { p.selectedFilter = "BW01&br=2"; }, "x",
       "fid=BW01%26br%3D2&fi=1.0&mt=v&prn=x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PresetParams p;
    c.change(p);
    EXPECT_EQ(p.linkQuery(c.presetName), c.query);
  }
}

// The reader tries the short key first and goes on to the long alias when the short one is absent
// or does not parse: br=abc with brightness=0.3 gives 0.3. Text fields have no parse to fail, so
// an empty fid still wins over filterId.
TEST(PresetParamsLink, ReaderPrecedenceAndFallback) {
  using Check = std::function<void(const PresetParams&)>;
  // Where number text is refused, the check names the default: " 2" leaves videoChromaticID at 1
  // and "3.0" leaves grainSize at 1. A leading plus sign is accepted for an integer.
  const struct {
    const char* name;
    Parameters parameters;
    Check check;
  } cases[] = {
      {"short key wins",
       {{"br", "0.2"}, {"brightness", "0.3"}},
       [](const PresetParams& p) { EXPECT_EQ(p.brightness, 0.2f); }},
      {"unparsable short key falls back to alias",
       {{"br", "abc"}, {"brightness", "0.3"}},
       [](const PresetParams& p) { EXPECT_EQ(p.brightness, 0.3f); }},
      {"alias alone",
       {{"glowArea", "15.5"}},
       [](const PresetParams& p) { EXPECT_EQ(p.smearRadius, 15.5f); }},
      {"leading space",
       {{"vcid", " 2"}},
       [](const PresetParams& p) { EXPECT_EQ(p.videoChromaticID, 1); }},
      {"plus sign int", {{"grs", "+3"}}, [](const PresetParams& p) { EXPECT_EQ(p.grainSize, 3); }},
      {"float text for int",
       {{"grs", "3.0"}},
       [](const PresetParams& p) { EXPECT_EQ(p.grainSize, 1); }},
      {"fid taken unchanged",
       {{"fid", "CFLM03"}, {"filterId", "BW01"}},
       [](const PresetParams& p) { EXPECT_EQ(p.selectedFilter, "CFLM03"); }},
      {"empty fid",
       {{"fid", ""}, {"filterId", "BW01"}},
       [](const PresetParams& p) { EXPECT_EQ(p.selectedFilter, ""); }},
      {"filterId alias",
       {{"filterId", "BW01"}},
       [](const PresetParams& p) { EXPECT_EQ(p.selectedFilter, "BW01"); }},
      {"fi without fid",
       {{"fi", "0.5"}},
       [](const PresetParams& p) {
         // The reader takes fi without a look, although the writer leaves it out in that state.
         EXPECT_EQ(p.selectedFilter, "NO FILTER");
         EXPECT_EQ(p.filterIntensity, 0.5f);
       }},
      {"hex float", {{"fb", "0x1p3"}}, [](const PresetParams& p) { EXPECT_EQ(p.filmBlur, 8.0f); }},
      {"long HSL alias",
       {{"hslMagentaLightness", "120"}},
       [](const PresetParams& p) { EXPECT_EQ(p.hslMagentaLightness, 120.0f); }},
      {"unknown keys ignored",
       {{"zz", "1"}, {"mt", "v"}, {"prn", "x"}},
       [](const PresetParams& p) { expectSameKeyedFields(p, PresetParams()); }},
      {"keyless fields stay default",
       {{"motionRadius", "5"}, {"straighten", "1"}, {"texturePaperID", "3"}, {"tl", "W10="}},
       [](const PresetParams& p) { expectSameKeyedFields(p, PresetParams()); }},
      {"int16 edges kept",
       {{"grc", "-32768"}, {"vfid", "32767"}},
       [](const PresetParams& p) {
         // Both ends of the signed 16-bit range are accepted as they stand, which fits the range
         // the stored rows clamp to.
         EXPECT_EQ(p.grainColor, -32768);
         EXPECT_EQ(p.videoFrameID, 32767);
       }},
      {"range edges kept",
       {{"wb", "3500"}, {"co", "1.1"}, {"sk", "-0.015"}, {"hslRH", "-7"}},
       [](const PresetParams& p) {
         // Exact float comparison is meant here: the text must parse to the same 32-bit value as
         // the literal, with no clamping on the way.
         EXPECT_EQ(p.whiteBalance, 3500.0f);
         EXPECT_EQ(p.contrast, 1.1f);
         EXPECT_EQ(p.skinTone, -0.015f);
         EXPECT_EQ(p.hslRedHue, -7.0f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(PresetParams::fromLinkParameters(c.parameters));
  }
}

// Gives the reader one bad value at a time and expects the default to remain. Out-of-range numbers
// are dropped, not clamped: gr=101 and gr=-0.5 both end at the same default.
TEST(PresetParamsLink, HostileValuesKeepDefaults) {
  // 1048576 nines, far beyond what a float or a 64-bit integer can hold, used for both kinds of
  // field.
  const std::string huge(1 << 20, '9');
  const struct {
    const char* key;
    // A std::string, since one br value holds a NUL: its explicit length of 5 keeps the characters
    // 0 . 1 NUL 5. That literal is written in two pieces because \05 would be read as a single
    // octal escape.
    std::string value;
  } cases[] = {
      {"gr", "1e30"},
      {"gr", "inf"},
      {"gr", "-inf"},
      {"gr", "nan"},
      {"gr", "NaN(123)"},
      {"gr", "infinity"},
      {"gr", "101"},
      {"gr", "-0.5"},
      {"gr", huge},
      {"hs", "1e38"},
      {"fo", "20.5"},
      {"fi", "1.5"},
      {"fi", "-0.1"},
      {"br", "1e-50x"},
      {"wb", "0"},
      {"co", "0"},
      {"grs", "40000"},
      {"grs", "-32769"},
      {"grs", huge},
      {"grs", "9223372036854775808"},
      {"vcid", "1e3"},
      {"vfid", "0x10"},
      {"vsid", ""},
      {"ctid", "--1"},
      {"hslGS", "250"},
      {"hslGL", "69"},
      {"frs", "6"},
      {"cr", "1000"},
      {"br", std::string("0.1\0"
                         "5",
                         5)},
      {"vei", "%FF"},
  };
  const PresetParams defaults;
  for (const auto& c : cases) {
    // Cut to 40 characters so that a failure with a megabyte value stays readable.
    SCOPED_TRACE(std::string(c.key) + "=" + c.value.substr(0, 40));
    const PresetParams p = PresetParams::fromLinkParameters({{c.key, c.value}});
    expectSameKeyedFields(p, defaults);
    // Checked on its own because the link text leaves fi out while no look is chosen, so comparing
    // texts would miss a changed intensity.
    EXPECT_EQ(p.filterIntensity, 1.0f);
  }
  // A rejected short key lets the alias give the value.
  EXPECT_EQ(PresetParams::fromLinkParameters({{"gr", "1e30"}, {"glowArea", "20"}}).smearRadius,
            20.0f);
}

// Sends raw query text through parametersOf first, so decoding and reading are tested as one path.
TEST(PresetParamsLink, HostileQueries) {
  const std::string mega(1 << 20, 'a');
  // These reach the default record in different ways: the query does not parse and the map is
  // empty, the reader refuses the value, the key is unknown, or the item has no value and
  // parametersOf skips it.
  const std::string queries[] = {
      "br=%ZZ&co=1.05",                    // invalid escape: the whole query is unparsable
      "br=0.5%",                           // truncated escape
      "br=%FF",                            // not UTF-8
      "br=%C3",                            // truncated UTF-8
      "br=0.5 ",                           // a space is not allowed in a query
      "br=" + mega,                        // 1 MB value
      "br=1" + std::string(1 << 20, '0'),  // 1 MB number
      [] {
        // Five characters are added per turn, so the loop ends after 209716 pairs at 1048580
        // characters. The repeated name leaves a single zz entry in the map.
        std::string q;
        while (q.size() < (1 << 20)) q += "zz=1&";
        // The closing x is a name without a value.
        return q + "x";
      }(),  // 1 MB of pairs
      "&&&===&br&=&",
  };
  for (const auto& q : queries) {
    SCOPED_TRACE(q.substr(0, 40));
    const PresetParams p = PresetParams::fromLinkParameters(parametersOf(q));
    expectSameKeyedFields(p, PresetParams());
  }
  // A 1 MB look code passes through unchanged; the renderer handles unknown looks.
  const PresetParams big = PresetParams::fromLinkParameters(parametersOf("fid=" + mega));
  EXPECT_EQ(big.selectedFilter, mega);
}

// The writer must encode & and = in the name as %26 and %3D; left raw, the query would split into
// extra fid and br items and change the record.
TEST(PresetParamsLink, InjectionThroughTheNameFails) {
  const std::string name = "x&fid=BW01&br=2&prn=other";
  const Parameters parameters = parametersOf(PresetParams().linkQuery(name));
  expectSameKeyedFields(PresetParams::fromLinkParameters(parameters), PresetParams());
  // at() throws on a missing key, so presence is asserted before the lookups.
  ASSERT_TRUE(parameters.count("prn"));
  EXPECT_EQ(parameters.at("prn"), name);
  EXPECT_EQ(parameters.at("mt"), "v");
  // Just mt and prn may come back. A second prn would not raise the count, as the map keeps one
  // entry per name, but the value check above would show the name cut short.
  EXPECT_EQ(parameters.size(), 2u);
}

TEST(PresetParamsLink, NamesWrittenWithTheQuerySetStillRead) {
  // Older links left the query set's characters raw; percent-decoding reads them the same.
  const Parameters parameters = parametersOf("fid=BW01&fi=0.8&mt=v&prn=My%20edit(1)!*,;:@/?");
  EXPECT_EQ(PresetParams::fromLinkParameters(parameters).selectedFilter, "BW01");
  EXPECT_EQ(parameters.at("prn"), "My edit(1)!*,;:@/?");
}

// A new keyed field needs a value here that lies within the reader's range and differs from its
// default. Otherwise the reader drops it, or the writer leaves it out and the round trip proves
// nothing about it.
TEST(PresetParamsLink, RoundTripOfEveryKeyedField) {
  PresetParams p;
  // A look has to be set, or filterIntensity would not be written at all.
  p.selectedFilter = "VI01";
  p.filterIntensity = 0.3f;
  p.brightness = -1.25f;
  p.contrast = 0.97f;
  p.whiteBalance = 7400;
  p.tint = -12;
  p.skinTone = 0.005f;
  p.shadow = -0.3f;
  p.highlight = 0.8f;
  p.saturation = 0.85f;
  p.vibrance = 0.1f;
  p.sharpen = 0.4f;
  p.filmBlur = 2.5f;
  p.focus = 0.3f;
  p.vignette = 0.25f;
  p.loRes = 3;
  p.smearIntensity = 0.1f;
  p.smearRadius = 15;
  p.grainAmount = 0.9f;
  p.grainColor = 2;
  p.grainSize = 0;
  p.colorToneID = 4;
  p.colorToneIntensity = 0.15f;
  p.halationAmount = 0.7f;
  p.halationSpread = 1;
  p.shoulder = 0.35f;
  p.cromatic = 20;
  p.videoChromaticID = 3;
  p.frameRateStep = 2;
  p.exposurePulseIntensity = 0.25f;
  p.videoArchiveID = 2;
  p.videoArchiveIntensity = 0.05f;
  p.videoDistortionID = 6;
  p.videoDistortionIntensity = 0.4f;
  p.videoDisplayID = 7;
  p.videoDisplayIntensity = 0.6f;
  p.videoFrameID = 9;
  p.videoEdgeInset = 0.7f;
  // One running value feeds all 24 HSL fields, so each gets a different number and two swapped
  // keys would show. The hues climb from 0.8 to about 5.7.
  float v = 0.1f;
  for (float* hue : {&p.hslRedHue, &p.hslOrangeHue, &p.hslYellowHue, &p.hslGreenHue, &p.hslAquaHue,
                     &p.hslBlueHue, &p.hslPurpleHue, &p.hslMagentaHue})
    *hue = (v += 0.7f);
  // Saturation goes on from the last hue, from about 19 up to about 112.1.
  for (float* s : {&p.hslRedSaturation, &p.hslOrangeSaturation, &p.hslYellowSaturation,
                   &p.hslGreenSaturation, &p.hslAquaSaturation, &p.hslBlueSaturation,
                   &p.hslPurpleSaturation, &p.hslMagentaSaturation})
    *s = (v += 13.3f);
  // Halving and adding 60.1 draws the value towards 120.2, so the lightnesses run from about
  // 116.15 to 120.17, still distinct but within a narrow range.
  for (float* l :
       {&p.hslRedLightness, &p.hslOrangeLightness, &p.hslYellowLightness, &p.hslGreenLightness,
        &p.hslAquaLightness, &p.hslBlueLightness, &p.hslPurpleLightness, &p.hslMagentaLightness})
    *l = (v = v * 0.5f + 60.1f);

  // The summed values are not short decimals, so the text has to carry enough digits for the
  // reader to recover the same float.
  const std::string query = p.linkQuery("Round trip");
  const PresetParams back = PresetParams::fromLinkParameters(parametersOf(query));
  EXPECT_EQ(back.linkQuery("Round trip"), query);
  EXPECT_TRUE(back.isEquivalent(p));
  // Bit-identical 32-bit values, fields the equivalence does not compare included.
  EXPECT_EQ(back.videoEdgeInset, p.videoEdgeInset);
  EXPECT_EQ(back.videoDisplayIntensity, p.videoDisplayIntensity);
  EXPECT_EQ(back.hslMagentaLightness, p.hslMagentaLightness);
  EXPECT_EQ(back.exposurePulseIntensity, p.exposurePulseIntensity);
}

// An intensity without a look is the one value here that a round trip loses: the writer omits fi,
// and the reader falls back to 1.0 instead of 0.4.
TEST(PresetParamsLink, LookIntensityDoesNotSurviveWithoutLook) {
  PresetParams p;
  p.filterIntensity = 0.4f;
  EXPECT_EQ(PresetParams::fromLinkParameters(parametersOf(p.linkQuery("x"))).filterIntensity, 1.0f);
}

}  // namespace
}  // namespace mirvok
