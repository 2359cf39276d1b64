/*
 * Checks the explore screen's rules without drawing any views: route identity, search ranking,
 * chip layout, hero values and the filter model. Most tests run a table of cases, with
 * SCOPED_TRACE naming the one that failed. The search and layout tests pass their data in
 * directly, while the filter tests read a catalog from a file that the fixture writes. Expected
 * lists are compared in order, so they check the ranking as well as the membership.
 */
#include <gtest/gtest.h>

#include "catalog/testdata/CatalogFixture.h"
#include "explore/ChipFlowLayout.h"
#include "explore/EditsFilterModel.h"
#include "explore/ExploreHero.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreSession.h"
#include "explore/VideoEditsExploreView.h"

namespace mirvok {
namespace {

// The default params give an edit the grain effect, so cases about effects pass "gra=0" to switch
// it off.
CatalogEdit edit(const std::string& id, const std::string& name,
                 std::vector<std::string> style = {}, std::vector<std::string> tones = {},
                 const std::string& params = "gra=0.5") {
  auto e = testing::catalogEdit(id, EditMedia::photo, params);
  e.name = name;
  e.style = std::move(style);
  e.tones = std::move(tones);
  return e;
}

// Keeps the order of the edits, so that comparing ids also compares the ranking.
std::vector<std::string> ids(const std::vector<CatalogEdit>& edits) {
  std::vector<std::string> out;
  for (const auto& e : edits) out.push_back(e.id);
  return out;
}

// Two pages built from the same content must stay distinct, as the same page can be pushed twice,
// and a route whose kind changes must still equal its old self.
TEST(ExploreSession, RoutesAreToldApartByIdAlone) {
  CardPageContent content;
  content.title = "Film Edits";
  const auto a = ExploreRoute::page(content);
  const auto b = ExploreRoute::page(content);
  EXPECT_NE(a, b);
  EXPECT_NE(a.key(), b.key());
  auto moved = a;
  moved.kind = ExploreRoute::FilterResults{};
  EXPECT_EQ(moved, a);  // same id, other content
  EXPECT_EQ(a.key(), a.id.uuidString());
  EXPECT_TRUE(ExploreRoute::filterResults().isFilterResults());
  EXPECT_FALSE(a.isFilterResults());
}

// Every field is filled before the reset, so one that it forgot would show up. The keys are then
// checked as route, slash, name, and each sort must survive the trip through its raw value.
TEST(ExploreSession, ResetForgetsEverythingAndKeysJoinRouteAndName) {
  auto session = ExploreSessionState::make();
  session->path = {ExploreRoute::filterResults(), ExploreRoute::edit(edit("a", "A"))};
  session->heroID = "film";
  session->sorts["X"] = EditCardSort::latest;
  session->scrollOffsets[scrollOffsetKey("root", "root")] = {0, 300};
  session->reset();
  EXPECT_TRUE(session->path.empty());
  EXPECT_FALSE(session->heroID);
  EXPECT_TRUE(session->sorts.empty());
  EXPECT_TRUE(session->scrollOffsets.empty());
  EXPECT_EQ(scrollOffsetKey("root", "root"), "root/root");
  EXPECT_EQ(scrollOffsetKey("A1B2", "row-Film"), "A1B2/row-Film");
  EXPECT_EQ(ExploreRouteKey::defaultValue(), "root");
  EXPECT_EQ(ExploreSessionKey::defaultValue(), nullptr);
  for (auto s : {EditCardSort::featured, EditCardSort::mostSaved, EditCardSort::latest})
    EXPECT_EQ(editCardSortFromRaw(rawValue(s)), s);
  EXPECT_FALSE(editCardSortFromRaw("newest"));
}

// Tier 0 is a direct match and tier 1 a match of letters in order. "hour" starts at 7 in "Golden
// Hour", counting the space, and matches "Harbour" only by skipping letters, so that one comes
// last. "BRULEE" is found at 6, which counts letters, not the bytes of the accented ones.
TEST(ExploreSearch, NameMatchesByTierPositionAndRank) {
  const std::vector<CatalogEdit> candidates{
      edit("1", "Golden Hour"), edit("2", "Crème Brûlée"), edit("3", "Hour Glass"),
      edit("4", "Harbour"), edit("5", "Hour Zero")};
  struct Case {
    std::string query;
    std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> expected;  // id, tier/position
  } cases[] = {
      // direct matches first, earlier starts first, equal starts by rank
      {"hour", {{"3", {0, 0}}, {"5", {0, 0}}, {"1", {0, 7}}, {"4", {1, 0}}}},
      {"BRULEE", {{"2", {0, 6}}}},
      {"creme brulee", {{"2", {0, 0}}}},
      // letters in order, spaces left out or letters skipped
      {"goldenhour", {{"1", {1, 0}}}},
      {"ghr", {{"1", {1, 0}}}},
      {"hbr", {{"4", {1, 0}}}},
      {"xyz", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto found = nameMatches(c.query, candidates);
    // Stops the test on a wrong count, because the loop below indexes both lists by the same i.
    ASSERT_EQ(found.size(), c.expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].edit.id, c.expected[i].first);
      EXPECT_EQ(found[i].tier, c.expected[i].second.first);
      EXPECT_EQ(found[i].position, c.expected[i].second.second);
    }
  }
}

TEST(ExploreSearch, NormalisedFormsAndTrimming) {
  // Accents and case are folded and white space is dropped, which leaves one string for each
  // letter.
  EXPECT_EQ(nameNormalized("Crè me\tN"), (std::vector<std::string>{"c", "r", "e", "m", "e", "n"}));
  EXPECT_EQ(tagNormalized("Black & White"), "blackwhite");
  EXPECT_EQ(tagNormalized("Lo-Fi"), "lofi");
  // A tag form can end up empty, and the "!!" search further down checks that such a query finds
  // nothing.
  EXPECT_EQ(tagNormalized("!!"), "");
  EXPECT_EQ(trimmedQuery(" \tfilm  "), "film");
  EXPECT_EQ(trimmedQuery("   "), "");
  EXPECT_EQ(trimmedQuery("\nfilm\n"), "\nfilm\n");  // line breaks are not trimmed
}

// For "film" the edits "a" and "d" match by name and come first; "b" follows because it carries
// the film style. "a" matches both ways but is listed once.
TEST(ExploreSearch, TagMatchesRankAndTheCombinedListHoldsEachEditOnce) {
  const std::vector<CatalogEdit> candidates{
      edit("a", "Film One", {"film"}, {"warm"}),
      edit("b", "Print Two", {"print", "film"}, {}, "gra=0"),
      edit("c", "Quiet", {"bw"}, {}, "gra=0&vg=0.4"),
      edit("d", "Filmic Night", {"digital"}, {"cool"}, "gra=0"),
  };
  std::vector<EditTagFacet> facets{
      {"style", "Style", {{"film", "Film", true}, {"bw", "Black & White", {}}, {"print", "Print", {}}}},
      {"tone", "Tone", {{"warm", "Warm", {}}, {"cool", "Cool", {}}}},
      {"mood", "Mood", {{"film", "Film mood", {}}}},  // neither style nor tone: never a match
  };
  const auto& effects = EditEffect::list(EditMedia::photo);

  struct Case {
    std::string query;
    std::vector<std::string> tags;
    std::vector<std::string> edits;
  } cases[] = {
      // "Film" style first (position 0), "Film One" and "Filmic Night" are direct name matches
      {"film", {"style:film"}, {"a", "d", "b"}},
      {"black-white", {"style:bw"}, {"c"}},
      {"blackwhite", {"style:bw"}, {"c"}},
      {"vign", {"effect:vignette"}, {"c"}},
      // the grain effect is carried by "a" only (the others set it to 0)
      {"grain", {"effect:Grain"}, {"a"}},
      {"!!", {}, {}},
      {"zzz", {}, {}},
  };
  // "black-white" and "blackwhite" both find the label "Black & White", since punctuation and
  // spaces are dropped on both sides, and the match is reported under the option's key, "bw".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto r = searchResults(c.query, candidates, facets, effects);
    std::vector<std::string> tags;
    for (const auto& t : r.tags) tags.push_back(t.id);
    EXPECT_EQ(tags, c.tags);
    EXPECT_EQ(ids(r.edits), c.edits);
  }

  // Equal positions: more edits first; an option nobody carries gives no match.
  const std::vector<CatalogEdit> tones{edit("w1", "x", {}, {"warm"}), edit("w2", "y", {}, {"warm"}),
                                       edit("c1", "z", {}, {"cool"})};
  // "cor" starts both "Core" and "Corona", so the position cannot decide. Two edits carry warm and
  // one carries cool, which puts warm first although it is listed second.
  std::vector<EditTagFacet> both{{"tone", "Tone", {{"cool", "Core", {}}, {"warm", "Corona", {}}}}};
  const auto ranked = tagMatches("cor", tones, both, {});
  ASSERT_EQ(ranked.size(), 2u);
  EXPECT_EQ(ranked[0].id, "tone:warm");
  EXPECT_EQ(ranked[1].id, "tone:cool");
  // The facets do offer "Warm", but the one candidate has no tones, so the option is left out.
  EXPECT_TRUE(tagMatches("warm", {edit("n", "n")}, facets, {}).empty());
}

// The verb changes along with the noun: one edit "MATCHES", two "MATCH". The query is shown in
// capitals between curly quotes.
TEST(ExploreSearch, HeaderAndCaptionTexts) {
  struct Case {
    size_t count;
    std::string header, caption;
  } cases[] = {
      {0, "NO EDITS MATCH \u201cFILM\u201d", ""},
      {1, "1 EDIT MATCHES \u201cFILM\u201d", "1 TAG MATCHES \u201cFILM\u201d"},
      {2, "2 EDITS MATCH \u201cFILM\u201d", "2 TAGS MATCH \u201cFILM\u201d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editMatchesHeader(c.count, "film"), c.header);
    // No caption is expected for a count of 0, so that case checks the header alone.
    if (c.count) {
      EXPECT_EQ(tagMatchesCaption(c.count, "film"), c.caption);
    }
  }
  // Capitals must work beyond ASCII: è becomes È.
  EXPECT_EQ(quotedQuery("crème"), "\u201cCR\u00c8ME\u201d");
}

// The gap between chips and between lines is 6. Chips 50 and 40 wide fill 50 + 6 + 40 = 96 of 100,
// and a third of 20 would need 122, so it wraps. Its line starts at 30 + 6 = 36, below the tallest
// chip, and the total height is 36 + 10 = 46.
TEST(ChipFlowLayout, LinesWrapAtTheWidthAndTakeTheTallestChip) {
  using Row = ChipFlowLayout::Row;
  struct Case {
    const char* name;
    std::vector<cg::Size> sizes;
    // With a proposed width the layout reports that width, even for no chips or for one that is
    // wider; without one it reports its widest line.
    std::optional<double> width;
    std::vector<Row> rows;
    cg::Size size;
  } cases[] = {
      {"no chips", {}, std::nullopt, {}, {0, 0}},
      {"no chips, proposed", {}, 100, {}, {100, 0}},
      {"one line", {{30, 20}, {40, 24}}, 100, {{{0, 1}, 0, 76, 24}}, {100, 24}},
      {"exact fit", {{47, 20}, {47, 20}}, 100, {{{0, 1}, 0, 100, 20}}, {100, 20}},
      {"wraps below the tallest", {{50, 30}, {40, 20}, {20, 10}}, 100,
       {{{0, 1}, 0, 96, 30}, {{2}, 36, 20, 10}}, {100, 46}},
      {"too wide stays whole", {{150, 20}, {10, 20}}, 100,
       {{{0}, 0, 150, 20}, {{1}, 26, 10, 20}}, {100, 46}},
      {"unlimited: the widest line", {{50, 30}, {40, 20}}, std::nullopt,
       {{{0, 1}, 0, 96, 30}}, {96, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChipFlowLayout::rows(c.sizes, c.width, 6), c.rows);
    EXPECT_EQ(ChipFlowLayout::size(c.sizes, c.width, 6), c.size);
  }
}

// Three curations are enough to tell a middle page, the last page and an unknown id apart.
TEST(ExploreHero, DerivedValues) {
  std::vector<CatalogCuration> list{testing::tabCuration("a", {"1"}, EditMedia::photo, 0, "collection"),
                                    testing::tabCuration("b", {"2"}, EditMedia::photo, 1, "collection"),
                                    testing::tabCuration("c", {"3"}, EditMedia::photo, 2, "collection")};
  // A missing id leaves its part of the key empty but keeps both dashes.
  EXPECT_EQ(hero::advanceKey(std::nullopt, 0, false), "-0-false");
  EXPECT_EQ(hero::advanceKey("b", 3, true), "b-3-true");
  struct Case {
    std::optional<std::string> heroID;
    size_t index;
    std::optional<std::string> next, clip;
  } cases[] = {
      {std::nullopt, 0, "b", "a"},
      {"a", 0, "b", "a"},
      {"c", 2, "a", "c"},  // after the last comes the first
      {"gone", 0, "b", "gone"},  // an unknown page: the first mark, no page of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heroID.value_or("nil"));
    EXPECT_EQ(hero::currentIndex(c.heroID, list), c.index);
    EXPECT_EQ(hero::nextID(c.heroID, list), c.next);
    EXPECT_EQ(hero::clipPageID(c.heroID, list), c.clip);
  }
  // An empty list has no next page even when an id is given.
  EXPECT_FALSE(hero::nextID("a", {}));
  EXPECT_FALSE(hero::clipPageID(std::nullopt, {}));

  // The first row has 3 of 5 seconds behind it and still expects 0, because it is not running. The
  // last two cover a clock before the start and a duration of 0.
  struct Fill {
    bool running;
    double start, now, duration, progress;
  } fills[] = {{false, 0, 3, 5, 0}, {true, 10, 12.5, 5, 0.5}, {true, 10, 20, 5, 1},
               {true, 10, 9, 5, 0},  {true, 10, 11, 0, 1}};
  for (const auto& f : fills)
    EXPECT_DOUBLE_EQ(hero::indicatorProgress(f.running, f.start, f.now, f.duration), f.progress);
  EXPECT_EQ(hero::fillWidth(true, 0.1), 6);  // 2.4 pt would be narrower than the dot
  EXPECT_EQ(hero::fillWidth(true, 0.5), 12);
  // A mark that is not selected stays a dot even at full progress.
  EXPECT_EQ(hero::fillWidth(false, 1), 6);
  EXPECT_EQ(hero::countLine(1), "CURATED COLLECTION \u00b7 1 EDIT");
  EXPECT_EQ(hero::countLine(12), "CURATED COLLECTION \u00b7 12 EDITS");
}

// The widths 599.5 and 600 pin the boundary: 600 itself already gets the tall header and the wide
// padding.
TEST(ExploreHeader, SwitchesAtSixHundredPoints) {
  struct Case {
    double width, height, padding;
  } cases[] = {{0, 60, 20}, {599.5, 60, 20}, {600, 80, 40}, {1024, 80, 40}};
  for (const auto& c : cases) {
    const auto m = ExploreHeaderMetrics::forWidth(c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.closePadding, c.padding);
  }
}

// Four edits built so that each rule has one that passes and one that fails. "Warm" on "d" differs
// from "warm" in case only, and the style "unused" is featured but carried by no edit.
class FilterModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CatalogSnapshot s;
    s.edits = {edit("a", "A", {"film"}, {"warm", "cool"}, "gra=0.5"),
               edit("b", "B", {"film", "print"}, {"warm"}, "gra=0&vg=0.3&fb=0.2"),
               edit("c", "C", {"bw"}, {}, "gra=0&mr=0.4"),
               edit("d", "D", {"print"}, {"Warm"}, "gra=0&vg=0.5")};
    s.tagFacets[EditMedia::photo] = {
        {"style", "Style",
         {{"bw", "Black & White", {}}, {"print", "Print", {}}, {"film", "Film", true},
          {"unused", "Unused", true}}},
        {"tone", "Tone", {{"cool", "Cool", {}}, {"warm", "Warm", {}}}}};
    // The snapshot is encoded to disk and opened from there, so these tests also go through the
    // store's own reading of the file. The file has to exist before the store is made.
    fnd::writeAtomically(fixture.container.root() / "f.json", s.encode());
    catalog = EditsCatalogStore::make(fixture.container.root() / "f.json", nullptr);
  }
  testing::CatalogFixture fixture;
  std::shared_ptr<EditsCatalogStore> catalog;
  std::shared_ptr<EditsFilterModel> model = EditsFilterModel::make();
};

// Choices within a group widen the result and groups narrow each other. In the last case the
// styles allow "b", "c" and "d", the effects allow "b" and "c", and the two shared ones remain.
TEST_F(FilterModelTest, MatchingWithinAndAcrossGroups) {
  struct Case {
    const char* name;
    std::set<std::string> tones, styles;
    std::vector<std::string> effects;
    std::vector<std::string> expected;
  } cases[] = {
      {"empty", {}, {}, {}, {"a", "b", "c", "d"}},
      {"one tone", {"warm"}, {}, {}, {"a", "b"}},  // "Warm" differs in case
      {"either tone", {"cool", "warm"}, {}, {}, {"a", "b"}},
      {"a tone nobody has", {"neutral"}, {}, {}, {}},
      {"tone and style", {"warm"}, {"print"}, {}, {"b"}},
      {"effect", {}, {}, {"vignette"}, {"b", "d"}},
      {"style and effect", {}, {"print", "bw"}, {"Motion", "filmBlur"}, {"b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditsFilter f;
    f.tones = c.tones;
    f.styles = c.styles;
    // The filter holds whole effects, not ids, so each id is looked up in the list for photos.
    for (const auto& id : c.effects)
      for (const auto& e : EditEffect::list(EditMedia::photo))
        if (e.id == id) f.effects.insert(e);
    model->filter.set(f);
    EXPECT_EQ(ids(model->matchingEdits(*catalog, EditMedia::photo)), c.expected);
  }
}

// Film and print are both carried by two edits, so film leads because it is featured. Warm counts
// 2, from "a" and "b", as the "Warm" of "d" is a different key.
TEST_F(FilterModelTest, OptionsRankFeaturedFirstThenByCount) {
  std::vector<std::string> styles;
  for (const auto& o : model->tagOptions(*catalog, EditMedia::photo, "style")) styles.push_back(o.key);
  // featured "film" first ("unused" has no edit); then print (2) before bw (1)
  EXPECT_EQ(styles, (std::vector<std::string>{"film", "print", "bw"}));
  std::vector<std::string> tones;
  for (const auto& o : model->tagOptions(*catalog, EditMedia::photo, "tone")) tones.push_back(o.key);
  EXPECT_EQ(tones, (std::vector<std::string>{"warm", "cool"}));
  // A group the catalog has no facet for gives no options.
  EXPECT_TRUE(model->tagOptions(*catalog, EditMedia::photo, "mood").empty());

  std::vector<std::string> effects;
  for (const auto& e : model->effectOptions(*catalog, EditMedia::photo)) effects.push_back(e.id);
  // preferred ids first in their order (Motion, filmBlur), then the rest by count (vignette 2,
  // Grain 1)
  EXPECT_EQ(effects, (std::vector<std::string>{"Motion", "filmBlur", "vignette", "Grain"}));
}

TEST_F(FilterModelTest, TogglesResetAndTheResultsLabel) {
  model->filter.set(EditsFilter{});
  model->sort.set(EditCardSort::mostSaved);
  model->toggle("style", "film");
  model->toggle("tone", "warm");
  // The second call undoes the first, so warm ends up off while film stays on.
  model->toggle("tone", "warm");
  model->toggle("mood", "x");  // no such group
  EXPECT_TRUE(model->isSelected("style", "film"));
  EXPECT_FALSE(model->isSelected("tone", "warm"));
  model->toggleEffect(*catalog, EditMedia::photo, "vignette");
  EXPECT_TRUE(model->isEffectSelected("vignette"));
  model->toggleEffect(*catalog, EditMedia::photo, "Halation");  // not offered: nothing
  EXPECT_FALSE(model->isEffectSelected("Halation"));
  // Counts the set itself, so an effect that was added but not reported as selected would be
  // noticed.
  EXPECT_EQ(model->filter().effects.size(), 1u);
  model->reset();
  EXPECT_FALSE(model->filter().isActive());
  EXPECT_EQ(model->sort(), EditCardSort::mostSaved);  // reset keeps the sort

  // The flag says whether the filter is empty: "ALL" appears only then, and a count of 0 gives the
  // same text either way.
  struct Label {
    size_t n;
    bool empty;
    const char* text;
  } labels[] = {{0, true, "NO EDITS MATCH"}, {0, false, "NO EDITS MATCH"}, {1, true, "SHOW ALL 1 EDIT"},
                {3, true, "SHOW ALL 3 EDITS"}, {1, false, "SHOW 1 EDIT"}, {2, false, "SHOW 2 EDITS"}};
  for (const auto& l : labels) EXPECT_EQ(filterResultsLabel(l.n, l.empty), l.text);
}

// Sets choices that no edit carries, as could remain after the catalog changes. Each must still
// appear as a chip, or the user could not see what narrows the results or turn it off.
TEST_F(FilterModelTest, AChoiceNoLongerOfferedStaysAChipAndCanBeTurnedOff) {
  EditsFilter f;
  f.tones = {"neutral", "warm"};
  f.styles = {"unused"};
  EditEffect halation;
  for (const auto& e : EditEffect::list(EditMedia::photo))
    if (e.id == "Halation") halation = e;
  f.effects.insert(halation);
  model->filter.set(f);
  const auto facets = catalog->tagFacets(EditMedia::photo);
  const auto tones = tagChips(model->tagOptions(*catalog, EditMedia::photo, "tone"), f.tones, facets, "tone");
  // The two offered tones, warm and cool, plus the leftover "neutral", which comes last and shows
  // its key because no facet has a label for it.
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones.back(), (FilterChipOption{"neutral", "neutral"}));
  const auto styles = tagChips(model->tagOptions(*catalog, EditMedia::photo, "style"), f.styles, facets, "style");
  EXPECT_EQ(styles.back(), (FilterChipOption{"unused", "Unused"}));  // labelled from the facet
  const auto effects = effectChips(model->effectOptions(*catalog, EditMedia::photo), f.effects);
  EXPECT_EQ(effects.back(), (FilterChipOption{"Halation", "Halation"}));
  // "warm" alone would match "a" and "b", but no edit has the style "unused", and the groups must
  // all match.
  EXPECT_TRUE(model->matchingEdits(*catalog, EditMedia::photo).empty());
  model->toggleEffect(*catalog, EditMedia::photo, "Halation");  // off, though not offered
  EXPECT_FALSE(model->isEffectSelected("Halation"));
}

}  // namespace
}  // namespace mirvok
