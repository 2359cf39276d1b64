#pragma once

// The preset values a catalog edit carries, the effects they mark, and the rules that compare
// and order catalog edits.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Model/PresetParams.h"
#include "Model/TextLayerModel.h"
#include "catalog/CatalogRecords.h"

namespace mirvok {

struct EditEffect {
  std::string id;
  std::string label;
  std::vector<std::string> keys;

  // The effects a catalog edit of `media` can carry, in display order.
  static const std::vector<EditEffect>& list(EditMedia media);
  // The effect ids the explore filters offer.
  static const std::vector<std::string>& all(bool video);

  bool operator==(const EditEffect&) const = default;
  auto operator<=>(const EditEffect&) const = default;
};

// The query text as name to value, percent-decoded ("+" kept); the first item of a name wins,
// items without "=" are dropped.
std::map<std::string, std::string> editParamsDictionary(std::string_view editParams);

// The effects the edit uses.
std::set<EditEffect> toolIDs(const CatalogEdit& edit);

// Whether `preset` still equals `reference` (a catalog edit's): numbers within 0.001, or 0.1 %
// from a magnitude of 1 up; text layers by their style ids in order; other values by text.
bool presetParamsMatch(const PresetParams& preset, const PresetParams& reference);

// The edits in the curation sort `editSort` ("newest", "mostSaved"; anything else keeps the
// order). Stable.
std::vector<CatalogEdit> sortedEdits(std::vector<CatalogEdit> edits,
                                     const std::optional<std::string>& editSort);

// What follows the first `n` characters of `text`; empty when it has no more.
std::string_view substringFromOffset(std::string_view text, size_t n);

}  // namespace mirvok
