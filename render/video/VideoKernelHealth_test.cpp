#include "render/video/VideoKernelHealth.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/coreimage/TestSupport.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

using VideoKernelHealth::runSelfTest;

void passThrough(const ci::KernelTile& t) {
  for (int j = 0; j < t.h; ++j)
    for (int i = 0; i < t.w; ++i) t.samplers[0].read(t.x + i, t.y + j, t.out + j * t.stride + i * 4);
}

// Inverts colour in place after the copy and leaves alpha alone. At the first probe point red goes
// from 2/7 to 5/7, far outside the tolerance of 0.002, so the probe fails there.
void invert(const ci::KernelTile& t) {
  passThrough(t);
  for (int j = 0; j < t.h; ++j)
    for (int i = 0; i < t.w; ++i)
      for (int c = 0; c < 3; ++c) t.out[j * t.stride + i * 4 + c] = 1 - t.out[j * t.stride + i * 4 + c];
}

// The library's kernels, with some names answered by stand-ins.
VideoKernelHealth::KernelLoader loaderWith(std::map<std::string, std::string> standIns) {
  using T = ci::KernelArgType;
  static const bool registered = [] {
    ci::KernelRegistry::registerKernel("testEchoPassThrough", {T::Image, T::Float, T::Float},
                                       passThrough);
    ci::KernelRegistry::registerKernel("testInvertDV", {T::Image, T::Float, T::Float}, invert);
    ci::KernelRegistry::registerKernel(
        "testInvertOverlay", {T::Image, T::Image, T::Float, T::Vec3, T::Float, T::Vec4, T::Float},
        invert);
    return true;
  }();
  (void)registered;
  return [standIns](const std::string& name) -> std::shared_ptr<ci::Kernel> {
    const auto it = standIns.find(name);
    if (it == standIns.end()) return VideoKernelHealth::loadKernel(name);
    // The source has an empty body and serves to carry the name; the pixels come from the function
    // registered under it.
    return ci::Kernel::make("kernel vec4 " + it->second + "(sampler s) {}");
  };
}

std::vector<std::string> messages(const fnd::LogCapture& capture) {
  std::vector<std::string> out;
  for (const auto& r : capture.records())
    if (r.category == "kernel-health") out.push_back(r.message);
  return out;
}

TEST(VideoKernelHealth, TheBundleLibraryPassesAndUnprobedKernelsLoad) {
  const auto& verdict = VideoKernelHealth::verdict();
  EXPECT_TRUE(verdict.ok);
  EXPECT_TRUE(verdict.failed.empty());
  EXPECT_TRUE(verdict.summary.starts_with("alla kernels OK ("));
  // These names are not in the probe table, so an ok verdict says nothing about them; loading
  // shows that they can be created.
  for (const char* name : {"chromaticAberration", "filmNoise", "dustParticles", "dvDropout"})
    EXPECT_TRUE(VideoKernelHealth::loadKernel(name)) << name;
  EXPECT_FALSE(VideoKernelHealth::loadKernel("noSuchKernel"));
}

TEST(VideoKernelHealth, WithoutALibraryEveryKernelIsOff) {
  fnd::LogCapture capture;
  bool asked = false;
  const auto verdict = runSelfTest(false, [&](const std::string&) {
    asked = true;
    return nullptr;
  });
  EXPECT_FALSE(verdict.ok);
  EXPECT_FALSE(asked);
  const auto lines = messages(capture);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("metallib saknas i bundlen — alla kernel-effekter avstängda ("));
  EXPECT_EQ(capture.records().back().level, fnd::LogLevel::error);
}

TEST(VideoKernelHealth, AnEchoThatReturnsItsInputSwitchesEverythingOff) {
  fnd::LogCapture capture;
  const auto verdict = runSelfTest(true, loaderWith({{"healthEcho", "testEchoPassThrough"}}));
  EXPECT_FALSE(verdict.ok);
  EXPECT_TRUE(verdict.failed.empty());
  const auto lines = messages(capture);
  ASSERT_EQ(lines.size(), 2u);
  // Red at (2, 3) is the input's 2/7, not 0.375; later points are not read.
  EXPECT_EQ(lines[0],
            "healthEcho fel i (2,3): fick (0.285714, 0.571429, 0.857143) väntade (0.375000, "
            "0.625000, 0.285714)");
  EXPECT_TRUE(lines[1].starts_with("healthEcho underkänd — Core Images metallib-väg trasig på "));
  EXPECT_TRUE(lines[1].ends_with(", alla kernel-effekter avstängda"));
}

TEST(VideoKernelHealth, AMissingEchoKernelSwitchesEverythingOff) {
  fnd::LogCapture capture;
  // The echo is the first kernel asked for, so its null ends the run before the probes: one line
  // for the load, one for the verdict.
  const auto verdict = runSelfTest(true, [](const std::string&) { return nullptr; });
  EXPECT_FALSE(verdict.ok);
  const auto lines = messages(capture);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "healthEcho kunde inte laddas ur metallib");
}

TEST(VideoKernelHealth, AFailingProbeSwitchesOffOnlyThatKernelAndNamesAreSorted) {
  // Both cases include dvDetails because the loop looks for its log line in each; a case without
  // it would fail that last expectation.
  struct {
    std::map<std::string, std::string> standIns;
    std::set<std::string> failed;
    const char* listed;
  } const cases[] = {
      {{{"dvDetails", "testInvertDV"}}, {"dvDetails"}, "kernels underkända: dvDetails ("},
      {{{"screenOverlay", "testInvertOverlay"}, {"dvDetails", "testInvertDV"}},
       {"dvDetails", "screenOverlay"},
       "kernels underkända: dvDetails, screenOverlay ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    fnd::LogCapture capture;
    const auto verdict = runSelfTest(true, loaderWith(c.standIns));
    EXPECT_TRUE(verdict.ok);
    EXPECT_EQ(verdict.failed, c.failed);
    const auto lines = messages(capture);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with(c.listed)) << lines.back();
    EXPECT_EQ(verdict.summary, lines.back());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "dvDetails inte identitet vid no-op i (2,3)"),
              lines.end());
  }
}

}  // namespace
}  // namespace mirvok
