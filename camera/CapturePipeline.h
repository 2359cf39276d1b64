#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/av/CaptureDevice.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/Data.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// One finished photo of a burst: without and with its look, both upright and cut to the same
// 9:16 band, and the look code that was selected when the shutter was pressed.
struct CaptureImage {
  std::shared_ptr<const ui::Image> originalImage;
  std::shared_ptr<const ui::Image> processedImage;
  std::string filter;
  // When it was taken, from the capture ({TIFF} DateTime, {Exif} DateTime*/OffsetTime*).
  cg::PropertyDictionary captureTime;
};

// What the frame queue and the photo pipeline read of the screen: taken on the main thread
// under a lock, never changed once made.
struct CaptureSnapshot {
  uint64_t generation = 0;  // of the capture session the screen runs now
  av::CaptureDevicePosition position = av::CaptureDevicePosition::back;
  std::string lookID = "NO FILTER";
  bool reviewing = false;
};

// The centred 9:16 band of an upright picture of `size` pixels, in whole pixels.
cg::Rect portraitBand(cg::Size size);

// A live sensor frame with the snapshot's look (mirrored first for the front camera), as the
// preview shows it: the landscape bitmap, to be shown turned right. Null when it does not render.
cg::ImageRef renderPreviewFrame(const ci::Image& frame, const CaptureSnapshot& shot,
                                const ci::Context& context);

// A photo from the capture output: its JPEG and EXIF orientation (1–8) made upright, mirrored
// for the front camera, then both versions cut to the band. Nothing when the data does not
// decode, the orientation is missing or out of range, or a version does not render.
std::optional<CaptureImage> processCapturedPhoto(const fnd::Data& jpeg,
                                                 std::optional<uint32_t> orientation,
                                                 const CaptureSnapshot& shot,
                                                 const ci::Context& context);

}  // namespace mirvok
