#pragma once

#include <optional>

#include "platform/swiftui/AnyView.h"

namespace sui {

// Safe area regions: the container's (bars, rounded corners) and the keyboard's.
namespace safeAreaRegions {
constexpr unsigned container = 1, keyboard = 2, all = container | keyboard;
}

// The view's frame reaches past the host's safe area on the edges given, where it meets it:
// past the keyboard's region, the container's, or both.
AnyView ignoresSafeArea(const AnyView& view, unsigned regions = safeAreaRegions::all,
                        unsigned edgeSet = edges::all);

enum class VerticalEdge { top, bottom };
// `content` sits along the edge; the view is laid out in what is left.
AnyView safeAreaInset(const AnyView& view, VerticalEdge edge, AnyView content,
                      std::optional<double> spacing = std::nullopt);

// Views with the same id in a namespace share geometry: those that are not the source take the
// source's frame (and the change animates).
AnyView matchedGeometryEffect(const AnyView& view, std::string id, std::string ns,
                              bool isSource = true);

struct TimelineContext {
  double date = 0;  // seconds since 2001 on fnd::Clock
};
// TimelineView(.animation(minimumInterval:paused:)): evaluates its content again every
// interval (a frame by default) on the clock while not paused.
AnyView TimelineView(std::optional<double> minimumInterval, bool paused,
                     std::function<AnyView(const TimelineContext&)> content);

}  // namespace sui
