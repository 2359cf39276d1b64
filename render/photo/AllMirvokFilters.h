#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Color.h"

namespace mirvok {

// One look of the catalogue as the screens show it.
class MirvokFilter {
 public:
  MirvokFilter(std::optional<std::string> id, std::optional<std::string> shortName,
               std::optional<std::string> longName, std::optional<ui::Color> color)
      : id(std::move(id)),
        shortName(std::move(shortName)),
        longName(std::move(longName)),
        color(std::move(color)) {}

  std::optional<std::string> id;
  std::optional<std::string> shortName;
  std::optional<std::string> longName;
  std::optional<ui::Color> color;
};
using MirvokFilterRef = std::shared_ptr<MirvokFilter>;

// One titled section of a look strip; the first section's title is empty.
struct LFilterCollection {
  std::string section;
  std::vector<MirvokFilterRef> filters;
};

// The look catalogue: one entry per look code, a lookup by code and the display sections.
class AllMirvokFilters {
 public:
  AllMirvokFilters();

  // Look code to entry, the 49 codes of the strips (no test looks); built on first read.
  const std::map<std::string, MirvokFilterRef>& filterLookup();
  // The sections in display order; `favoriteFilterIds` are the user's favourite look codes,
  // most recently marked first (the favourites store reads them).
  std::vector<LFilterCollection> filterSections(const std::vector<std::string>& favoriteFilterIds);

  MirvokFilterRef noFilter;
  MirvokFilterRef NOE01, NOE02, NOE03;
  MirvokFilterRef BR01, BR02, BR03, BR04;
  MirvokFilterRef CH01, CH02, CH03;
  MirvokFilterRef MW01, MW02, MW03, MDY04;
  MirvokFilterRef WG01, WRM02, WRM03, WRM04;
  MirvokFilterRef VI01, VI02, VI03, VI04, VI05, VI06;
  MirvokFilterRef FLM01, FLM02, FLM03, FLM04, FLM05, FLM06, FLM07;
  MirvokFilterRef CFLM01, CFLM02, CFLM03, CFLM04, CFLM05, CFLM06, CFLM07, CFLM08, CFLM09;
  MirvokFilterRef BW01, BW02, BW03, BW04, BW05, BW06, BW07, BW08;
  MirvokFilterRef TEST01, TEST02, TEST03, TEST04, TEST05, TEST06, TEST07, TEST08, TEST09, TEST10;

 private:
  std::optional<std::map<std::string, MirvokFilterRef>> filterLookup_;
};

// The colours of the look groups, made once per process: NOE, BR, CH, MW/MDY, WG/WRM, VI, FLM,
// CFLM and BW/TEST, in this order.
const std::vector<ui::Color>& lookGroupColours();

}  // namespace mirvok
