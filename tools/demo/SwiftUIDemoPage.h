#pragma once

#include <memory>

#include "platform/uikit/ViewController.h"

namespace demo {

// The demonstration page of the SwiftUI layer: text in the bundle's fonts, state, controls,
// shapes and gradients, a grid of looks in a scroll view, and a sheet.
std::shared_ptr<ui::ViewController> makeSwiftUIDemoPage();

}  // namespace demo
