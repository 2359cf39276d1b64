#pragma once

// Rules the card and detail pages share: credits, counts, the wide switch and the preview's
// aspect and split.

#include <optional>
#include <string>
#include <vector>

#include "catalog/CatalogRecords.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// One creator of a page's edits, with the profile of the edit they were first met at.
struct PageCreator {
  std::string name;
  std::optional<fnd::URL> profile;
  bool operator==(const PageCreator&) const = default;
};

// The edit's creator trimmed of blanks and then of at signs; "Mirvok" when nothing is left.
std::string creatorName(const CatalogEdit& edit);
// The creators in the edits' order, each once whatever its case.
std::vector<PageCreator> pageCreators(const std::vector<CatalogEdit>& edits);
// "0 EDITS", "1 EDIT", "12 EDITS".
std::string editCountText(size_t count);
// The joined, upper-cased names: "A", "A & B", "A, B & C".
std::string creatorsText(const std::vector<PageCreator>& creators);

// Pages lay out wide from a measured 600 points.
inline double pageValue(double width, double wide, double compact) {
  return width >= 600 ? wide : compact;
}

// The detail preview's width ÷ height: the source's when it is wider than 4:5, else 4:5.
double detailPreviewAspect(const std::optional<cg::Size>& sourceSize);
// The divider position for a touch at `x` across a preview `width` wide.
double splitFraction(double x, double width);

}  // namespace mirvok
