/*
 * Reads one text in three independent ways: as plain JSON, as the file behind a UserDefaults, and
 * as an encoded property dictionary. Refusal by one reader does not keep the text from the next.
 * The checks are round trips: what a reader accepts has to be writable, and has to come back
 * equal.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Model/PropertyDictionaryCoding.h"
#include "fuzz/FuzzTargets.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok::fuzz {
namespace {

namespace fs = std::filesystem;

// A folder of this process's own for the defaults file, removed at exit: in memory when the
// system has one, as every change is written and synced.
class ScratchDir {
 public:
  ScratchDir() {
    std::error_code ec;
    // With an error code, is_directory answers false instead of throwing, which leads to the
    // temporary folder.
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps fuzzers running side by side out of each other's files.
    path_ = base / ("mirvok-fuzz-json-" + std::to_string(::getpid()));
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error code form is used because an exception leaving a destructor would end the process.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& scratchDir() {
  // Made on first use and removed at normal exit; an abort from fail() skips the destructor and
  // leaves the folder in place.
  static const ScratchDir dir;
  return dir.path();
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void parseAndWriteBack(const std::string& text) {
  fnd::Json value;
  try {
    value = fnd::parseJSON(text);
  } catch (const fnd::JSONError&) {
    return;
  }
  std::string written;
  try {
    written = fnd::serializeJSON(value);
  } catch (const fnd::JSONError&) {
    fail("parsed JSON cannot be written back");
  }
  // This parse stands outside any try, so written text that the parser refuses ends the run as
  // well.
  if (fnd::parseJSON(written) != value) fail("written JSON reads back as another value");
  if (fnd::serializeJSON(fnd::parseJSON(written)) != written) fail("JSON text is not stable");
}

// A defaults file as found on disk; whatever is kept is written out the same way twice.
void readDefaultsFile(const std::string& text) {
  const fs::path file = scratchDir() / "domain.json";
  // Emptying the whole folder also clears anything an earlier input left beside the defaults file.
  fs::remove_all(scratchDir());
  fs::create_directories(scratchDir());
  {
    // The inner block closes the stream, which flushes the text before the defaults open the file.
    std::ofstream out(file, std::ios::binary);
    out << text;
  }
  fnd::UserDefaults defaults(file);
  // Each key is read as every type, so a stored value also meets getters of the wrong type.
  for (const char* key : {"a", "b", "key", "flag", "list", "data", "date", "dict"}) {
    (void)defaults.boolean(key);
    (void)defaults.integer(key);
    (void)defaults.doubleValue(key);
    (void)defaults.string(key);
    (void)defaults.stringArray(key);
    (void)defaults.dictionary(key);
    (void)defaults.data(key);
    (void)defaults.date(key);
  }
  // Setting a value forces a write, so the text compared below is the defaults' own output and not
  // the raw input.
  defaults.set("fuzz", 1);
  const std::string first = fileText(file);
  fnd::UserDefaults reread(file);
  if (reread.integer("fuzz") != 1) fail("a defaults value set is not read back");
  // The same value is set again to make the second instance write the file too.
  reread.set("fuzz", 1);
  if (fileText(file) != first) fail("defaults read back are written out differently");
}

void readPropertyDictionary(const std::string& text) {
  const auto dictionary = decodePropertyDictionary(fnd::dataFromString(text));
  if (!dictionary) return;
  fnd::Data encoded;
  try {
    encoded = encodePropertyDictionary(*dictionary);
  } catch (const fnd::JSONError&) {
    fail("a decoded property dictionary cannot be encoded");
  }
  // A second decode that yields no dictionary also counts as a difference.
  if (decodePropertyDictionary(encoded) != dictionary)
    fail("an encoded property dictionary reads back differently");
}

}  // namespace

int json(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  parseAndWriteBack(text);
  readDefaultsFile(text);
  readPropertyDictionary(text);
  return 0;
}

}  // namespace mirvok::fuzz
