#pragma once

#include <memory>
#include <optional>
#include <string>

#include "explore/ExploreSession.h"
#include "platform/swiftui/AnyView.h"

namespace ui {
class ScrollView;
}

namespace mirvok {

// An invisible background for a page inside the explore stack: gives the stack an edge swipe
// that pops the top page, allowed only while more than one page is on it.
sui::AnyView InteractivePopEnabler();

// Keeps the offset of the scroll view around `content` in the explore session under the
// page's route key and `name`, and puts it back when the page is shown again. Without a session
// in the environment the content is returned unchanged.
sui::AnyView exploreScrollOffset(const sui::AnyView& content, const std::string& name);

// The restore step's target, clamped into what the scroll view can show.
cg::Point clampedOffset(const ui::ScrollView& scrollView, cg::Point target);

}  // namespace mirvok
