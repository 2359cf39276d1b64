#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/coreimage/Kernel.h"

namespace mirvok {

// The video engine's kernel self-test as the warm-up reports it.
struct KernelHealthStatus {
  bool ok = true;
  std::vector<std::string> failed;
  std::string summary;
};
using KernelHealthReader = std::function<KernelHealthStatus()>;

// The self-test that warm-ups given no reader report; the app installs the video engine's.
// Any thread.
void installKernelHealthReader(KernelHealthReader reader);

// Starts the warm-up on a global utility queue and returns at once; `completion` (when given)
// runs on the main queue once it ends.
void warmUpRendererInBackground(std::function<void()> completion = nullptr,
                                KernelHealthReader health = nullptr);
// The warm-up on the calling thread: prints "[KernelHealth] " and the summary of `health` (the
// installed reader when null) when the self-test failed, wakes the device with an empty command
// buffer, renders previews of three legacy presets, text and textures included, on the bundle
// picture "dummy-img", then builds the library kernels.
void warmUpRenderer(const std::function<void()>& completion,
                    const KernelHealthReader& health = nullptr);
// Builds the kernels of kernelWarmUpNames() from the kernel library on a 64 × 64 grey picture.
void warmUpKernels();

const std::vector<std::string>& kernelWarmUpNames();
// The test arguments of a warm-up kernel for the grey picture; a name outside the table gets
// the picture alone.
std::vector<ci::KernelArgument> kernelWarmUpArguments(const std::string& name,
                                                      const ci::Image& image);

}  // namespace mirvok
