#include <cstdint>
#include <cstring>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

using U4 = std::uint64_t __attribute__((vector_size(32)));
using U16 = std::uint16_t __attribute__((vector_size(32)));
using F16 = float __attribute__((vector_size(64)));

// The 64-bit finaliser of MurmurHash3: a bijection with full avalanche.
template <class T>
inline T mix64(T z) {
  z ^= z >> 33;
  z *= 0xFF51AFD7ED558CCDULL;
  z ^= z >> 33;
  z *= 0xC4CEB9FE1A85EC53ULL;
  z ^= z >> 33;
  return z;
}

// Independent uniform values in [0, 1) per channel, a pure function of the pixel position:
// one mix of (row key + x) per pixel, whose four 16-bit quarters are the channels, lowest first.
void randomRow(const Row& r) {
  const std::uint64_t key =
      mix64(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.y)) * 0x9E3779B97F4A7C15ULL +
            0x632BE5AB68E31DA4ULL);
  forBlocks<0>(r, [key](const float* const*, float* o, int x) {
    const std::uint64_t base = key + static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
    for (int h = 0; h < 2; ++h) {
      const U4 z = mix64(base + U4{0, 1, 2, 3} + 4 * h);
      U16 q;  // on a little-endian machine: pixel i's channel c is q[4 i + c]
      std::memcpy(&q, &z, sizeof q);
      const F16 v = __builtin_convertvector(q, F16) * (1.0f / 65536.0f);
      std::memcpy(o + 16 * h, &v, sizeof v);
    }
  });
}

std::optional<Image> randomImage(const BuiltinFilterAccess&) {
  return Image(makeRowNode({}, randomRow, {}, cg::Rect::infinite()), Sampling::Linear);
}

}  // namespace

void addRandomGenerator(std::vector<FilterDefinition>& d) {
  d.push_back({"CIRandomGenerator", "Random Generator", {}, randomImage});
}

}  // namespace ci
