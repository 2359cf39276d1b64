#pragma once

#include <string>

namespace mirvok {

// A tool's help page as the editors open it: they hand over the tool id before it loads.
class ToolDetailsHandoff {
 public:
  virtual ~ToolDetailsHandoff() = default;
  virtual void setTool(const std::string& tool) = 0;
};

}  // namespace mirvok
