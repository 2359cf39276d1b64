/*
 * Registers the C++ kernel functions once per process and makes kernels by name from the default
 * library, turning missing data or a thrown fnd::Error into null.
 */
#include "render/photo/PhotoKernels.h"

#include <mutex>

#include "platform/foundation/Error.h"
#include "platform/gpu/Device.h"

namespace mirvok {

void registerPhotoKernels() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerShoulderRolloffKernel();
    registerChromaticKernels();
    registerFlowMotionBlurKernel();
    registerPathFieldBlurKernel();
  });
}

std::shared_ptr<ci::Kernel> loadLibraryKernel(const std::string& name) {
  // Makes the functions known before a kernel is asked for by name.
  registerPhotoKernels();
  const auto data = gpu::defaultLibraryData();
  if (!data) return nullptr;
  try {
    return ci::Kernel::make(name, *data);
  } catch (const fnd::Error&) {
    return nullptr;
  }
}

}  // namespace mirvok
