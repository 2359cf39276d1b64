#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvok {

// One row of a texture list: an identifier stored in an edit (0 = none), its picture in the
// bundle and the Core Image filter that blends it.
struct Texture {
  int64_t id = 0;
  std::string name;
  std::string assetName;
  std::string blendMode;
  bool afterTextures = false;  // edges only: drawn after every other texture

  // The five lists, in picker order; each starts with the "NONE" row.
  static const std::vector<Texture>& lightTextures();
  static const std::vector<Texture>& digitalTextures();
  static const std::vector<Texture>& edgeTextures();
  static const std::vector<Texture>& paperTextures();
  static const std::vector<Texture>& dustTextures();

  // The first row with that identifier.
  static std::optional<Texture> find(int64_t id, const std::vector<Texture>& in);
  // The position of the first row with that identifier, 0 when there is none.
  static int64_t index(int64_t ofID, const std::vector<Texture>& in);
};

}  // namespace mirvok
