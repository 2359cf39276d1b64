#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

namespace fnd {

// A JSON value. Objects keep their keys sorted, so serialised text is stable.
using Json = nlohmann::json;

// Text that is not JSON, JSON that is not valid UTF-8, or a value that JSON cannot hold.
class JSONError : public Error {
 public:
  using Error::Error;
};

// Parses one JSON text (surrounding white space allowed); JSONError names what is wrong.
Json parseJSON(std::string_view text);
Json parseJSON(const Data& bytes);

// Compact text, or indented by two spaces when `pretty`. Throws JSONError on strings that are not
// UTF-8 and on NaN or infinite numbers (which would otherwise silently become null).
std::string serializeJSON(const Json& value, bool pretty = false);

// Reads a JSON file (FileError when unreadable, JSONError when not JSON), and writes one
// atomically.
Json readJSONFile(const std::filesystem::path& path);
void writeJSONFile(const std::filesystem::path& path, const Json& value, bool pretty = false);

}  // namespace fnd
