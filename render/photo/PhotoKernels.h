#pragma once

#include <memory>
#include <string>

#include "platform/coreimage/Kernel.h"

namespace mirvok {

// Registers the photo engine's kernel functions in the kernel registry, once per process:
// "shoulderRolloff", "chromaticVHSBleed", "chromaticRedBlueFringe", "flowMotionBlur" and
// "pathFieldBlur".
void registerPhotoKernels();

// A general kernel by function name from the bundle's kernel library ("default.metallib"),
// read anew; null when the library is missing or unreadable or lacks the function.
std::shared_ptr<ci::Kernel> loadLibraryKernel(const std::string& name);

// Registration of each kernel file.
void registerShoulderRolloffKernel();
void registerChromaticKernels();
void registerFlowMotionBlurKernel();
void registerPathFieldBlurKernel();

}  // namespace mirvok
