/*
 * Draws the carousel's page marks from a stored start time, and turns scroll phases into a drag
 * flag. The indicator keeps no progress value: a timeline redraws the row while it runs, and each
 * redraw works the fill out again from the start time, which a keyed task resets.
 */
#include "explore/HeroPageIndicator.h"

#include "explore/ExploreHero.h"
#include "platform/foundation/Date.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {
namespace {

double nowSeconds() { return fnd::Date::now().timeIntervalSinceReferenceDate(); }

const ui::Color kTrack = ui::Color::white(0.7, 0.55);

}  // namespace

sui::AnyView HeroPageIndicator::body(sui::Context& ctx) const {
  auto start = ctx.stateWith<double>([] { return nowSeconds(); });
  // The closures below hold this copy, so they don't depend on the view value outliving them.
  const auto self = *this;
  auto marks = sui::TimelineView(std::nullopt, !isRunning, [self, start](const sui::TimelineContext& t) {
    const double p = hero::indicatorProgress(self.isRunning, start(), t.date, self.duration);
    return sui::HStack(
        sui::VerticalAlignment::center, 7.0,
        {sui::ForEach(self.count, [self, p](int64_t i) -> sui::AnyView {
          const bool selected = i == self.selected;
          const std::string id = "explore.hero.mark." + std::to_string(i);
          return sui::ZStack(sui::Alignment::leading(),
                             {sui::Capsule().fill(kTrack),
                              sui::Capsule()
                                  .fill(ui::Color::whiteColor())
                                  .frame(hero::fillWidth(selected, p), hero::kDotWidth)
                                  .opacity(selected ? 1 : 0)
                                  .shadow(ui::Color(0, 0, 0, 0.15), 1.5)
                                  .accessibilityIdentifier(id + ".fill")})
              .clipped()
              .frame(selected ? hero::kMarkWidth : hero::kDotWidth, hero::kDotWidth)
              .accessibilityIdentifier(id);
        })});
  });
  // With a cycle of "a", pausing changes the task's key from "a-true" to "a-false", so the start
  // time is set anew and a resumed fill begins empty.
  return marks.animation(sui::Animation::spring(0.45, 0.85), selected)
      .task(cycle + "-" + (isRunning ? "true" : "false"),
            [start](sui::Task) { start.set(nowSeconds()); });
}

void HeroScrollPhaseTracker::phaseChanged(sui::ScrollPhase phase) const {
  const bool dragging =
      phase == sui::ScrollPhase::interacting || phase == sui::ScrollPhase::decelerating;
  // Must run before setDragging, because the end of a drag is seen by comparing the stored flag
  // with the new phase. Interacting to decelerating keeps the flag true and ends nothing.
  if (isDragging && isDragging() && !dragging && onDragEnded) onDragEnded();
  if (setDragging) setDragging(dragging);
}

}  // namespace mirvok
