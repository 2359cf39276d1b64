#pragma once

namespace mirvok {

// Registers the video engine's kernel functions in the kernel registry, once per process, under
// the names the bundle's kernel library lists: the self-test echo, the chromatic, flicker,
// overlay, camera-motion, analogue and digital-damage kernels and the dust kernel.
void registerVideoKernels();

}  // namespace mirvok
