// mirvok-render-edit: renders a photo with a built-in preset (or a bare look code) at full
// resolution into a PNG (a JPEG for an OUTPUT ending in .jpg or .jpeg), through the same
// editor and pipeline as the app, so a person can look at the result.
//
//   mirvok-render-edit [--smallest] INPUT PRESET OUTPUT.png|OUTPUT.jpg
//   mirvok-render-edit --list
//
// --smallest writes the smallest PNG, in many times the time.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "Model/PictureBitmaps.h"
#include "Model/PresetParams.h"
#include "Model/PresetsLight.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LFilter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mirvok-render-edit [--smallest] INPUT PRESET OUTPUT.png|OUTPUT.jpg\n"
               "       mirvok-render-edit --list\n"
               "PRESET is a built-in preset name (see --list) or a look code such as FLM01.\n");
  return 2;
}

std::optional<mirvok::PresetParams> presetNamed(const std::string& name) {
  for (const auto& section : mirvok::PresetsLight::builtInSections())
    for (const auto& preset : section.items)
      if (preset.name == name) return preset.params;
  if (name == "NO FILTER" || mirvok::lookupTablePictureName(name)) {
    mirvok::PresetParams look;
    look.selectedFilter = name;
    return look;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  if (argc == 2 && std::string(argv[1]) == "--list") {
    for (const auto& section : mirvok::PresetsLight::builtInSections()) {
      std::printf("%s\n", section.section.c_str());
      for (const auto& preset : section.items)
        std::printf("  %s (%s)\n", preset.name.c_str(), preset.params.selectedFilter.c_str());
    }
    return 0;
  }
  const bool smallest = argc == 5 && std::string(argv[1]) == "--smallest";
  if (smallest) ++argv, --argc;
  if (argc != 4) return usage();
  try {
    std::shared_ptr<const ui::Image> picture;
    {  // the decoded bitmap goes once the picture holds its pixels
      auto source = cg::ImageSource::createWithURL(argv[1]);
      auto bitmap = source ? source->createImage(0) : nullptr;
      picture = bitmap ? mirvok::makePicture(*bitmap) : nullptr;
    }
    if (!picture) {
      std::fprintf(stderr, "mirvok-render-edit: cannot read the picture %s\n", argv[1]);
      return 1;
    }
    auto preset = presetNamed(argv[2]);
    if (!preset) {
      std::fprintf(stderr, "mirvok-render-edit: no built-in preset or look named \"%s\"\n",
                   argv[2]);
      return 1;
    }
    auto editor = mirvok::KivEditor::make(picture, picture->size());
    editor->apply(*preset);
    const std::string path = argv[3];
    const bool jpeg = path.size() > 4 && (path.ends_with(".jpg") || path.ends_with(".jpeg"));
    if (jpeg) {  // encoded strip by strip as the render makes them
      std::string error;
      const auto written = editor->writeFullResolutionJPEG(path, {}, error);
      if (!written) {
        std::fprintf(stderr, "mirvok-render-edit: cannot render or write %s: %s\n", argv[3],
                     error.c_str());
        return 1;
      }
      std::printf("%s: %lldx%lld with %s\n", argv[3], (long long)written->width,
                  (long long)written->height, preset->selectedFilter.c_str());
      return 0;
    }
    auto result = editor->renderFullResolutionImage(true);
    editor.reset(), picture.reset();  // only the edited picture is held while it is written
    auto out = result ? mirvok::cgImage(*result) : nullptr;
    auto destination = cg::ImageDestination::createWithURL(path, "public.png", 1);
    if (!out || !destination) {
      std::fprintf(stderr, "mirvok-render-edit: cannot render or write %s\n", argv[3]);
      return 1;
    }
    destination->addImage(out, {{cg::kImageDestinationSmallestFile, smallest}});
    if (!destination->finalize()) {
      std::fprintf(stderr, "mirvok-render-edit: %s\n", destination->errorMessage().c_str());
      return 1;
    }
    std::printf("%s: %lldx%lld with %s\n", argv[3], (long long)result->pixelWidth(),
                (long long)result->pixelHeight(), preset->selectedFilter.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirvok-render-edit: %s\n", e.what());
    return 1;
  }
}
