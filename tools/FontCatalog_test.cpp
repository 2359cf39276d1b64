/*
 * Tests the generated font rules as text, and then lets fontconfig itself apply the bundle's rules
 * to the bundle's files.
 */
#include "tools/FontCatalog.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Bundle.h"

namespace {

TEST(FontCatalog, ConfigNamesEveryFileAfterItsBundleName) {
  std::string conf = tools::fontConfig(
      {{"HelveticaNeue-Bold", "/x/texgyreheros-bold.otf"}, {"Tippa", "/y/Courier Prime & Co.otf"}});
  // The source here has another name, and only its extension shows up in the rule.
  EXPECT_NE(conf.find("<string>/fonts/HelveticaNeue-Bold.otf</string>"), std::string::npos);
  EXPECT_NE(conf.find("<string>/fonts/Tippa.otf</string>"), std::string::npos);
  EXPECT_NE(conf.find("<edit name=\"postscriptname\" mode=\"assign\"><string>Tippa</string>"),
            std::string::npos);
  // The file name keeps the plain ampersand, while the XML has to carry it escaped.
  EXPECT_EQ(tools::BundleFont({"A&B", "/z/f.ttf"}).fileName(), "A&B.ttf");
  EXPECT_NE(tools::fontConfig({{"A&B", "/z/f.ttf"}}).find("A&amp;B.ttf"), std::string::npos);
}

// Registering the bundle's fonts folder with its fonts.conf makes every bundle font
// findable by its PostScript name, stand-ins included.
TEST(FontCatalog, BundleFontsResolveByPostScriptName) {
  // No node_modules path is needed, as only names and extensions are used below.
  auto fonts = tools::loadFontList(MIRVOK_SOURCE_DIR "/resources/fonts/fonts.json", "");
  auto dir = fnd::Bundle::main().bundlePath() / "fonts";
  auto conf = fnd::Bundle::main().path("fonts", "conf", "fonts");
  ASSERT_TRUE(conf.has_value());
  // A new, empty configuration keeps the fonts installed on the system out of the result.
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcConfigCreate(), FcConfigDestroy);
  ASSERT_TRUE(
      FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(conf->c_str()), FcTrue));
  // The rules have to be loaded first, since they are applied while the folder is scanned.
  ASSERT_TRUE(FcConfigAppFontAddDir(config.get(), reinterpret_cast<const FcChar8*>(dir.c_str())));
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                    FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME,
                       reinterpret_cast<const FcChar8*>(f.name.c_str()));
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> props(
        FcObjectSetBuild(FC_FILE, nullptr), FcObjectSetDestroy);
    // FcFontList returns only fonts that match the pattern, with no nearest substitute, so a wrong
    // name gives an empty set.
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> found(
        FcFontList(config.get(), pattern.get(), props.get()), FcFontSetDestroy);
    ASSERT_TRUE(found && found->nfont == 1);
    FcChar8* file = nullptr;
    // The string belongs to the pattern in found and is valid only while found lives.
    ASSERT_EQ(FcPatternGetString(found->fonts[0], FC_FILE, 0, &file), FcResultMatch);
    EXPECT_EQ(std::filesystem::path(reinterpret_cast<const char*>(file)).filename().string(),
              f.fileName());
  }
}

}  // namespace
