/*
 * Fades the ends of a horizontal scroll strip with a gradient mask computed from two measurements
 * held in view state: the content's frame and the strip's own width. Both travel up as preferences
 * set by clear GeometryReader views, one placed behind the row by the caller and one placed behind
 * the strip here. Their handlers write the state that body reads for the next gradient. A row
 * without the reporter as its background leaves the strip unfaded.
 */
#include "ui/HorizontalScrollEdgeFadeModifier.h"

namespace mirvok {
namespace {
// The strip's own width, measured behind it.
struct StripWidthKey {
  using Value = double;
  static double defaultValue() { return 0; }
  static void reduce(double& value, double next) { value = next; }
};
}  // namespace

sui::AnyView ScrollEdgeFadeContentFrameReporter() {
  return sui::GeometryReader([](const sui::GeometryProxy& proxy) {
    return sui::AnyView(sui::Color(ui::Color::clear()))
        .preference<ScrollEdgeFadeContentFrameKey>(proxy.frame(
            sui::CoordinateSpace::named(HorizontalScrollEdgeFadeModifier::kCoordinateSpace)));
  });
}

sui::AnyView HorizontalScrollEdgeFadeModifier::body(sui::Context& ctx) const {
  auto contentFrame = ctx.state<std::optional<cg::Rect>>(std::nullopt);
  auto stripWidth = ctx.state<double>(0);
  const EdgeFade fade = contentFrameEdgeFade(contentFrame(), stripWidth(), width);
  // Stops are fractions of the strip's width, so a band of 56 in a strip of 300 ends at 56/300.
  // Only the two outer alphas vary; the middle stays opaque.
  sui::LinearGradient gradient{{ui::Color::white(0, fade.leadingAlpha), ui::Color::white(0, 1),
                                ui::Color::white(0, 1), ui::Color::white(0, fade.trailingAlpha)},
                               sui::UnitPoint::leading(),
                               sui::UnitPoint::trailing(),
                               {0, fade.band, 1 - fade.band, 1}};
  // Until both measurements have arrived the mask is fully opaque, so the content is visible from
  // the first pass.
  if (!contentFrame() || !(stripWidth() > 0))
    gradient = {{ui::Color::white(0, 1), ui::Color::white(0, 1)},
                sui::UnitPoint::leading(),
                sui::UnitPoint::trailing(),
                {0, 1}};
  auto measured =
      content.coordinateSpace(kCoordinateSpace)
          .onPreferenceChange<ScrollEdgeFadeContentFrameKey>(
              [contentFrame](const std::optional<cg::Rect>& f) { contentFrame.set(f); })
          .background(sui::GeometryReader([](const sui::GeometryProxy& proxy) {
            return sui::AnyView(sui::Color(ui::Color::clear()))
                .preference<StripWidthKey>(proxy.size().width);
          }))
          .onPreferenceChange<StripWidthKey>([stripWidth](const double& w) { stripWidth.set(w); });
  return sui::mask(measured, std::move(gradient));
}

}  // namespace mirvok
