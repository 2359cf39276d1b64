/*
 * Checks the JSON helpers on literal texts, then through files in a temporary container. Bad input
 * must surface as JSONError, and an unreadable file as FileError.
 */
#include "platform/foundation/JSON.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"

namespace fnd {
namespace {

TEST(JSON, ParsesAndSerialisesWithSortedKeys) {
  // The input has b before a and z before y; the expected text has both pairs the other way round.
  const Json value = parseJSON(R"( {"b": [1, 2.5, "x"], "a": {"z": null, "y": true}} )");
  EXPECT_EQ(serializeJSON(value), R"({"a":{"y":true,"z":null},"b":[1,2.5,"x"]})");
  EXPECT_EQ(serializeJSON(parseJSON("{\"k\":1}"), true), "{\n  \"k\": 1\n}");
  EXPECT_EQ(parseJSON(dataFromString("\"\xc3\xa4\"")).get<std::string>(), "ä");
}

TEST(JSON, BadInputGivesJSONError) {
  // The two byte cases are invalid UTF-8: 0xff never occurs in it, and 0xc3 needs a second byte
  // before the closing quote.
  const std::string bad[] = {"",    "{",        "{\"a\":}", "[1,]",      "nul",   "{} {}",
                             "'a'", "\"\xff\"", "\"\xc3\"", "{\"a\" 1}", "[1 2]", "NaN"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseJSON(text), JSONError);
  }
  try {
    // The loop above has already shown that this text throws, so here just the message is checked.
    parseJSON("{\"a\":}");
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("parse JSON"), std::string::npos);
  }
}

TEST(JSON, UnrepresentableValuesRefuseToSerialise) {
  EXPECT_THROW(serializeJSON(Json("\xff")), JSONError);
  // The NaN sits in an array inside an object, so this needs the recursive check.
  EXPECT_THROW(serializeJSON(Json{{"a", {1.0, std::nan("")}}}), JSONError);
  EXPECT_THROW(serializeJSON(Json(INFINITY)), JSONError);
}

TEST(JSON, FilesRoundTripAndNameThePathOnError) {
  TemporaryContainer container;
  const auto path = container.root() / "v.json";
  writeJSONFile(path, Json{{"n", 3}});
  EXPECT_EQ(readJSONFile(path), (Json{{"n", 3}}));
  // Written as raw text, since writeJSONFile can produce nothing but valid JSON.
  writeAtomically(path, std::string_view("{oops"));
  try {
    readJSONFile(path);
    FAIL();
  } catch (const JSONError& e) {
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
  }
  EXPECT_THROW(readJSONFile(container.root() / "none.json"), FileError);
}

}  // namespace
}  // namespace fnd
