// Each generator gives the same bytes on every run: baking again here matches the file the
// build baked, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include <unistd.h>

#include "platform/foundation/Bundle.h"
#include "tools/Icons.h"
#include "tools/LookRecipe.h"
#include "tools/LookTable.h"
#include "tools/Painter.h"
#include "tools/Pictures.h"
#include "tools/PngFile.h"
#include "tools/Textures.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that no byte is translated before comparing.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json recipes(const char* file) {
  std::ifstream in(std::string(MIRVOK_SOURCE_DIR "/resources/") + file);
  return nlohmann::json::parse(in);
}

// Encodes the picture to a temporary PNG and compares that file with the bundle's copy, so a
// change in the encoder shows up as well as one in the pixels.
void expectSameAsBundle(const tools::Raster& r, const std::string& name,
                        const std::string& folder = "") {
  SCOPED_TRACE(name);
  // Named by process, as other test runs may share the temporary folder.
  fs::path tmp = fs::path(testing::TempDir()) /
                 ("determinism-" + std::to_string(getpid()) + "-" + name + ".png");
  tools::writePng(tmp, r);
  auto baked = fnd::Bundle::main().path(name, "png", folder);
  // A missing file ends only this helper; the calling loop goes on with its next resource.
  ASSERT_TRUE(baked.has_value());
  // EXPECT_TRUE on the comparison keeps a mismatch from printing the bytes of both files.
  EXPECT_TRUE(bytesOf(tmp) == bytesOf(*baked));
  fs::remove(tmp);
}

TEST(Determinism, LookTables) {
  auto looks = tools::loadLookRecipes(MIRVOK_SOURCE_DIR "/resources/looks/looks.json");
  // First, middle and last stand for the whole list, which must not be empty, as size() - 1 would
  // wrap around.
  for (size_t i : {size_t(0), looks.size() / 2, looks.size() - 1}) {
    expectSameAsBundle(tools::bakeLookTable(looks[i]), looks[i].name);
  }
}

TEST(Determinism, OneTextureOfEachKindAndStyle) {
  std::set<std::string> seen;
  const nlohmann::json textures = recipes("textures/textures.json");
  for (const auto& t : textures.at("textures")) {
    std::string key = t.at("kind").get<std::string>() + "/" + t.value("style", "") +
                      (t.value("invert", false) ? "/inverted" : "");
    // Only the first texture of each kind, style and inversion is baked; later ones with the same
    // key are skipped.
    if (!seen.insert(key).second) continue;
    expectSameAsBundle(tools::makeTexture(t), t.at("name"), t.value("folder", ""));
  }
  // Guards against a recipe list that shrinks until the loop checks little.
  EXPECT_GE(seen.size(), 20u);
}

TEST(Determinism, IconsAndPictures) {
  auto icons = recipes("icons/icons.json").at("icons");
  // A sample: icons 0, 9, 18 and so on, and below pictures 0, 7, 14.
  for (size_t i = 0; i < icons.size(); i += 9)
    expectSameAsBundle(tools::makeIcon(icons[i]), icons[i].at("name"));
  auto pictures = recipes("pictures/pictures.json").at("pictures");
  for (size_t i = 0; i < pictures.size(); i += 7) {
    expectSameAsBundle(tools::makePicture(pictures[i], MIRVOK_SOURCE_DIR "/resources/photos",
                                          fnd::Bundle::main().bundlePath()),
                       pictures[i].at("name"));
  }
}

// Text drawing fills fontconfig's caches; free them before the leak check at exit.
class FontCacheRelease : public testing::Environment {
 public:
  void TearDown() override { tools::Painter::releaseFontCaches(); }
};
// Initialising this constant registers the environment before main runs the tests; the framework
// takes ownership and deletes it.
const auto* const kFontCacheRelease = testing::AddGlobalTestEnvironment(new FontCacheRelease);

}  // namespace
