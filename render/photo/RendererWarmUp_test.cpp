/*
 * Checks the warm-up by what it leaves behind: argument lists, the completion call and captured
 * log lines. Log captures are set up before the warm-up starts, and the lines are then filtered by
 * prefix. Tests that expect no health line depend on no reader being installed, so the one test
 * that installs a reader removes it again.
 */
#include "render/photo/RendererWarmUp.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

TEST(RendererWarmUp, ArgumentsFollowTheKernelTable) {
  const ci::Image g = ci::Image::constantColor({0.5, 0.5, 0.5, 1}).cropped({{0, 0}, {64, 64}});
  struct Case {
    const char* name;
    size_t count;
  };
  // The counts include the picture itself, so the unknown name at the end, which gets only the
  // picture, counts 1.
  const Case cases[] = {{"chromaticAberration", 4}, {"fisheye", 3},         {"interlaceComb", 4},
                        {"handheldDVRowComb", 3},   {"vhsWobble", 4},       {"vhsSignal", 3},
                        {"dustParticles", 5},       {"exposureFlicker", 7}, {"dvDetails", 3},
                        {"shoulderRolloff", 2},     {"somethingElse", 1}};
  for (const Case& c : cases) EXPECT_EQ(kernelWarmUpArguments(c.name, g).size(), c.count) << c.name;
  const auto flicker = kernelWarmUpArguments("exposureFlicker", g);
  EXPECT_EQ(std::get<float>(flicker[6]), 64.0f);
  EXPECT_EQ(std::get<ci::Vector>(kernelWarmUpArguments("fisheye", g)[1]), ci::Vector(64, 64));
  EXPECT_EQ(kernelWarmUpNames().size(), 10u);
  EXPECT_EQ(kernelWarmUpNames().back(), "shoulderRolloff");
}

TEST(RendererWarmUp, RunsInTheBackgroundAndCompletesOnTheMainQueue) {
  fnd::LogCapture capture;
  std::atomic<bool> done{false};
  warmUpRendererInBackground([&done] { done = true; });
  // The completion is queued on the main queue, so the test has to run the main loop for it to
  // arrive; the bound keeps a lost completion from hanging the test.
  EXPECT_TRUE(
      fnd::RunLoop::main().runUntil([&done] { return done.load(); }, fnd::test::kWaitBound));
  // rfind with position 0 can match only at the start of the line, so a result of 0 means the line
  // has the prefix.
  for (const auto& line : capture.lines()) EXPECT_NE(line.rfind("[KernelHealth] ", 0), 0u);
  warmUpKernels();  // missing kernels are skipped silently
}

TEST(RendererWarmUp, AFailedKernelSelfTestIsPrintedOnce) {
  // The second case has ok set and still expects a line, because a listed kernel counts as a
  // failure; the third fails without naming any.
  struct {
    KernelHealthStatus status;
    std::vector<std::string> lines;
  } const cases[] = {
      {{true, {}, "alla kernels OK"}, {}},
      {{true, {"dvDetails"}, "kernels underkända: dvDetails"},
       {"[KernelHealth] kernels underkända: dvDetails"}},
      {{false, {}, "metallib saknas"}, {"[KernelHealth] metallib saknas"}},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case keeps one case's lines out of the next one's count.
    fnd::LogCapture capture;
    warmUpRenderer(nullptr, [&c] { return c.status; });
    std::vector<std::string> health;
    for (const auto& line : capture.lines())
      if (line.starts_with("[KernelHealth] ")) health.push_back(line);
    EXPECT_EQ(health, c.lines) << c.status.summary;
  }
}

// The three presets render as the editor previews them, through the text and texture stage,
// on editors of a record in no store (this test has none).
TEST(RendererWarmUp, RendersThreePresetPreviewsThroughTheEditors) {
  fnd::LogCapture capture;
  warmUpRenderer(nullptr, [] { return KernelHealthStatus{}; });
  // Each preview is counted by the line its text stage logs: two presets from the first group and
  // one from the second.
  size_t previews = 0;
  for (const auto& line : capture.lines())
    if (line.starts_with("renderPreviewImage Rendering textLayers: ")) ++previews;
  EXPECT_EQ(previews, 3u);
}

// A warm-up given no reader reports the installed one.
TEST(RendererWarmUp, WithoutAReaderTheInstalledSelfTestIsReported) {
  installKernelHealthReader([] { return KernelHealthStatus{false, {}, "no library"}; });
  fnd::LogCapture capture;
  warmUpRenderer(nullptr);
  // Removed before the check, so the reader does not stay installed for later tests whatever the
  // outcome.
  installKernelHealthReader(nullptr);
  EXPECT_TRUE(capture.contains("[KernelHealth] no library"));
}

}  // namespace
}  // namespace mirvok
