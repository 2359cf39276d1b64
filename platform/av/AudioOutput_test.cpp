#include "platform/av/internal/AudioOutput.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/av/TestClips.h"

namespace av {
namespace {

TEST(AudioOutput, QueuesTheTrackFromTheStartPointAndStops) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card on a build machine
  test::TempDir dir;
  const std::string path = dir.file("tone.mov");
  ASSERT_TRUE(test::lavfiClip(path, 2));
  auto output = AudioOutput::make(Asset::make(fnd::URL::fileURL(path)));
  if (!output) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
  output->start(Time(1, 1));
  EXPECT_GT(output->queuedBytes(), 0u);
  output->stop();
  EXPECT_EQ(output->queuedBytes(), 0u);

  test::ClipOptions silent;
  const std::string mute = dir.file("silent.mov");
  ASSERT_EQ(test::writeClip(mute, silent), AssetWriter::Status::completed);
  EXPECT_EQ(AudioOutput::make(Asset::make(fnd::URL::fileURL(mute))), nullptr);

  // A file replaced since its asset was read no longer has the sound track the asset names.
  const std::string replaced = dir.file("replaced.mov");
  ASSERT_TRUE(test::lavfiClip(replaced, 2));
  const auto asset = Asset::make(fnd::URL::fileURL(replaced));
  ASSERT_FALSE(asset->tracksWithMediaType(MediaType::audio).empty());
  std::filesystem::copy_file(mute, replaced, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(AudioOutput::make(asset), nullptr);
}

}  // namespace
}  // namespace av
