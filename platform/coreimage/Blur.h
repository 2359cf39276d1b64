#pragma once

// Gaussian blur nodes shared by the blur, bloom and sharpen filters (internal to coreimage).

#include "platform/coreimage/Node.h"

namespace ci {

// Largest radius the blurs honour; it keeps supports inside pixel coordinates.
inline constexpr double kMaxBlurRadius = 10000;

// How far a Gaussian of this sigma grows an extent: ceil(3σ).
int gaussianOutset(double sigma);
// The input blurred by a Gaussian of standard deviation sigma (> 0); the extent grows by
// gaussianOutset(sigma). Small sigmas convolve directly, larger ones run three box passes per
// axis, so the cost per pixel does not grow with the radius; wide ones run them at a half or a
// quarter of the resolution.
NodePtr makeGaussianNode(const NodePtr& in, double sigma);

}  // namespace ci
