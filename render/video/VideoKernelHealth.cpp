/*
 * Renders a few pixels of an 8 × 8 test image through the kernels and turns the differences into a
 * verdict that gates kernel loading. The echo check runs first and decides for all kernels at
 * once; the identity probes after it each switch off one name. The verdict, the library bytes and
 * the kernels kept by sharedKernel are function-local statics, filled on first use and held for
 * the process.
 */
#include "render/video/VideoKernelHealth.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "platform/coreimage/Vector.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/gpu/Device.h"
#include "render/photo/PhotoKernels.h"
#include "render/photo/RenderContext.h"
#include "render/video/VideoKernels.h"

namespace mirvok::VideoKernelHealth {
namespace {

const fnd::Logger& logger() {
  static const fnd::Logger log("com.mirvok", "kernel-health");
  return log;
}

// The operating system's version string, as the process reports it.
std::string osVersion() {
  utsname u{};
  if (uname(&u) != 0) return "unknown";
  return std::string("Version ") + u.release + " (" + u.sysname + " " + u.machine + ")";
}

const cg::Rect kTestExtent(0, 0, 8, 8);
// Points are (x, y) with y counted from the bottom, so (2, 3) lies in row 4 from the top of the
// test image and holds (2/7, 4/7, 6/7).
constexpr std::array<std::array<int, 2>, 3> kPoints{{{2, 3}, {5, 6}, {7, 0}}};

// The output rect doubles as the input rect. That suffices because the echo reads just the pixel
// it writes, and the video kernels in the probe table return before sampling neighbours at zero
// strength.
cg::Rect sameRect(int, const cg::Rect& r) { return r; }

// R, G and B of pixel (x, y); none when any is not finite.
std::optional<std::array<float, 3>> readPixel(const ci::Image& image, int x, int y) {
  std::array<float, 4> px;
  // NaN marks the buffer as unwritten: a render that leaves it alone fails the finite check below
  // instead of passing as a black pixel.
  px.fill(std::numeric_limits<float>::quiet_NaN());
  RenderContext::sharedContext()->render(image, px.data(), 16, cg::Rect(x, y, 1, 1),
                                         ci::Format::RGBAf, nullptr);
  if (!std::isfinite(px[0]) || !std::isfinite(px[1]) || !std::isfinite(px[2])) return std::nullopt;
  return std::array<float, 3>{px[0], px[1], px[2]};
}

std::string format(const char* pattern, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

Verdict off(std::string line) {
  logger().error(line);
  return {false, {}, std::move(line)};
}

bool echoPasses(const KernelLoader& load, const ci::Image& image) {
  const auto kernel = load("healthEcho");
  if (!kernel) {
    logger().error("healthEcho kunde inte laddas ur metallib");
    return false;
  }
  const auto out = kernel->apply(kTestExtent, sameRect, {image, 0.375f, 0.625f});
  if (!out) return false;
  for (const auto& [x, y] : kPoints) {
    // The expected red is read back through the same render call as the output, so row order and
    // any conversion there affect both sides alike.
    const auto got = readPixel(*out, x, y), in = readPixel(image, x, y);
    if (!got || !in) return false;
    const auto& g = *got;
    if (std::abs(g[0] - 0.375f) <= 0.002f && std::abs(g[1] - 0.625f) <= 0.002f &&
        std::abs(g[2] - (*in)[0]) <= 0.002f)
      continue;
    logger().error(format("healthEcho fel i (%ld,%ld): fick (%f, %f, %f) väntade (%f, %f, %f)",
                          long(x), long(y), g[0], g[1], g[2], 0.375, 0.625, (*in)[0]));
    return false;
  }
  return true;
}

bool probePasses(const KernelLoader& load, const IdentityProbe& probe, const ci::Image& image) {
  const auto kernel = load(probe.name);
  // Nothing is logged here; the kernel's name still reaches the summary through the failed set.
  if (!kernel) return false;
  std::vector<ci::KernelArgument> args{image};
  args.insert(args.end(), probe.noOpArguments.begin(), probe.noOpArguments.end());
  const auto out = kernel->apply(kTestExtent, sameRect, args);
  if (!out) return false;
  for (const auto& [x, y] : kPoints) {
    const auto got = readPixel(*out, x, y), in = readPixel(image, x, y);
    if (!got || !in) return false;
    bool same = true;
    for (int c = 0; c < 3; ++c) same = same && std::abs((*got)[c] - (*in)[c]) <= 0.002f;
    if (same) continue;
    logger().error(format("%s inte identitet vid no-op i (%ld,%ld)", probe.name.c_str(), long(x),
                          long(y)));
    return false;
  }
  return true;
}

// Does not consult the verdict, because verdict() runs the self-test through this loader; asking
// for the verdict here would re-enter the static that is still being initialised.
std::shared_ptr<ci::Kernel> fromLibrary(const std::string& name) {
  registerPhotoKernels();
  registerVideoKernels();
  const auto& data = libraryData();
  if (!data) return nullptr;
  try {
    return ci::Kernel::make(name, *data);
  } catch (const fnd::Error&) {
    return nullptr;
  }
}

}  // namespace

ci::Image testImage() {
  std::vector<std::uint8_t> bytes(8 * 128);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const float px[4] = {c / 7.0f, r / 7.0f, ((r + c) % 8) / 7.0f, 1};
      std::memcpy(bytes.data() + r * 128 + c * 16, px, 16);
    }
  return ci::Image::fromBitmapData(std::move(bytes), 128, {8, 8}, ci::Format::RGBAf, nullptr);
}

const std::vector<IdentityProbe>& probes() {
  // Arguments are positional and must follow the order and types each kernel is registered with.
  // In the video kernels the zero strength ends the work right after the input pixel is copied;
  // for screenOverlay it comes second, after the clip image.
  static const std::vector<IdentityProbe> table{
      {"shoulderRolloff", {0.0f}},
      {"exposureFlicker", {0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 8.0f}},
      {"dvDetails", {0.0f, 2.0f}},
      {"screenOverlay",
       {testImage(), 0.0f, ci::Vector(0, 0, 0), 0.0f, ci::Vector(1, 0, 0, 1), 0.1f}},
      {"rainbowBanding", {0.0f, 0.0f, 2.0f, 2.0f, 1.0f, 4.0f, 1.0f, ci::Vector(0, 8)}}};
  return table;
}

Verdict runSelfTest(bool hasLibrary, const KernelLoader& load) {
  const std::string version = osVersion();
  if (!hasLibrary)
    return off("metallib saknas i bundlen — alla kernel-effekter avstängda (" + version + ")");
  const ci::Image image = testImage();
  if (!echoPasses(load, image))
    return off("healthEcho underkänd — Core Images metallib-väg trasig på " + version + ", " +
               "alla kernel-effekter avstängda");
  Verdict verdict{true, {}, {}};
  for (const IdentityProbe& probe : probes())
    if (!probePasses(load, probe, image)) verdict.failed.insert(probe.name);
  if (verdict.failed.empty()) {
    verdict.summary = "alla kernels OK (" + version + ")";
    logger().info(verdict.summary);
  } else {
    std::string names;
    // The set iterates in name order, not probe order: if shoulderRolloff and dvDetails both fail,
    // the list reads "dvDetails, shoulderRolloff".
    for (const std::string& name : verdict.failed) names += (names.empty() ? "" : ", ") + name;
    verdict.summary = "kernels underkända: " + names + " (" + version + ")";
    logger().error(verdict.summary);
  }
  return verdict;
}

const std::optional<std::vector<std::uint8_t>>& libraryData() {
  static const std::optional<std::vector<std::uint8_t>> data = gpu::defaultLibraryData();
  return data;
}

const Verdict& verdict() {
  static const Verdict v = runSelfTest(libraryData().has_value(), fromLibrary);
  return v;
}

KernelHealthStatus status() {
  const Verdict& v = verdict();
  return {v.ok, std::vector<std::string>(v.failed.begin(), v.failed.end()), v.summary};
}

std::shared_ptr<ci::Kernel> loadKernel(const std::string& name) {
  const Verdict& v = verdict();
  if (!v.ok || v.failed.contains(name)) return nullptr;
  return fromLibrary(name);
}

const std::shared_ptr<ci::Kernel>& sharedKernel(const std::string& name) {
  static std::mutex mutex;
  // Entries are never erased or replaced, and map nodes do not move on insertion, so the returned
  // references stay valid without the lock. A null answer is kept too, and not retried.
  static std::map<std::string, std::shared_ptr<ci::Kernel>> kernels;
  {
    std::lock_guard lock(mutex);
    if (const auto it = kernels.find(name); it != kernels.end()) return it->second;
  }
  auto kernel = loadKernel(name);  // may run the self-test: outside the lock
  std::lock_guard lock(mutex);
  // Two threads may both have loaded the same name; emplace keeps the first entry and drops the
  // later kernel, so both callers get the same one.
  return kernels.emplace(name, std::move(kernel)).first->second;
}

}  // namespace mirvok::VideoKernelHealth
