/*
 * Turns JSON text into values and back, so that failures of the JSON library reach callers as
 * JSONError. The file functions sit on top of the text functions: they leave reading and writing
 * to the file helpers and add the path to parse errors.
 */
#include "platform/foundation/JSON.h"

#include <cmath>

#include "platform/foundation/FileManager.h"

namespace fnd {
namespace {

// Goes down through nested arrays and objects, so a NaN at any depth is found before dump runs.
void checkFinite(const Json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>()))
    throw JSONError("serialize JSON: number is not finite");
  if (value.is_structured())
    for (const auto& item : value) checkFinite(item);
}

}  // namespace

Json parseJSON(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    throw JSONError(std::string("parse JSON: ") + e.what());
  }
}

Json parseJSON(const Data& bytes) {
  return parseJSON(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string serializeJSON(const Json& value, bool pretty) {
  checkFinite(value);
  try {
    return value.dump(pretty ? 2 : -1);
  } catch (const Json::exception& e) {
    throw JSONError(std::string("serialize JSON: ") + e.what());
  }
}

Json readJSONFile(const std::filesystem::path& path) {
  const std::string text = readString(path);
  try {
    // FileError from readString passes through unchanged, because only parse errors need the path
    // added.
    return parseJSON(text);
  } catch (const JSONError& e) {
    throw JSONError(std::string(e.what()) + " in \"" + path.string() + "\"");
  }
}

void writeJSONFile(const std::filesystem::path& path, const Json& value, bool pretty) {
  // The text is complete before the write starts, so a value that cannot be serialised leaves an
  // existing file untouched.
  writeAtomically(path, serializeJSON(value, pretty));
}

}  // namespace fnd
