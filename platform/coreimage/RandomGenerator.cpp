#include <cstdint>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

inline std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Independent uniform values in [0, 1) per channel, a pure function of the pixel position.
void randomRow(const Row& r) {
  const std::uint32_t yk = hash(static_cast<std::uint32_t>(r.y) * 0x9E3779B9U + 0x632BE5ABU);
  for (int i = 0; i < r.n; ++i) {
    const std::uint32_t base = hash(static_cast<std::uint32_t>(r.x + i) ^ yk);
    for (int c = 0; c < 4; ++c)
      r.out[4 * i + c] =
          static_cast<float>(hash(base + 0x68E31DA4U * (c + 1)) >> 8) * (1.0f / 16777216.0f);
  }
}

std::optional<Image> randomImage(const BuiltinFilterAccess&) {
  return Image(makeRowNode({}, randomRow, {}, cg::Rect::infinite()), Sampling::Linear);
}

}  // namespace

void addRandomGenerator(std::vector<FilterDefinition>& d) {
  d.push_back({"CIRandomGenerator", "Random Generator", {}, randomImage});
}

}  // namespace ci
