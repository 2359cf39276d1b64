/*
 * Lays out pictures on labelled grids for viewing by eye. One sheet repeats a row of photos per
 * look, reading the look names from a recipe file and each baked table from the bundle; the other
 * shows loose pictures in square cells. Both work out the sheet size first, then paint the ground
 * and place images and labels cell by cell.
 */
#include "tools/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/foundation/Error.h"
#include "tools/LookTable.h"
#include "tools/Painter.h"
#include "tools/PngFile.h"

namespace tools {
namespace {

constexpr int kPhotoHeight = 110;
constexpr int kLabel = 18;
constexpr int kGap = 6;
constexpr int kColumns = 4;

struct Look {
  std::string name, family;
};

// An empty family keeps all looks in file order; with a family given, looks that name none drop
// out.
std::vector<Look> looksOf(const std::string& path, const std::string& family) {
  std::ifstream in(path);
  if (!in) throw fnd::Error("contact sheet: cannot open " + path);
  auto j = nlohmann::json::parse(in);
  std::vector<Look> out;
  for (const auto& l : j.at("looks")) {
    Look look{l.at("name"), l.value("family", "")};
    if (family.empty() || look.family == family) out.push_back(look);
  }
  return out;
}

}  // namespace

Raster lookContactSheet(const std::string& recipesPath, const std::filesystem::path& bundle,
                        const std::vector<std::filesystem::path>& photos,
                        const std::string& family) {
  std::vector<Look> looks = looksOf(recipesPath, family);
  // Index 0 is the unfiltered cell, which is why tables are read from index 1 on.
  looks.insert(looks.begin(), Look{"Original", ""});
  std::vector<Raster> pics;
  int cellW = 0;
  for (const auto& p : photos) {
    pics.push_back(readPng(p));
    // Each photo takes its scaled width plus 2 pixels: 300 by 200 becomes 165 + 2. The drawing
    // loop steps x by the same rule.
    cellW += int(std::lround(pics.back().width * double(kPhotoHeight) / pics.back().height)) + 2;
  }
  int cellH = kLabel + kPhotoHeight;
  // Rounds up: 9 cells in 4 columns give (9 + 3) / 4 = 3 rows.
  int rows = int(looks.size() + kColumns - 1) / kColumns;
  int W = kColumns * (cellW + kGap) + kGap, H = rows * (cellH + kGap) + kGap;
  Painter sheet(W, H);
  sheet.setColor({0.13f, 0.13f, 0.13f, 1});
  sheet.paint();
  for (size_t i = 0; i < looks.size(); ++i) {
    double x0 = kGap + (i % kColumns) * (cellW + kGap), y0 = kGap + (i / kColumns) * (cellH + kGap);
    std::optional<Raster> table;
    if (i > 0) table = readPng(bundle / (looks[i].name + ".png"));
    double x = x0;
    for (const Raster& pic : pics) {
      double s = double(kPhotoHeight) / pic.height;
      sheet.image(table ? applyLookTable(pic, *table) : pic, x, y0 + kLabel, s);
      x += std::lround(pic.width * s) + 2;
    }
    sheet.setColor({0.92f, 0.92f, 0.92f, 1});
    std::string label = looks[i].name + (looks[i].family.empty() ? "" : "  ·  " + looks[i].family);
    sheet.text(label, x0 + cellW / 2.0, y0 + kLabel / 2.0, 12, false);
  }
  return sheet.raster();
}

Raster pictureSheet(const std::vector<std::filesystem::path>& pictures, int columns, int cell) {
  // columns must be above zero, as it divides here and below.
  int rows = int(pictures.size() + columns - 1) / columns;
  int W = columns * (cell + kGap) + kGap, H = rows * (cell + kLabel + kGap) + kGap;
  Painter sheet(W, H);
  sheet.setColor({0.45f, 0.45f, 0.47f, 1});
  sheet.paint();
  for (size_t i = 0; i < pictures.size(); ++i) {
    double x0 = kGap + (i % columns) * (cell + kGap),
           y0 = kGap + (i / columns) * (cell + kLabel + kGap);
    Raster pic = readPng(pictures[i]);
    // The smaller ratio fits both sides: 400 by 200 in a cell of 100 scales by 0.25 to 100 by 50,
    // centred with 25 above and below.
    double s = std::min(double(cell) / pic.width, double(cell) / pic.height);
    sheet.image(pic, x0 + (cell - pic.width * s) / 2, y0 + kLabel + (cell - pic.height * s) / 2, s);
    sheet.setColor({1, 1, 1, 1});
    sheet.text(pictures[i].stem().string(), x0 + cell / 2.0, y0 + kLabel / 2.0, 10, false);
  }
  return sheet.raster();
}

}  // namespace tools
