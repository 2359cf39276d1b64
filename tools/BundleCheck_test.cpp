/*
 * Checks the built bundle against the real name list, then runs the same lookup on a small folder
 * with known gaps.
 */
#include "tools/BundleCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Error.h"

namespace {

namespace fs = std::filesystem;

// The built bundle holds every resource the program asks for by name.
TEST(BundleContents, EveryNamedResourceIsThere) {
  auto missing =
      tools::missingResources(fnd::Bundle::main(), MIRVOK_SOURCE_DIR "/resources/bundle-names.txt");
  for (const auto& m : missing) ADD_FAILURE() << "not in the bundle: " << m;
}

TEST(BundleCheck, ReportsWhatIsMissing) {
  fs::path root = fs::path(testing::TempDir()) / "bundle-check";
  // Leftovers of an earlier run that stopped midway could hide a gap.
  fs::remove_all(root);
  fs::create_directories(root / "Frames");
  fs::create_directories(root / "fonts");
  // Each temporary stream closes at the end of its statement, so the contents are written before
  // the lookup reads them.
  std::ofstream(root / "icon-check.png") << "x";
  std::ofstream(root / "Frames" / "clip.m4v") << "x";
  std::ofstream(root / "fonts" / "Tippa.otf") << "x";
  std::ofstream(root / "colors.json")
      << R"({"ColorText": {"light": "#000000FF", "dark": "#FFFFFFFF"}})";
  fs::path list = root / "names.txt";
  std::ofstream(list)
      << "# comment\n\nimage icon-check\nimage icon-cross\nfile clip.m4v Frames\n"
         "file clip.m4v\ncolor ColorText\ncolor ColorNEON\nfont Tippa\nfont Quentin\n";
  auto missing = tools::missingResources(fnd::Bundle(root), list.string());
  // The order is that of the list; clip.m4v is found in Frames but missing without the folder,
  // which the report leaves out.
  EXPECT_EQ(missing, (std::vector<std::string>{"image icon-cross", "file clip.m4v",
                                               "color ColorNEON", "font Quentin"}));
  // Reopening truncates the list, leaving this line alone.
  std::ofstream(list) << "sound beep\n";
  EXPECT_THROW(tools::missingResources(fnd::Bundle(root), list.string()), fnd::Error);
  fs::remove_all(root);
}

}  // namespace
