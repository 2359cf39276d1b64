#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Model/PresetParams.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "render/video/VideoCrop.h"

namespace mirvok {

// The stills of video documents: the plain first frame of a file, and "thumb.jpg" in a
// document's folder, plain or with the document's crop and edit, at most 600 pixels on the
// shorter side. Completions run on the main queue.
namespace MirvokVideoThumbnailRenderer {

using FileCompletion = std::function<void(std::optional<std::filesystem::path>)>;

// "com.mirvok.video.thumbnail-render": the callers of render and renderEdited run them here.
const std::shared_ptr<fnd::DispatchQueue>& queue();

// At most 480 × 480, upright; grabbed on a global queue.
void extractFirstFrame(const fnd::URL& url, std::function<void(std::optional<ci::Image>)> completion);

// Synchronous on the calling thread. A time that is not valid or is negative grabs time zero.
void render(const av::AssetImageGenerator& generator, av::Time time,
            const std::filesystem::path& folder, FileCompletion completion);
// `naturalLongSide`: the larger side of the document's natural size, for the render scale.
void renderEdited(const av::AssetImageGenerator& generator, av::Time time,
                  const std::optional<VideoCrop>& crop, const PresetParams& params,
                  double naturalLongSide, const std::filesystem::path& folder,
                  FileCompletion completion);

// The image scaled so that its shorter side is at most `maxShortSide` (never enlarged), drawn
// opaque over black; the image itself when no bitmap can be made.
cg::ImageRef drawOnBlack(const cg::ImageRef& image, double maxShortSide);
// JPEG at `quality`, replacing `destination` atomically; false when nothing was written.
bool writeJPEG(const cg::ImageRef& image, const std::filesystem::path& destination, double quality);

// The output size of a frame of `frame` size cut by `crop`: the crop box in frame pixels, or
// the whole frame when the crop's geometry is degenerate.
cg::Size editedCropSize(const VideoCrop& crop, cg::Size frame);

}  // namespace MirvokVideoThumbnailRenderer
}  // namespace mirvok
