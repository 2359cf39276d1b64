/*
 * Checks how preset query text is parsed, which effects an edit counts as using, when two presets
 * match and how edits are sorted. Most tests walk a table of cases and name the running row with
 * SCOPED_TRACE, so a failure tells which input broke. The effect tests build a catalog edit from
 * raw query text and compare only the ids of the effects found.
 */
#include "catalog/CatalogEditParams.h"

#include <gtest/gtest.h>

#include "Model/ShareLinkCodec.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/PercentEncoding.h"

namespace mirvok {
namespace {

std::set<std::string> ids(const std::set<EditEffect>& effects) {
  std::set<std::string> out;
  for (const auto& e : effects) out.insert(e.id);
  return out;
}

CatalogEdit edit(EditMedia media, std::string params) {
  CatalogEdit e;
  e.media = media;
  e.editParams = std::move(params);
  return e;
}

TEST(EditParamsDictionary, Cases) {
  using D = std::map<std::string, std::string>;
  // Malformed input expects an empty or smaller map, not an error: a raw space or a bad escape
  // such as %zz discards the whole query, while an item without "=" loses only itself.
  struct Case {
    const char* text;
    D expected;
  } cases[] = {
      {"gra=1&gra=2", {{"gra", "1"}}},
      {"fb&vg=", {{"vg", ""}}},
      {"tl=a%20b+c", {{"tl", "a b+c"}}},
      {"", {}},
      {"a b=1", {}},  // no URL can be formed
      {"%zz=1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(editParamsDictionary(c.text), c.expected);
  }
}

TEST(ToolIDs, Cases) {
  // These rows expect a value to count only when it reads as a nonzero number: gra=0 drops out
  // while fb=0.4 stays, and letters, a leading space or 0x1 read as no number. The media matters
  // too, since lo=1 gives Lo-res for a photo and Resolution for a video.
  struct Case {
    const char* name;
    EditMedia media;
    const char* params;
    std::set<std::string> expected;
  } cases[] = {
      {"zero grain, film blur", EditMedia::photo, "gra=0&fb=0.4", {"filmBlur"}},
      {"letters", EditMedia::photo, "gra=abc", {}},
      {"leading space", EditMedia::photo, "gra=%201", {}},
      {"long alias", EditMedia::photo, "grainAmount=0.5", {"Grain"}},
      {"photo lo-res", EditMedia::photo, "lo=1", {"Lo-res"}},
      {"video resolution", EditMedia::video, "lo=1", {"Resolution"}},
      {"video chromatic by variant", EditMedia::video, "vcid=2", {"cromatic"}},
      {"hexadecimal", EditMedia::photo, "vg=0x1", {}},
      {"text that does not decode", EditMedia::photo, "tl=anything", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(toolIDs(edit(c.media, c.params))), c.expected);
  }
}

TEST(ToolIDs, TextNeedsAVisibleLayer) {
  auto blob = [](const char* text) {
    TextLayerModel layer;
    layer.text = text;
    // Escaping everything outside the unreserved set keeps a "&", "=" or "%" in the encoded layers
    // from being read as query syntax.
    return fnd::addingPercentEncoding(*encodeLinkTextLayers({layer}),
                                      fnd::CharacterSet::urlUnreserved());
  };
  EXPECT_EQ(ids(toolIDs(edit(EditMedia::photo, "tl=" + blob("Hi")))),
            std::set<std::string>{"Text"});
  // A layer holding only white space draws nothing, so it must not mark the edit as using text.
  EXPECT_TRUE(toolIDs(edit(EditMedia::photo, "tl=" + blob(" \n "))).empty());
  EXPECT_TRUE(toolIDs(edit(EditMedia::video, "tl=notbase64!")).empty());
}

TEST(EffectLists, SeventeenEachAndEightFilterIDs) {
  EXPECT_EQ(EditEffect::list(EditMedia::photo).size(), 17u);
  EXPECT_EQ(EditEffect::list(EditMedia::video).size(), 17u);
  // Both lists have the same length, so the entry at index 13 is what tells them apart.
  EXPECT_EQ(EditEffect::list(EditMedia::photo)[13].id, "Dust");
  EXPECT_EQ(EditEffect::list(EditMedia::video)[13].id, "Archive");
  EXPECT_EQ(EditEffect::all(true).front(), "Halation");
  EXPECT_EQ(EditEffect::all(false).back(), "Dust");
  EXPECT_EQ(EditEffect::all(false).size(), 8u);
}

TEST(PresetParamsMatch, Cases) {
  auto with = [](auto setter) {
    PresetParams p;
    setter(p);
    return p;
  };
  // Same style, different texts: a match between the two shows that the wording is ignored.
  TextLayerModel a, b;
  a.styleId = "serif";
  a.text = "one";
  b.styleId = "serif";
  b.text = "two";
  struct Case {
    const char* name;
    PresetParams preset, reference;
    bool match;
  } cases[] = {
      {"defaults", {}, {}, true},
      {"within 0.001", with([](auto& p) { p.filterIntensity = 0.8004f; }),
       with([](auto& p) { p.filterIntensity = 0.8f; }), true},
      {"beyond 0.001", with([](auto& p) { p.filterIntensity = 0.802f; }),
       with([](auto& p) { p.filterIntensity = 0.8f; }), false},
      {"0.1 % of 100", with([](auto& p) { p.whiteBalance = 100.05f; }),
       with([](auto& p) { p.whiteBalance = 100; }), true},
      {"beyond 0.1 % of 100", with([](auto& p) { p.whiteBalance = 100.2f; }),
       with([](auto& p) { p.whiteBalance = 100; }), false},
      {"integers by text", with([](auto& p) { p.colorToneID = 2; }), {}, false},
      {"look name", with([](auto& p) { p.selectedFilter = "Kodak"; }), {}, false},
      {"layers by style only", with([&](auto& p) { p.textLayers = {a}; }),
       with([&](auto& p) { p.textLayers = {b}; }), true},
      {"layer count", with([&](auto& p) {
         p.textLayers = {a, b};
       }),
       with([&](auto& p) { p.textLayers = {b}; }), false},
      {"the last field", with([](auto& p) { p.hslMagentaSaturation = 50; }), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(presetParamsMatch(c.preset, c.reference), c.match);
  }
}

TEST(PresetParamsFields, EveryNameOnce) {
  std::set<std::string_view> names;
  // insert reports false in second when the name is already in the set, which catches a field
  // listed twice.
  for (const auto& f : PresetParams::fields()) EXPECT_TRUE(names.insert(f.name).second) << f.name;
  EXPECT_TRUE(names.count("textLayers"));
  EXPECT_TRUE(names.count("videoEdgeInset"));
}

TEST(SortedEdits, NewestAndMostSavedAreStable) {
  auto e = [](const char* id, std::optional<int64_t> saves, std::optional<double> created) {
    CatalogEdit x;
    x.id = id;
    x.saveCount = saves;
    if (created) x.createdAt = fnd::Date(*created);
    return x;
  };
  const std::vector<CatalogEdit> edits{e("a", 5, std::nullopt), e("b", 5, 10),
                                       e("c", std::nullopt, 20), e("d", 9, 10), e("f", 5, 10)};
  auto order = [](const std::vector<CatalogEdit>& list) {
    std::string s;
    for (const auto& x : list) s += x.id;
    return s;
  };
  // d leads with 9 saves; a, b and f all have 5, yet a falls behind them because it has no
  // creation date; c has no count and goes last.
  EXPECT_EQ(order(sortedEdits(edits, "mostSaved")), "dbfac");
  // b, d and f share the date 10 and keep their input order, although d has more saves.
  EXPECT_EQ(order(sortedEdits(edits, "newest")), "cbdfa");
  EXPECT_EQ(order(sortedEdits(edits, "custom")), "abcdf");
  EXPECT_EQ(order(sortedEdits(edits, std::nullopt)), "abcdf");
}

TEST(SubstringFromOffset, Cases) {
  EXPECT_EQ(substringFromOffset("catalog:abc", 8), "abc");
  EXPECT_EQ(substringFromOffset("short", 8), "");
  EXPECT_EQ(substringFromOffset("short", 5), "");
  EXPECT_EQ(substringFromOffset("saved:x", 0), "saved:x");
  // The offset counts characters: each é takes two bytes in UTF-8, so a byte offset of 3 would
  // land inside the second one.
  EXPECT_EQ(substringFromOffset("éé:z", 3), "z");
}

}  // namespace
}  // namespace mirvok
