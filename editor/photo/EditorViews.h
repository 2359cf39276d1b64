#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/uikit/View.h"

namespace mirvok::editor {

// Adds a view of a scene built in code to `parent` and wakes it as a storyboard would; a
// non-empty `id` becomes its accessibility identifier.
template <class V>
std::shared_ptr<V> place(ui::View& parent, std::shared_ptr<V> view, std::string id = {}) {
  if (!id.empty()) view->setAccessibilityIdentifier(std::move(id));
  parent.addSubview(view);
  view->awakeFromNib();
  return view;
}

}  // namespace mirvok::editor
