#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gpu {

// An OpenGL ES RGBA8 texture or colour attachment: texel rows from the first uploaded row.
struct Texture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> texels;  // width × height × 4
};

// The lookup fragment program of the test looks, run on the CPU with the shader's arithmetic:
// the picture's colour c picks two 64 × 64 tiles of a 512 × 512 lookup texture by its blue
// step (c.b × 63, floor and ceil), is looked up bilinearly in each at (red, green), the two
// samples are mixed by the fraction of the blue step, and the result is mixed with c by
// `volume`; alpha stays c's.
class LookupShader {
 public:
  // One fragment: c and the result in 0…1.
  static std::array<float, 4> shade(const std::array<float, 4>& c, const Texture& lookup,
                                    float volume);
  // GL_LINEAR sampling with GL_CLAMP_TO_EDGE at texture coordinates (s, t) in 0…1.
  static std::array<float, 4> sample(const Texture& texture, float s, float t);
  // Draws the full-screen quad into `target` (its size is the viewport): every fragment reads
  // `picture` at its pixel centre, as the quad's texture coordinates give. Result bytes are
  // rounded to the nearest step, as the colour attachment stores them.
  static void draw(const Texture& picture, const Texture& lookup, float volume, Texture& target);
};

}  // namespace gpu
