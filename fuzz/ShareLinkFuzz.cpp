#include <map>
#include <string>
#include <vector>

#include "Model/PresetParams.h"
#include "Model/ShareLinkCodec.h"
#include "fuzz/FuzzTargets.h"

namespace mirvok::fuzz {
namespace {

// What a receiver reads from a link's query: the first value of each name, items without a
// value skipped.
std::map<std::string, std::string> parametersOf(const std::string& query) {
  return linkQueryParameters(query);
}

// The text layers of a received "tl" written again read back as the same layers.
void checkTextLayers(const std::map<std::string, std::string>& received) {
  const auto it = received.find("tl");
  if (it == received.end()) return;
  auto layers = decodeLinkTextLayers(it->second);
  if (!layers || layers->empty()) return;
  sortTextLayersByZIndex(*layers);  // the order the writer lists them in
  const auto blob = encodeLinkTextLayers(*layers);
  if (!blob) return;  // text that JSON cannot hold is left out
  const auto again = decodeLinkTextLayers(*blob);
  if (!again || again->size() != layers->size()) fail("the text layers written again differ");
  for (size_t i = 0; i < layers->size(); ++i)
    if (linkDictionary((*again)[i]) != linkDictionary((*layers)[i]))
      fail("a text layer written again differs");
}

std::string nameOf(const std::map<std::string, std::string>& parameters) {
  const auto it = parameters.find("prn");
  return it == parameters.end() ? std::string() : it->second;
}

}  // namespace

int shareLink(const uint8_t* data, size_t size) {
  const std::string query(reinterpret_cast<const char*>(data), size);
  const auto received = parametersOf(query);
  checkTextLayers(received);
  // The link the received edit is shared on again reads back as an edit of the same link.
  const std::string link = PresetParams::fromLinkParameters(received).linkQuery(nameOf(received));
  const auto again = parametersOf(link);
  const PresetParams edit = PresetParams::fromLinkParameters(again);
  if (edit.linkQuery(nameOf(again)) != link) fail("the link written again differs");
  if (!nameOf(again).empty() && nameOf(again) != nameOf(received))
    fail("the preset name read back differs");
  return 0;
}

}  // namespace mirvok::fuzz
