#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/coreimage/Kernel.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// Taps per pass and number of passes that together give at least the wanted samples.
struct MotionBlurPasses {
  int64_t taps = 1;
  int64_t passes = 1;
  friend bool operator==(const MotionBlurPasses&, const MotionBlurPasses&) = default;
};

// At most 32 taps a pass for up to three passes; four passes of whatever size beyond.
MotionBlurPasses motionBlurPasses(int64_t samples);

// The two flow kernels of the kernel library ("flowMotionBlur", "pathFieldBlur"), made once
// per process; null when the library or the function is missing.
const std::shared_ptr<ci::Kernel>& flowMotionBlurKernel();
const std::shared_ptr<ci::Kernel>& pathFieldBlurKernel();

// Streaks along a gentle wave of the angle; `length` in pixels.
std::optional<ci::Image> renderLinearFlowBlur(const ci::Image& image,
                                              const std::shared_ptr<ci::Kernel>& kernel,
                                              double angle, double length);
// A spin about `center` (normalised, y from the top) by `angle` radians.
std::optional<ci::Image> renderRadialFlowBlur(const ci::Image& image,
                                              const std::shared_ptr<ci::Kernel>& kernel,
                                              cg::Point center, double angle);
// Streaks along the drawn path (normalised points, y from the top).
std::optional<ci::Image> renderPathFlowBlur(const ci::Image& image,
                                            const std::vector<cg::Point>& path,
                                            const std::shared_ptr<ci::Kernel>& kernel,
                                            double length);

// The direction field of a path over a W × H picture: 96 cells on the shorter side, each
// pixel (0.5 + 0.5 dx, 0.5 + 0.5 dy, 1, 1). The last field is cached.
std::optional<ci::Image> motionFlowField(const std::vector<cg::Point>& path, double width,
                                         double height);
// Columns and rows of the field for a W × H picture.
std::pair<int64_t, int64_t> motionFlowFieldSize(double width, double height);

std::optional<std::vector<cg::Point>> smoothPathPoints(const std::vector<cg::Point>& points);
std::vector<cg::Point> resamplePolyline(const std::vector<cg::Point>& points, int64_t count);
double polylineLength(const std::vector<cg::Point>& points);
// A drawn path (normalised) smoothed in the picture's aspect; the path itself when it cannot be.
std::vector<cg::Point> smoothMotionPath(const std::vector<cg::Point>& path, double width,
                                        double height);

// 25 points along a gentle arc across the picture, the motion path tool's starting path.
const std::vector<cg::Point>& defaultMotionPath();

}  // namespace mirvok
