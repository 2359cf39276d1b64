#include <algorithm>
#include <map>
#include <string>

#include "Model/ShareLinkCodec.h"
#include "export/LinkParameters.h"
#include "export/PhotoLinkQuery.h"
#include "fuzz/FuzzTargets.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"

namespace mirvok::fuzz {
namespace {

// The picture an incoming edit is previewed on: small, so every input renders quickly.
constexpr cg::Size kPicture{8, 6};

std::shared_ptr<KivEditor> editorFor(const std::map<std::string, std::string>& parameters) {
  auto editor = KivEditor::make(solidImage(ui::Color(0.8, 0.5, 0.3, 1), kPicture, 1), kPicture);
  applyLinkParameters(*editor, parameters);
  return editor;
}

// The preset name the incoming-edit screen shows: "+" reads as a space.
std::string presetNameOf(const std::map<std::string, std::string>& parameters) {
  const auto it = parameters.find("prn");
  std::string name = it == parameters.end() ? std::string() : it->second;
  std::replace(name.begin(), name.end(), '+', ' ');
  return name;
}

std::string shareAgain(const KivEditor& editor, const std::string& name) {
  return photoLinkQuery(editor.appliedEdits(), editor, name);
}

}  // namespace

int incomingEdit(const uint8_t* data, size_t size) {
  const auto received = linkQueryParameters(std::string(reinterpret_cast<const char*>(data), size));
  const auto editor = editorFor(received);
  const auto picture = editor->renderFullResolutionImage(true);
  if (!picture) fail("an incoming edit renders no picture");
  if (picture->size() != kPicture) fail("an incoming edit renders a picture of another size");
  // Shared again, the edit is a link that reads back as the same edit, and so the same link.
  // The first link may still differ from the one it came from: a value that does not parse
  // sets a fallback that can lie outside the tool's range (contrast 0), which a link passes over.
  const std::string first = shareAgain(*editor, presetNameOf(received));
  const auto firstParameters = linkQueryParameters(first);
  const std::string link = shareAgain(*editorFor(firstParameters), presetNameOf(firstParameters));
  const auto again = linkQueryParameters(link);
  if (shareAgain(*editorFor(again), presetNameOf(again)) != link)
    fail("the edit shared again differs");
  return 0;
}

}  // namespace mirvok::fuzz
