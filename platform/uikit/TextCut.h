#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"

namespace ui {

// A view that draws text and can tell whether all of it shows: labels and declarative texts.
class TextShowing {
 public:
  virtual const std::string& shownString() const = 0;
  // Why the text, as drawn, does not show whole in the view's bounds; nothing when it does.
  virtual std::optional<std::string> textCut() const = 0;

 protected:
  ~TextShowing() = default;
};

// Why `text`, wrapped in `room` to at most `lines` lines (0: any number), does not show whole:
// a single line wider than the room, more lines than fit its height or the limit, or a word
// wider than the room and so broken. `wordWidth` measures one word on a line of its own; without
// it words may break at any character.
std::optional<std::string> textCut(const cg::AttributedString& text, cg::Size room, int lines,
                                   const std::function<double(const std::string&)>& wordWidth);

}  // namespace ui
