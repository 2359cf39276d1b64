#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tools {

using Rgb = std::array<float, 3>;

// A smooth monotone curve through control points (x ascending, both in 0...1).
class ToneCurve {
 public:
  ToneCurve() = default;
  explicit ToneCurve(std::vector<std::array<float, 2>> points);

  bool isIdentity() const { return points_.empty(); }
  float operator()(float x) const;

 private:
  std::vector<std::array<float, 2>> points_;
  std::vector<float> slopes_;
};

// A film look as a short recipe; every field at its default leaves colours unchanged.
// Stages run in this order: white balance, exposure and channel mix (linear light);
// monochrome; contrast, tone curves, saturation and vibrance, split toning, fade
// (sRGB-encoded values, the domain of the table).
struct LookRecipe {
  std::string name;
  float temperature = 0;  // + warmer, - cooler
  float tint = 0;         // + magenta, - green
  float exposure = 0;     // stops
  std::array<Rgb, 3> mix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bool monochrome = false;
  Rgb monoWeights{0.2126f, 0.7152f, 0.0722f};
  float contrast = 0;  // S-curve about mid grey, -1...1
  ToneCurve curve, curveR, curveG, curveB;
  float saturation = 1;
  float vibrance = 0;
  float shadowHue = 0, shadowAmount = 0;  // degrees, 0...1
  float highlightHue = 0, highlightAmount = 0;
  float splitBalance = 0;  // -1 shadows ... 1 highlights
  float fade = 0;          // black lift
  float whites = 1;        // highest output
  Rgb fadeColor{1, 1, 1};  // tint of the lifted blacks

  Rgb apply(Rgb c) const;

  static LookRecipe fromJson(const nlohmann::json& j);
};

// Every recipe of a recipe file ({"looks": [{"name": ..., ...}]}), in file order.
std::vector<LookRecipe> loadLookRecipes(const std::string& path);

}  // namespace tools
