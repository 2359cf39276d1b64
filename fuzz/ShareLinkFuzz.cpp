#include <map>
#include <string>
#include <vector>

#include "Model/PresetParams.h"
#include "fuzz/FuzzTargets.h"
#include "platform/foundation/URLComponents.h"

namespace mirvok::fuzz {
namespace {

// What a receiver reads from a link's query: the first value of each name, items without a
// value skipped.
std::map<std::string, std::string> parametersOf(const std::string& query) {
  std::map<std::string, std::string> out;
  const auto components = fnd::URLComponents::fromString("https://placeholder.invalid/?" + query);
  if (!components) return out;
  for (const auto& item : components->queryItems().value_or(std::vector<fnd::URLQueryItem>{}))
    if (item.value) out.emplace(item.name, *item.value);
  return out;
}

std::string nameOf(const std::map<std::string, std::string>& parameters) {
  const auto it = parameters.find("prn");
  return it == parameters.end() ? std::string() : it->second;
}

}  // namespace

int shareLink(const uint8_t* data, size_t size) {
  const std::string query(reinterpret_cast<const char*>(data), size);
  const auto received = parametersOf(query);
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
