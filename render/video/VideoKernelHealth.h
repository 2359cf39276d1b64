#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "render/photo/RendererWarmUp.h"

namespace mirvok {

// The one-time self-test of the kernel library: the path from the library into the image
// engine must echo its arguments, and each probed kernel must leave an image unchanged at its
// neutral arguments. Kernel effects load their kernels through `loadKernel`, which gives none
// for every kernel when the test failed and for a kernel whose own probe failed.
namespace VideoKernelHealth {

struct IdentityProbe {
  std::string name;
  std::vector<ci::KernelArgument> noOpArguments;  // after the input image
};

struct Verdict {
  bool ok = false;                 // false: every kernel effect is off
  std::set<std::string> failed;    // with `ok`: the kernels that are off
  std::string summary;             // the verdict's log line
};

// A kernel by function name; null when it cannot be created.
using KernelLoader = std::function<std::shared_ptr<ci::Kernel>(const std::string&)>;

// The bundle's "default.metallib", read once; none when absent or unreadable.
const std::optional<std::vector<std::uint8_t>>& libraryData();
// The process's verdict, computed once on first use; concurrent first readers wait for it.
const Verdict& verdict();
// The verdict as the photo warm-up reports it.
KernelHealthStatus status();
// The kernel `name` from the library when the verdict allows it; null otherwise.
std::shared_ptr<ci::Kernel> loadKernel(const std::string& name);
// loadKernel of `name`, once per process; the answer is kept.
const std::shared_ptr<ci::Kernel>& sharedKernel(const std::string& name);

// The self-test itself, logging its lines; `load` is consulted only with a library.
Verdict runSelfTest(bool hasLibrary, const KernelLoader& load);
// The 8 × 8 float test image: pixel (column c, row r from the top) is (c / 7, r / 7,
// ((r + c) mod 8) / 7, 1).
ci::Image testImage();
const std::vector<IdentityProbe>& probes();

}  // namespace VideoKernelHealth
}  // namespace mirvok
