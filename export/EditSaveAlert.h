#pragma once

#include <memory>

#include "platform/uikit/AlertController.h"

namespace mirvok {

// "Couldn't save the edit" with its OK: what the editor and its export sheet show when the
// edit could not be written into the gallery, the edit still being open.
std::shared_ptr<ui::AlertController> makeEditSaveFailedAlert();

}  // namespace mirvok
