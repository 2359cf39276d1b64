/*
 * Picks related edits by shared tags and prepares the pictures for comparing them. The ranking
 * scores pointers into the candidate list and copies only the winners; the two picture helpers cut
 * a tall rect to shape and flatten an image over black.
 */
#include "explore/SimilarEdits.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

// Goes through sets, so a tag repeated within one list counts once: {a, a, b} and {a, a} share 1.
size_t shared(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::set<std::string> left(a.begin(), a.end()), right(b.begin(), b.end());
  size_t n = 0;
  for (const auto& tag : left) n += right.count(tag);
  return n;
}

}  // namespace

std::vector<CatalogEdit> similarEdits(const CatalogEdit& edit,
                                      const std::vector<CatalogEdit>& candidates) {
  struct Scored {
    // Points into `candidates`, which outlives the ranking; edits are copied only for the result.
    const CatalogEdit* edit;
    size_t score;
  };
  std::vector<Scored> scored;
  for (const auto& c : candidates) {
    if (c.id == edit.id) continue;
    // Two shared styles and one shared tone give 2 * 2 + 1 = 5.
    const size_t score = 2 * shared(c.style, edit.style) + shared(c.tones, edit.tones);
    if (score >= 1) scored.push_back({&c, score});
  }
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    // A missing save count ranks as 0.
    return a.edit->saveCount.value_or(0) > b.edit->saveCount.value_or(0);
  });
  std::vector<CatalogEdit> out;
  for (size_t i = 0; i < scored.size() && i < kSimilarEditsLimit; ++i) out.push_back(*scored[i].edit);
  return out;
}

cg::Rect portraitComparisonRect(const cg::Rect& rect) {
  const double w = rect.width(), h = rect.height();
  // Written as negations so that a NaN size is also returned unchanged.
  if (!(w > 0) || !(h > 0) || w / h >= 0.8) return rect;
  const double height = std::round(w / 0.8);
  // A 540 by 960 rect gets height 675, from 142.5 to 817.5; integral widens that to 142 to 818, so
  // the result is 676 high.
  return cg::Rect(rect.minX(), rect.midY() - height / 2, w, height).integral();
}

std::shared_ptr<const ui::Image> renderOpaqueImage(const ci::Image& image,
                                                   const std::optional<cg::Rect>& crop) {
  const cg::Rect rect = crop.value_or(image.extent());
  if (rect.isEmpty() || rect.isInfinite()) return nullptr;
  // The constant black has no bounds, so the composite must be cropped before it is rendered.
  const ci::Image opaque =
      image.composited(ci::Image::constantColor(ci::Color::black())).cropped(rect);
  const auto cgImage = RenderContext::sharedContext()->createCGImage(opaque, rect);
  if (!cgImage) return nullptr;
  return ui::Image::make(*cgImage);
}

}  // namespace mirvok
