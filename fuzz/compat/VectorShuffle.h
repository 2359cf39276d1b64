#pragma once

// GCC's __builtin_shuffle for clang, which only has the constant-lane __builtin_shufflevector.
// Force-included in the fuzz build so the vector kernels compile with clang; it works lane by
// lane, as the fuzz build measures no speed.
#if defined(__clang__) && defined(__cplusplus)
template <class V, class M>
inline V __builtin_shuffle(V a, M mask) {
  constexpr int n = int(sizeof(V) / sizeof(a[0]));
  V out;
  for (int i = 0; i < n; ++i) out[i] = a[mask[i] & (n - 1)];
  return out;
}
template <class V, class M>
inline V __builtin_shuffle(V a, V b, M mask) {
  constexpr int n = int(sizeof(V) / sizeof(a[0]));
  V out;
  for (int i = 0; i < n; ++i) {
    const int k = mask[i] & (2 * n - 1);
    out[i] = k < n ? a[k] : b[k - n];
  }
  return out;
}
#endif
