#pragma once

#include <memory>

#include "home/HomeVideoServices.h"

namespace mirvok {

// The gallery's video roads on the video document store, thumbnails and quick previews.
std::shared_ptr<HomeVideoServices> makeVideoHomeServices();

// Installs them as the gallery's video services; called once at start-up.
void installVideoHomeServices();

}  // namespace mirvok
