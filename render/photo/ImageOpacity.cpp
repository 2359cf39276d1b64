/*
 * Scales an image's alpha through the CIColorMatrix filter, whose other vectors keep their
 * defaults.
 */
#include "render/photo/ImageOpacity.h"

#include "platform/coreimage/Value.h"

namespace mirvok {

ci::Image withOpacity(const ci::Image& image, float opacity) {
  return image.applyingFilter("CIColorMatrix",
                              {{"inputAVector", ci::Vector(0, 0, 0, double(opacity))}});
}

}  // namespace mirvok
