/*
 * Fills both sRGB curve tables once, on the first call of shared(), for the header's lookups to
 * interpolate.
 */
#include "platform/gpu/TransferTables.h"

#include <cmath>

namespace gpu {

// The extra entry closes the last interval: lookup() reads t[i + 1] with i up to 8191.
TransferTables::TransferTables() : encode_(kSize + 1), decode_(kSize + 1) {
  for (int i = 0; i <= kSize; ++i) {
    const double v = double(i) / kSize;
    encode_[i] = float(v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
    decode_[i] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
}

const TransferTables& TransferTables::shared() {
  static const TransferTables tables;
  return tables;
}

}  // namespace gpu
