#pragma once

// The parts of a share link that are not the video query: the text-layer blob carried under
// "tl", the items of a stored query and the six-character short code.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/TextLayerModel.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URLComponents.h"

namespace mirvok {

// The most text a layer read from a link keeps, in bytes, and the longest blob that is read.
inline constexpr size_t kMaxLinkTextLength = 1000;
inline constexpr size_t kMaxLinkTextLayersBlob = 256 * 1024;
// The custom size factor a layer read from a link is held to.
inline constexpr double kMinLinkTextScale = 0.1;
inline constexpr double kMaxLinkTextScale = 10.0;

// The twelve members of one layer: "t", "s", "c", "r", "sc", "x", "y", "z", "a", "pp", "sp",
// "cp" (no id, no date).
fnd::Json linkDictionary(const TextLayerModel& layer);
// A layer from one decoded object; a missing member or one of another type takes the layer's
// default. Integral members accept only integral numbers. A fresh id and the current time.
TextLayerModel textLayerFromLinkDictionary(const fnd::Json& object);

// Base64 of the JSON array of the layers by ascending zIndex (stable), keys sorted, "/" written
// "\/"; nothing for no layers or a text that JSON cannot hold.
std::optional<std::string> encodeLinkTextLayers(const std::vector<TextLayerModel>& layers);
// The layers of a blob; spaces count as "+". Nothing for text that is not Base64, JSON that is
// not an array of objects, or a blob over kMaxLinkTextLayersBlob. At most kMaxTextLayers layers
// are kept, each text cut to kMaxLinkTextLength bytes and the size factor held in range.
std::optional<std::vector<TextLayerModel>> decodeLinkTextLayers(std::string_view text);

// The items of a query as a placeholder URL's query parses them (names and values decoded);
// none when the text does not parse.
std::vector<fnd::URLQueryItem> linkQueryItems(std::string_view query);
// Every item that has a value; the first of a name wins.
std::map<std::string, std::string> linkQueryParameters(std::string_view query);

// The query of a link: the text after its first "?" (the whole text when there is none).
std::string linkQueryOf(std::string_view link);

// The items sorted by name (stable), each "name=value", joined by "&".
std::string shortLinkCanonicalText(std::string_view query);
// Up to the first eight bytes as a big-endian number, written as `length` base-62 digits of
// kShortLinkAlphabet, least significant first.
std::string base62Code(const std::vector<uint8_t>& digest, size_t length);
// The six-character code of a query: SHA-256 of its canonical text. A `salt` above 0 derives
// another code for the same query, for a code that another query holds.
std::string shortLinkCode(std::string_view query, unsigned salt = 0);

// The values a link may set under a key of the edit record's link codec (short or long form);
// nothing for a key that codec does not carry.
struct LinkValueRange {
  float min = 0, max = 0;
};
std::optional<LinkValueRange> linkValueRange(std::string_view key);

inline constexpr std::string_view kShortLinkAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace mirvok
