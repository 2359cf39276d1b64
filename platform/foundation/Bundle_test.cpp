/*
 * Checks resource lookup against a small folder of one-byte files that is built afresh for each
 * fixture test and removed after it. A table of names covers what must be found and what must be
 * refused, and shorter tests cover the URL form and a root that does not exist. The shared bundle
 * is tested without the fixture, since its root comes from the process's environment or the build.
 */
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class BundleTest : public testing::Test {
 protected:
  void SetUp() override {
    // Tests of one binary run in parallel under CTest: one folder each.
    root_ =
        fs::path(testing::TempDir()) /
        (std::string("bundle-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left under the same name.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Frames");
    // A folder with a file's name: looking up "folder" with "png" must fail because it is no
    // regular file.
    fs::create_directories(root_ / "folder.png");
    touch(root_ / "LUT-BW01.png");
    touch(root_ / "default.metallib");
    touch(root_ / "README");
    touch(root_ / "Frames" / "mirvok-8mm-noise.m4v");
    touch(root_ / "texture-digital-moiré.png");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary stream closes at the end of the statement, so the file is complete before a test
  // looks for it.
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path root_;
};

// The rows "PNG" and "lut-bw01" differ from a real file only in case, so they need a
// case-sensitive file system.
TEST_F(BundleTest, FindsResourcesByNameExtensionAndFolder) {
  fnd::Bundle bundle(root_);
  struct Case {
    const char* name;
    const char* ext;
    const char* dir;
    const char* expected;  // relative to the root; nullptr when absent
  } cases[] = {
      {"LUT-BW01", "png", "", "LUT-BW01.png"},
      {"default", "metallib", "", "default.metallib"},
      {"default.metallib", "", "", "default.metallib"},
      {"README", "", "", "README"},
      {"mirvok-8mm-noise", "m4v", "Frames", "Frames/mirvok-8mm-noise.m4v"},
      {"texture-digital-moiré", "png", "", "texture-digital-moiré.png"},
      {"mirvok-8mm-noise", "m4v", "", nullptr},
      {"mirvok-8mm-noise", "mp4", "Frames", nullptr},
      {"LUT-BW01", "PNG", "", nullptr},
      {"lut-bw01", "png", "", nullptr},
      {"LUT-BW09", "png", "", nullptr},
      {"folder", "png", "", nullptr},
      {"", "png", "", nullptr},
      {"", "", "", nullptr},
      {"../Frames/LUT-BW01", "png", "", nullptr},
      {"Frames/mirvok-8mm-noise", "m4v", "", nullptr},
      {"..", "", "", nullptr},
      {"LUT-BW01", "png", "..", nullptr},
      {"LUT-BW01", "png", "/", nullptr},
      {"LUT-BW01", "p/ng", "", nullptr},
      {"mirvok-8mm-noise", "m4v", "Frames/", nullptr},
      {"mirvok-8mm-noise", "m4v", "./Frames", nullptr},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, as the rows share the same checks.
    SCOPED_TRACE(std::string(c.name) + " . " + c.ext + " in " + c.dir);
    auto p = bundle.path(c.name, c.ext, c.dir);
    if (c.expected == nullptr) {
      EXPECT_FALSE(p.has_value());
    } else {
      // Ends the test here on failure, since the lines below dereference the optional.
      ASSERT_TRUE(p.has_value());
      EXPECT_TRUE(p->is_absolute());
      // Compares the files themselves, so another spelling of the temporary folder's path, through
      // a symlink for instance, still matches.
      EXPECT_TRUE(fs::equivalent(*p, root_ / c.expected));
    }
  }
}

TEST_F(BundleTest, UrlIsAFileUrl) {
  fnd::Bundle bundle(root_);
  auto url = bundle.url("texture-digital-moiré", "png");
  ASSERT_TRUE(url.has_value());
  EXPECT_TRUE(url->isFileURL());
  // The "é" is two bytes in UTF-8, C3 A9, and each is percent-encoded; lastPathComponent() below
  // gives the decoded name back.
  EXPECT_NE(url->absoluteString().find("texture-digital-moir%C3%A9.png"), std::string::npos);
  EXPECT_EQ(url->lastPathComponent(), "texture-digital-moiré.png");
  EXPECT_FALSE(bundle.url("missing", "png").has_value());
}

// Constructing a bundle does not check its root, so a missing folder shows up only as failed
// lookups.
TEST_F(BundleTest, MissingRootFindsNothing) {
  fnd::Bundle bundle(root_ / "nowhere");
  EXPECT_FALSE(bundle.path("LUT-BW01", "png").has_value());
}

TEST(BundleMain, ReadsTheEnvironmentOrTheBuiltInDefault) {
  const char* env = std::getenv("MIRVOK_BUNDLE");
  const fs::path& root = fnd::Bundle::main().bundlePath();
  if (env != nullptr && *env != '\0') {
    EXPECT_EQ(root, fs::path(env));
  } else {
    EXPECT_FALSE(root.empty());
  }
  // Both calls must return the same object, not equal copies.
  EXPECT_EQ(&fnd::Bundle::main(), &fnd::Bundle::main());
}

}  // namespace
