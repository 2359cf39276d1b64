/*
 * Builds the look catalogue. The constructor makes one shared entry per look, coloured by its
 * group, and the lookup and the sections hand out pointers to those same objects. filterSections()
 * resolves favourite codes through filterLookup(), while its other sections are fixed lists. The
 * lookup fills a member on first use without a lock, so threads that share one catalogue must not
 * make that first call at the same time.
 */
#include "render/photo/AllMirvokFilters.h"

namespace mirvok {

// The position in this list is the link to a group: entry() indexes it with the Group value.
// Inserting or moving a colour recolours the groups after it.
const std::vector<ui::Color>& lookGroupColours() {
  static const std::vector<ui::Color> colours{
      ui::Color(0.784, 0.892, 0.808),
      ui::Color(166.0 / 255, 229.0 / 255, 233.0 / 255),
      ui::Color(0.898, 0.813, 0.714),
      ui::Color(0.526, 0.566, 0.779),
      ui::Color(1.0, 0.891, 0.679),
      ui::Color(0.901, 0.743, 0.975),
      ui::Color(1.0, 0.584, 0.612),
      ui::Color(1.0, 166.0 / 255, 32.0 / 255),
      ui::Color(217.0 / 255, 217.0 / 255, 217.0 / 255),
  };
  return colours;
}

namespace {

// Values run from 0 to 8 and must match the order of lookGroupColours(); MDY is 3 and takes its
// fourth colour. A group added here needs a colour at the same position, or entry() reads past the
// end.
enum Group { NOE, BR, CH, MDY, WRM, VI, FLM, CFLM, BW };

MirvokFilterRef entry(const char* id, const char* shortName, const char* longName, Group g) {
  return std::make_shared<MirvokFilter>(id, shortName, longName, lookGroupColours()[g]);
}

// The platform's standard grey.
const ui::Color& noFilterGrey() {
  static const ui::Color grey(0.5, 0.5, 0.5);
  return grey;
}

}  // namespace

AllMirvokFilters::AllMirvokFilters() {
  // Made without entry(), since its grey belongs to no group.
  noFilter = std::make_shared<MirvokFilter>("NO FILTER", "NO FILTER", "NO FILTER", noFilterGrey());
  NOE01 = entry("NOE01", "NOE01", "No edit 01", NOE);
  NOE02 = entry("NOE02", "NOE02", "No edit 02", NOE);
  NOE03 = entry("NOE03", "NOE03", "No edit 03", NOE);
  BR01 = entry("BR01", "BR01", "Bright 01", BR);
  BR02 = entry("BR02", "BR02", "Bright 02", BR);
  BR03 = entry("BR03", "BR03", "Bright 03", BR);
  BR04 = entry("BR04", "BR04", "Bright 04", BR);
  CH01 = entry("CH01", "CH01", "Choco 01", CH);
  CH02 = entry("CH02", "CH02", "Choco 02", CH);
  CH03 = entry("CH03", "CH03", "Choco 03", CH);
  // The id and the short name differ here, as they do for WG01, the CFLM looks and BW08. Lookups
  // and favourites go by the id, so changing "MW01" to match the name would drop it from stored
  // favourites.
  MW01 = entry("MW01", "MDY01", "Moody 01", MDY);
  MW02 = entry("MW02", "MDY02", "Moody 02", MDY);
  MW03 = entry("MW03", "MDY03", "Moody 03", MDY);
  MDY04 = entry("MDY04", "MDY04", "Moody 04", MDY);
  WG01 = entry("WG01", "WRM01", "Warm 01", WRM);
  WRM02 = entry("WRM02", "WRM02", "Warm 02", WRM);
  WRM03 = entry("WRM03", "WRM03", "Warm 03", WRM);
  WRM04 = entry("WRM04", "WRM04", "Warm 04", WRM);
  VI01 = entry("VI01", "VI01", "Vintage 01", VI);
  VI02 = entry("VI02", "VI02", "Vintage 02", VI);
  VI03 = entry("VI03", "VI03", "Vintage 03", VI);
  VI04 = entry("VI04", "VI04", "Vintage 04", VI);
  VI05 = entry("VI05", "VI05", "Vintage 05", VI);
  VI06 = entry("VI06", "VI06", "Vintage 06", VI);
  FLM01 = entry("FLM01", "FLM01", "Film 01", FLM);
  FLM02 = entry("FLM02", "FLM02", "Film 02", FLM);
  FLM03 = entry("FLM03", "FLM03", "Film 03", FLM);
  FLM04 = entry("FLM04", "FLM04", "Film 04", FLM);
  FLM05 = entry("FLM05", "FLM05", "Film 05", FLM);
  FLM06 = entry("FLM06", "FLM06", "Film 06", FLM);
  FLM07 = entry("FLM07", "FLM07", "Film 07", FLM);
  CFLM01 = entry("CFLM01", "FUJI400H", "Fuji 400h", CFLM);
  CFLM02 = entry("CFLM02", "FUJI400S", "Fuji Superia 400", CFLM);
  CFLM03 = entry("CFLM03", "FUJI800Z", "Fuji 800z", CFLM);
  CFLM04 = entry("CFLM04", "FUJI800S", "Fuji Superia 800", CFLM);
  CFLM05 = entry("CFLM05", "PORTRA160", "Kodak Portra 160", CFLM);
  CFLM06 = entry("CFLM06", "PORTRA400", "Kodak Portra 400", CFLM);
  CFLM07 = entry("CFLM07", "PORTRA800", "Kodak Portra 800", CFLM);
  CFLM08 = entry("CFLM08", "KODAKE200", "Kodak E200", CFLM);
  CFLM09 = entry("CFLM09", "KODAKGOLD", "Kodak Gold", CFLM);
  BW01 = entry("BW01", "BW01", "Black & white 01", BW);
  BW02 = entry("BW02", "BW02", "Black & white 02", BW);
  BW03 = entry("BW03", "BW03", "Black & white 03", BW);
  BW04 = entry("BW04", "BW04", "Black & white 04", BW);
  BW05 = entry("BW05", "BW05", "Black & white 05", BW);
  BW06 = entry("BW06", "BW06", "Black & white 06", BW);
  BW07 = entry("BW07", "BW07", "Black & white 07", BW);
  BW08 = entry("BW08", "TMAX3200", "Kodak TMAX 3200", BW);
  // Test looks borrow the BW colour but are left out of the lookup and the sections, so a
  // favourite code such as "TEST03" finds nothing.
  TEST01 = entry("TEST01", "TEST01", "Test 01", BW);
  TEST02 = entry("TEST02", "TEST02", "Test 02", BW);
  TEST03 = entry("TEST03", "TEST03", "Test 03", BW);
  TEST04 = entry("TEST04", "TEST04", "Test 04", BW);
  TEST05 = entry("TEST05", "TEST05", "Test 05", BW);
  TEST06 = entry("TEST06", "TEST06", "Test 06", BW);
  TEST07 = entry("TEST07", "TEST07", "Test 07", BW);
  TEST08 = entry("TEST08", "TEST08", "Test 08", BW);
  TEST09 = entry("TEST09", "TEST09", "Test 09", BW);
  TEST10 = entry("TEST10", "TEST10", "Test 10", BW);
}

const std::map<std::string, MirvokFilterRef>& AllMirvokFilters::filterLookup() {
  if (!filterLookup_) {
    std::map<std::string, MirvokFilterRef> lookup;
    // A new look has to be added here as well as in the constructor and its section; otherwise it
    // is displayed but cannot be found as a favourite.
    for (const MirvokFilterRef& f :
         {noFilter, NOE01,  NOE02,  NOE03,  BR01,  BR02,   BR03,   BR04,   CH01,   CH02,
          CH03,     MW01,   MW02,   MW03,   MDY04, WG01,   WRM02,  WRM03,  WRM04,  VI01,
          VI02,     VI03,   VI04,   VI05,   VI06,  CFLM01, CFLM02, CFLM03, CFLM04, CFLM05,
          CFLM06,   CFLM07, CFLM08, CFLM09, FLM01, FLM02,  FLM03,  FLM04,  FLM05,  FLM06,
          FLM07,    BW01,   BW02,   BW03,   BW04,  BW05,   BW06,   BW07,   BW08}) {
      if (f->id) lookup[*f->id] = f;
    }
    // The map is never rebuilt, so the returned reference stays good for the life of the
    // catalogue. Assigning another entry to a public member afterwards does not change what the
    // lookup returns.
    filterLookup_ = std::move(lookup);
  }
  return *filterLookup_;
}

std::vector<LFilterCollection> AllMirvokFilters::filterSections(
    const std::vector<std::string>& favoriteFilterIds) {
  std::vector<LFilterCollection> sections;
  sections.push_back({"", {noFilter}});
  // The section depends on the given list, not on what is found: if no code is known, an empty
  // "Favorites" still appears. It also moves "Popular" from index 1 to index 2.
  if (!favoriteFilterIds.empty()) {
    LFilterCollection favourites{"Favorites", {}};
    const auto& lookup = filterLookup();
    // Order and duplicates are kept and unknown codes are skipped, so {"BW02", "OLD99", "BW02"}
    // yields BW02 twice.
    for (const std::string& code : favoriteFilterIds) {
      auto it = lookup.find(code);
      if (it != lookup.end()) favourites.filters.push_back(it->second);
    }
    sections.push_back(std::move(favourites));
  }
  // These looks appear again in the sections below, so an id does not identify a single position
  // in the strip.
  sections.push_back({"Popular", {NOE02, BR01, CFLM03, FLM01, FLM05, BW03, VI01, CH02}});
  sections.push_back({"Analog Film",
                      {CFLM01, CFLM02, CFLM03, CFLM04, CFLM05, CFLM06, CFLM07, CFLM08, CFLM09,
                       FLM01, FLM02, FLM03, FLM04, FLM05, FLM06, FLM07}});
  sections.push_back({"Black & white", {BW01, BW02, BW03, BW04, BW05, BW06, BW07, BW08}});
  sections.push_back({"Vintage", {VI01, VI02, VI03, VI04, VI05, VI06}});
  sections.push_back({"Airy", {BR01, BR02, BR03, BR04}});
  sections.push_back({"Dark Moody", {MW01, MW02, MW03, MDY04}});
  // Sections need not follow the colour groups: this one joins the CH and WRM looks, which keep
  // their two colours.
  sections.push_back({"Warm", {CH01, CH02, CH03, WG01, WRM02, WRM03, WRM04}});
  sections.push_back({"Minimal", {NOE01, NOE02, NOE03}});
  return sections;
}

}  // namespace mirvok
