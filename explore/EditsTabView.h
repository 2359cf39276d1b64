#pragma once

#include <memory>

#include "explore/EditsTabModel.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

class EditsHost;

// The EDITS tab at the bottom of the photo editor, the quick-edits sheet and the video
// editor: a row of category chips (the catalog's tab curations, SAVED, RECENTLY USED), the
// edits of the chosen category, and, unless it only applies, the entry to explore.
struct EditsTabView {
  std::shared_ptr<EditsHost> host;
  bool isApplyOnly = false;
  // The tab's state; made with the view when empty.
  std::shared_ptr<EditsTabModel> model;

  static constexpr double kChipsHeight = 30;
  static constexpr double kContentHeight = 110;

  sui::AnyView body(sui::Context& ctx) const;
};

// The video editor's EDITS tab: the same tab over the video host.
struct VideoEditsTabView {
  std::shared_ptr<EditsHost> host;
  sui::AnyView body(sui::Context& ctx) const;
};

// The bottom safe-area inset of the key window, 0 without one.
double keyWindowBottomSafeAreaInset();

// Puts the EDITS tab where the hosts show theirs (the quick-edits sheet), makes the video
// editor's tab host the video edits host and its older EDITS page the video edits panel.
void installEditsTab();

}  // namespace mirvok
