#pragma once

#include <memory>

#include "platform/swiftui/AnyView.h"
#include "platform/uikit/View.h"

namespace ui {
class Image;
}

namespace mirvok {

// A decoded picture in the declarative tree: an image view filling its frame with `mode`.
sui::AnyView pictureView(std::shared_ptr<const ui::Image> image, ui::ContentMode mode);

}  // namespace mirvok
