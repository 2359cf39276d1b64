#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Color.h"

namespace ui {
class ViewController;
class Window;
}  // namespace ui

namespace mirvok {

// A presented screen, held weakly by the closures that end it.
struct ControllerHolder {
  std::weak_ptr<ui::ViewController> controller;
};

// A colour asset, else `fallback`.
inline ui::Color assetColour(const char* name, ui::Color fallback = ui::Color::black()) {
  return ui::Color::named(name).value_or(fallback);
}

// The key window of the first foreground scene (else its first window); none without one.
std::shared_ptr<ui::Window> currentKeyWindow();
// Its root controller, then each presented controller that is not being dismissed.
std::shared_ptr<ui::ViewController> topMostViewController();

// A full-window message that lets touches through; it fades out over 0.1 s after `delay`.
// A new toast replaces the one on screen.
void showToast(const std::string& message, double delay);

// Asks for a collection's name; `onSubmit` gets the name trimmed, never an empty one.
void presentCollectionNameAlert(const std::string& title, const std::string& actionTitle,
                                const std::optional<std::string>& initialText,
                                std::function<void(const std::string&)> onSubmit);

}  // namespace mirvok
