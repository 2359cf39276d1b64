/*
 * Checks the catalogue through its public interface: sections, favourites, lookup, names and
 * colours. Expected contents are written out as literals, so a reordered or extended section must
 * be changed here too. titles() and ids() reduce sections to strings, which makes a mismatch
 * readable, while pointer comparisons check that entries are shared and not copied.
 */
#include "render/photo/AllMirvokFilters.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

std::vector<std::string> titles(const std::vector<LFilterCollection>& sections) {
  std::vector<std::string> t;
  for (const auto& s : sections) t.push_back(s.section);
  return t;
}

std::vector<std::string> ids(const LFilterCollection& section) {
  std::vector<std::string> t;
  // A missing id becomes "?", so the entry keeps its place in the list and shows up as a mismatch.
  for (const auto& f : section.filters) t.push_back(f->id.value_or("?"));
  return t;
}

TEST(AllMirvokFilters, SectionsWithoutFavourites) {
  AllMirvokFilters all;
  auto sections = all.filterSections({});
  EXPECT_EQ(titles(sections),
            (std::vector<std::string>{"", "Popular", "Analog Film", "Black & white", "Vintage",
                                      "Airy", "Dark Moody", "Warm", "Minimal"}));
  const std::vector<std::vector<std::string>> expected{
      {"NO FILTER"},
      {"NOE02", "BR01", "CFLM03", "FLM01", "FLM05", "BW03", "VI01", "CH02"},
      {"CFLM01", "CFLM02", "CFLM03", "CFLM04", "CFLM05", "CFLM06", "CFLM07", "CFLM08", "CFLM09",
       "FLM01", "FLM02", "FLM03", "FLM04", "FLM05", "FLM06", "FLM07"},
      {"BW01", "BW02", "BW03", "BW04", "BW05", "BW06", "BW07", "BW08"},
      {"VI01", "VI02", "VI03", "VI04", "VI05", "VI06"},
      {"BR01", "BR02", "BR03", "BR04"},
      {"MW01", "MW02", "MW03", "MDY04"},
      {"CH01", "CH02", "CH03", "WG01", "WRM02", "WRM03", "WRM04"},
      {"NOE01", "NOE02", "NOE03"}};
  // Stops the test here when the counts differ, because the loop indexes both lists.
  ASSERT_EQ(sections.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(sections[i].section);
    EXPECT_EQ(ids(sections[i]), expected[i]);
  }
  // One entry object per look, shared by every section that lists it.
  EXPECT_EQ(sections[1].filters[1].get(), sections[5].filters[0].get());
  EXPECT_EQ(sections[1].filters[1].get(), all.BR01.get());
}

TEST(AllMirvokFilters, FavouritesFollowTheUntitledSectionInTheirOrder) {
  struct Case {
    std::vector<std::string> favourites;
    std::vector<std::string> kept;
  };
  // In turn: a test look is dropped between two known codes; a list with no known code still gives
  // the section, empty; duplicates stay, and "NO FILTER" is a valid favourite.
  const Case cases[] = {
      {{"CFLM05", "TEST03", "BW02"}, {"CFLM05", "BW02"}},
      {{"TEST01", "OLD99"}, {}},
      {{"BW02", "NO FILTER", "BW02"}, {"BW02", "NO FILTER", "BW02"}},
  };
  for (const Case& c : cases) {
    AllMirvokFilters all;
    auto sections = all.filterSections(c.favourites);
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections[1].section, "Favorites");
    EXPECT_EQ(ids(sections[1]), c.kept);
    EXPECT_EQ(sections[2].section, "Popular");
    // The untitled section, the favourites and the eight fixed sections.
    EXPECT_EQ(sections.size(), 10u);
  }
}

TEST(AllMirvokFilters, LookupHoldsTheFortyNineStripCodes) {
  AllMirvokFilters all;
  const auto& lookup = all.filterLookup();
  // 48 looks and "NO FILTER".
  EXPECT_EQ(lookup.size(), 49u);
  EXPECT_EQ(lookup.count("TEST01"), 0u);
  // Codes are matched by exact case.
  EXPECT_EQ(lookup.count("bw01"), 0u);
  EXPECT_EQ(lookup.at("NO FILTER").get(), all.noFilter.get());
  EXPECT_EQ(&all.filterLookup(), &lookup);  // built once
}

TEST(AllMirvokFilters, EntriesCarryTheirNamesAndGroupColours) {
  AllMirvokFilters all;
  struct Case {
    MirvokFilterRef entry;
    const char *id, *shortName, *longName;
    size_t group;  // index into lookGroupColours(), 99 for the grey of "NO FILTER"
  };
  // Mostly looks whose id differs from the short name, or whose group is easy to mix up with a
  // neighbour.
  const Case cases[] = {
      {all.MW02, "MW02", "MDY02", "Moody 02", 3},
      {all.BW08, "BW08", "TMAX3200", "Kodak TMAX 3200", 8},
      {all.WG01, "WG01", "WRM01", "Warm 01", 4},
      {all.CFLM02, "CFLM02", "FUJI400S", "Fuji Superia 400", 7},
      {all.NOE03, "NOE03", "NOE03", "No edit 03", 0},
      {all.CH01, "CH01", "CH01", "Choco 01", 2},
      {all.TEST10, "TEST10", "TEST10", "Test 10", 8},
      {all.noFilter, "NO FILTER", "NO FILTER", "NO FILTER", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.entry->id, c.id);
    EXPECT_EQ(c.entry->shortName, c.shortName);
    EXPECT_EQ(c.entry->longName, c.longName);
    ASSERT_TRUE(c.entry->color);
    // The index 99 lies outside the colour list, so for "NO FILTER" only the presence of a colour
    // is checked.
    if (c.group < 99) {
      EXPECT_EQ(*c.entry->color, lookGroupColours()[c.group]);
    }
  }
  // The loop compares entries with lookGroupColours() itself and would still pass if a colour
  // there changed; these literals pin one component each of the colours at index 6 and 7.
  EXPECT_EQ(all.FLM01->color->rgba().g, 0.584);
  EXPECT_DOUBLE_EQ(all.CFLM01->color->rgba().b, 32.0 / 255);
  EXPECT_EQ(lookGroupColours().size(), 9u);
}

}  // namespace
}  // namespace mirvok
