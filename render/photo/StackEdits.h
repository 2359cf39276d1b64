#pragma once

#include <memory>
#include <string>

#include "platform/uikit/Image.h"
#include "render/photo/LTool.h"

namespace mirvok {

// One row of the applied-edits list: a title, a value text, an icon and the tool it opens.
struct StackEdits {
  std::string edits;
  std::string amount;
  std::shared_ptr<const ui::Image> icon;
  std::shared_ptr<LTool> tool;  // none for the look and text rows
};

}  // namespace mirvok
