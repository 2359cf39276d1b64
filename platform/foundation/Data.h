#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// A byte buffer.
using Data = std::vector<std::uint8_t>;

inline Data dataFromString(std::string_view text) { return Data(text.begin(), text.end()); }
inline std::string stringFromData(const Data& data) {
  return std::string(data.begin(), data.end());
}

// Standard Base64 with padding, no line breaks.
std::string base64Encode(const Data& data);
// Decodes standard padded Base64; anything else (bad characters, bad length, bad padding, bits
// left over) gives nullopt.
std::optional<Data> base64Decode(std::string_view text);

}  // namespace fnd
