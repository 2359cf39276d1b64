#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "catalog/CatalogRecords.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// At most this many similar edits are offered.
inline constexpr size_t kSimilarEditsLimit = 10;

// The candidates that share tags with `edit`, best first: two points per shared style and one
// per shared tone, then the most saved; ties keep the candidates' order. `edit` itself and
// candidates sharing nothing are left out.
std::vector<CatalogEdit> similarEdits(const CatalogEdit& edit,
                                      const std::vector<CatalogEdit>& candidates);

// A source narrower than 4:5 cut to 4:5 around its vertical middle, on whole points; any
// other rect as it is.
cg::Rect portraitComparisonRect(const cg::Rect& rect);

// The image over opaque black, cut to `crop` (its extent when none) and rendered through the
// shared context; none for an empty or infinite rect or a failed render.
std::shared_ptr<const ui::Image> renderOpaqueImage(const ci::Image& image,
                                                   const std::optional<cg::Rect>& crop);

}  // namespace mirvok
