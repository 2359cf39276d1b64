#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/Binding.h"
#include "platform/swiftui/Controls.h"
#include "platform/uikit/PresentationController.h"

namespace sui {

struct SheetOptions {
  std::vector<ui::Detent> detents;  // empty: large
  bool dragIndicatorVisible = false;
};

// While `isPresented` holds, the hosting controller presents `content` (through the kit's
// present(), so the presentation hook applies); dismissing it in any way sets it false.
AnyView sheet(const AnyView& view, Binding<bool> isPresented, std::function<AnyView()> content,
              SheetOptions options = {});
AnyView fullScreenCover(const AnyView& view, Binding<bool> isPresented,
                        std::function<AnyView()> content);

struct AlertButton {
  std::string title;
  ButtonRole role = ButtonRole::none;
  std::function<void()> action;
};
// An alert with the buttons (an "OK" one when none); choosing one sets `isPresented` false,
// then runs its action.
AnyView alert(const AnyView& view, std::string title, Binding<bool> isPresented,
              std::vector<AlertButton> buttons, std::optional<std::string> message = std::nullopt);

// A stack of pages on `path`: the root, then a page made by `destination` for each value.
// NavigationLink appends its value; a page's dismiss (or its back button) removes it.
AnyView NavigationStack(Binding<std::vector<std::string>> path, AnyView root,
                        std::function<AnyView(const std::string&)> destination);
AnyView NavigationLink(std::string value, AnyView label);
// The item shown in the middle of the page's bar.
AnyView toolbarPrincipal(const AnyView& page, AnyView item);
// toolbar(.hidden, for: .navigationBar): the page is laid out without its bar.
AnyView navigationBarHidden(const AnyView& page);

}  // namespace sui
