// libFuzzer's entry point for one target, named by MIRVOK_FUZZ_ENTRY.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return mirvok::fuzz::MIRVOK_FUZZ_ENTRY(data, size);
}
