#pragma once

#include "platform/uikit/Application.h"

namespace mirvok {

// The links on the command line: each argument that is not an option (nor the file of
// --screenshot) and forms a URL with a scheme; http(s) ones come as universal links, the others
// as URL contexts.
ui::SceneConnectionOptions sceneOptionsFromArguments(int argc, const char* const* argv);

}  // namespace mirvok
