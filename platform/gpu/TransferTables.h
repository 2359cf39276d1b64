#pragma once

// Table-driven sRGB transfer functions on 0…1 (internal to gpu).

#include <vector>

namespace gpu {

class TransferTables {
 public:
  static const TransferTables& shared();
  // Linear to sRGB-encoded and back, linearly interpolated between table entries; the
  // error stays below 1e-4, far under one 8-bit step.
  float encode(float linear) const { return lookup(encode_, linear); }
  float decode(float encoded) const { return lookup(decode_, encoded); }

 private:
  TransferTables();
  static float lookup(const std::vector<float>& t, float v) {
    const float p = v * float(kSize);
    int i = int(p);
    if (i >= kSize) i = kSize - 1;
    if (i < 0) i = 0;
    const float f = p - float(i);
    return t[i] + (t[i + 1] - t[i]) * f;
  }
  static constexpr int kSize = 8192;
  std::vector<float> encode_, decode_;
};

}  // namespace gpu
