#pragma once

#include "Model/CropperState.h"
#include "render/video/VideoCrop.h"

namespace mirvok {

// The frame crop a cropper state describes: its crop box and image view, rotation and
// orientation.
VideoCrop videoCrop(const CropperState& state);

}  // namespace mirvok
