#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/Binding.h"
#include "platform/swiftui/Stacks.h"
#include "platform/swiftui/Text.h"

namespace sui {

enum class ButtonRole { none, cancel, destructive };

struct ButtonStyleConfiguration {
  AnyView label;
  bool isPressed = false;
  ButtonRole role = ButtonRole::none;
};

// A button's look, for the buttons below it in the tree (buttonStyle).
class ButtonStyle {
 public:
  virtual ~ButtonStyle() = default;
  virtual AnyView makeBody(const ButtonStyleConfiguration& configuration) const = 0;
  // .plain: the label as it is, dimmed while pressed.
  static std::shared_ptr<const ButtonStyle> plain();
  // .borderless (and the default): the label in the accent colour, dimmed while pressed.
  static std::shared_ptr<const ButtonStyle> borderless();
};

struct ButtonStyleKey {
  using Value = std::shared_ptr<const ButtonStyle>;
  static Value defaultValue() { return ButtonStyle::borderless(); }
};

// Runs `action` on a tap that ends inside it; disabled buttons do nothing.
AnyView Button(AnyView label, std::function<void()> action, ButtonRole role = ButtonRole::none);
AnyView Button(std::string title, std::function<void()> action,
               ButtonRole role = ButtonRole::none);
AnyView buttonStyle(const AnyView& view, std::shared_ptr<const ButtonStyle> style);

// A switch after the label.
AnyView Toggle(AnyView label, Binding<bool> isOn);

struct TextFieldOptions {
  std::optional<std::string> prompt;
  // FocusState: true while the field is first responder; setting it focuses or unfocuses.
  std::optional<Binding<bool>> focused;
  std::function<void()> onSubmit;
};
AnyView TextField(std::string title, Binding<std::string> text, TextFieldOptions options = {});

// A bar filled to `fraction` (0…1), or a spinner without one.
AnyView ProgressView(std::optional<double> fraction = std::nullopt);

struct MenuItem {
  std::string title;
  std::function<void()> action;
  ButtonRole role = ButtonRole::none;
};
// A button that offers its items in an action sheet from the hosting controller.
AnyView Menu(AnyView label, std::vector<MenuItem> items);

// Picker with the menu style, on the cases of an enumeration and their titles.
template <class T>
AnyView Picker(std::string title, Binding<T> selection, std::vector<std::pair<T, std::string>> cases) {
  std::string current;
  std::vector<MenuItem> items;
  for (const auto& [value, name] : cases) {
    if (value == selection.get()) current = name;
    items.push_back({name, [selection, chosen = value] { selection.set(chosen); }});
  }
  return Menu(HStack({Text(std::move(title)), Text(current)}), std::move(items));
}

}  // namespace sui
