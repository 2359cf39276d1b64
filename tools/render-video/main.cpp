// mirvok-render-video: renders chosen frames of a video with a built-in video preset (or a bare
// look code) into PNG files, through the same composition, look and effect chain as the app, so
// a person can look at the result.
//
//   mirvok-render-video INPUT PRESET OUTDIR SECONDS...
//   mirvok-render-video --list
//
// Each frame is written as OUTDIR/frame-<seconds>.png.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "Model/VideoPresetsLight.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageDestination.h"
#include "render/photo/RenderContext.h"
#include "render/video/VideoEditState.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mirvok-render-video INPUT PRESET OUTDIR SECONDS...\n"
               "       mirvok-render-video --list\n"
               "PRESET is a built-in video preset name (see --list) or a look code such as "
               "FLM01.\n");
  return 2;
}

// Built-in presets are searched first, so a preset wins over a look of the same name, and the
// first match in section order is returned whole. A bare look code becomes a preset with just its
// name and selectedFilter set; the other values stay at the defaults of a new LightweightPreset.
// No match gives nullopt, which main reports.
std::optional<mirvok::LightweightPreset> presetNamed(const std::string& name) {
  for (const auto& section : mirvok::VideoPresetsLight::builtInSections())
    for (const auto& preset : section.items)
      if (preset.name == name) return preset;
  if (name == "NO FILTER" || mirvok::videoFilter(name)) {
    mirvok::LightweightPreset look;
    look.name = name;
    look.params.selectedFilter = name;
    return look;
  }
  return std::nullopt;
}

// The whole argument has to be a number: "1.5" gives 1.5, while "" and "1.5s" give nullopt,
// because strtod must have consumed something and stopped at the terminator. Writing the range
// test as !(v >= 0) rejects NaN along with negative values, and isfinite rejects "inf" and numbers
// too large for a double.
std::optional<double> seconds(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= 0) || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  using namespace mirvok;
  if (argc == 2 && std::string(argv[1]) == "--list") {
    for (const auto& section : VideoPresetsLight::builtInSections()) {
      std::printf("%s\n", section.section.c_str());
      for (const auto& preset : section.items)
        std::printf("  %s (%s)\n", preset.name.c_str(), preset.params.selectedFilter.c_str());
    }
    return 0;
  }
  // The program name, INPUT, PRESET, OUTDIR and at least one time make five.
  if (argc < 5) return usage();
  try {
    const auto preset = presetNamed(argv[2]);
    if (!preset) {
      std::fprintf(stderr, "mirvok-render-video: no built-in video preset or look named \"%s\"\n",
                   argv[2]);
      return 1;
    }
    const std::filesystem::path out = argv[3];
    // The folder has to exist already, as it is not created here; testing it now ends a mistaken
    // call before the video is opened.
    if (!std::filesystem::is_directory(out)) {
      std::fprintf(stderr, "mirvok-render-video: %s is not a folder\n", argv[3]);
      return 1;
    }
    const auto asset = av::Asset::make(fnd::URL::fileURL(argv[1]));
    if (asset->tracksWithMediaType(av::MediaType::video).empty()) {
      std::fprintf(stderr, "mirvok-render-video: no video track in %s\n", argv[1]);
      return 1;
    }
    VideoEditState state;
    state.apply(*preset);
    auto holder = FilterHolder::make();
    // This same holder is handed to the composition below, so the look, its intensity and the
    // effects are all set on it before the first frame is asked for.
    holder->update([&](FrameSettings& s) {
      s.current = videoFilter(state.selectedFilterId());
      s.intensity = state.filterIntensity();
    });
    VideoEffectChain::configure(*holder, state.effectValues(), state.frameRateStep(),
                                VideoEffectChain::makeEffects());
    auto generator = av::AssetImageGenerator::make(asset);
    generator->setVideoComposition(
        makeVideoComposition(asset, holder, RenderContext::videoContext()));
    // Zero tolerance on both sides asks for the frame at the given time itself, not a neighbour
    // that is quicker to decode.
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    generator->setRequestedTimeToleranceAfter(av::Time::zero());
    int failures = 0;
    // A bad time or a frame that fails is counted and skipped, so the remaining times are still
    // tried; one failure is enough to make the exit status 1. An exception, in contrast, ends the
    // run at once.
    for (int i = 4; i < argc; ++i) {
      const auto t = seconds(argv[i]);
      if (!t) {
        std::fprintf(stderr, "mirvok-render-video: \"%s\" is not a time in seconds\n", argv[i]);
        ++failures;
        continue;
      }
      char name[64];
      // The name is made from the parsed value, not from the argument's text: "1.5" and "1.50"
      // both give frame-1.500.png.
      std::snprintf(name, sizeof name, "frame-%.3f.png", *t);
      const std::string path = (out / name).string();
      // A timescale of 600 puts the frames of common rates on whole ticks: 25 ticks a frame at 24
      // fps, 24 at 25 fps and 20 at 30 fps. A time of 1.5 s becomes 900/600.
      const auto image = generator->copyCGImage(av::Time::withSeconds(*t, 600));
      auto destination = cg::ImageDestination::createWithURL(path, "public.png", 1);
      if (!image || !destination) {
        std::fprintf(stderr, "mirvok-render-video: cannot render or write %s\n", path.c_str());
        ++failures;
        continue;
      }
      destination->addImage(image, {});
      if (!destination->finalize()) {
        std::fprintf(stderr, "mirvok-render-video: %s\n", destination->errorMessage().c_str());
        ++failures;
        continue;
      }
      std::printf("%s: %zux%zu with %s\n", name, image->width(), image->height(),
                  preset->params.selectedFilter.c_str());
    }
    return failures ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirvok-render-video: %s\n", e.what());
    return 1;
  }
}
