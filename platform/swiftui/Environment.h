#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextMetrics.h"

namespace sui {

enum class ColorScheme { light, dark };
enum class TextCase { none, uppercase, lowercase };

// The values a view inherits from its ancestors. Custom keys are types with a `Value` type and
// a static `defaultValue()`.
struct Environment {
  ColorScheme colorScheme = ColorScheme::light;
  bool isEnabled = true;
  // Closes the presentation (sheet, cover, pushed page) the view is in; does nothing outside one.
  std::function<void()> dismiss = [] {};
  // Opens a URL through the application.
  std::function<void(const std::string&)> openURL;

  // Text.
  std::optional<ui::Font> font;
  std::optional<ui::Color> foregroundColor;
  double tracking = 0, lineSpacing = 0, minimumScaleFactor = 1;
  bool underline = false, monospacedDigit = false;
  TextCase textCase = TextCase::none;
  std::optional<int64_t> lineLimit;
  ui::TextAlignment multilineTextAlignment = ui::TextAlignment::left;

  template <class Key>
  typename Key::Value get() const {
    if (auto it = custom_.find(typeid(Key)); it != custom_.end())
      return std::any_cast<typename Key::Value>(it->second);
    return Key::defaultValue();
  }
  template <class Key>
  void set(typename Key::Value v) {
    custom_[typeid(Key)] = std::move(v);
  }

 private:
  std::map<std::type_index, std::any> custom_;
};

}  // namespace sui
