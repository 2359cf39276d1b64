/*
 * Renders linear, radial and path-following motion blur by running a kernel several times with
 * growing steps. Each renderer turns its blur length into a sample count, motionBlurPasses splits
 * that into taps and passes, and runPasses feeds each pass the result of the one before. The path
 * blur also needs a direction field, which motionFlowField computes from the smoothed path and
 * keeps in a one-entry cache guarded by a mutex. The remaining functions measure, resample and
 * smooth polylines for that field and for callers.
 */
#include "render/photo/MotionBlurKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "render/photo/PhotoKernels.h"

namespace mirvok {
namespace {

constexpr double kPi = 3.14159265358979323846;

double dist(cg::Point a, cg::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Runs the passes of one flow render; `arguments(J, k, step)` gives pass k's arguments and
// `roi(step)` its region of interest.
template <class Args, class Roi>
ci::Image runPasses(const ci::Image& input, const ci::Kernel& kernel, MotionBlurPasses p,
                    double length, Args arguments, Roi roi) {
  const cg::Rect e = input.extent();
  ci::Image j = input;
  const double total = std::pow(double(p.taps), double(p.passes));
  for (int64_t k = 0; k < p.passes; ++k) {
    // Each pass steps `taps` times as far as the one before. With length 100, 10 taps and 2 passes
    // the steps are 1 and 10, which together reach 100 evenly spaced offsets with only 20 taps.
    const double step = length / total * std::pow(double(p.taps), double(k));
    // Clamping repeats the edge pixels outwards, so taps beyond the border don't read transparency
    // and darken the rim.
    auto out = kernel.apply(e, roi(step), arguments(j.clampedToExtent(), step));
    // A pass that yields nothing is skipped, and the next one continues from the last good image.
    if (out) j = *out;
  }
  return j.cropped(e);
}

// Holds the latest field only. Key and image belong together, so both are read and written under
// the mutex.
struct FieldCache {
  std::mutex mutex;
  std::vector<double> key;
  std::optional<ci::Image> image;
};

FieldCache& fieldCache() {
  static FieldCache cache;
  return cache;
}

}  // namespace

// Picks the fewest passes, up to three, that need at most 32 taps each; beyond that it takes four
// passes with as many taps as necessary. 100 samples give 10 taps in 2 passes, 1000 give 32 in 2,
// and 40000 give 15 in 4. Samples below 1 count as 1, so neither number is ever zero.
MotionBlurPasses motionBlurPasses(int64_t samples) {
  const int64_t n = std::max<int64_t>(samples, 1);
  auto base = [n](int p) {
    // The small subtraction stops a root that lands a hair above a whole number from being rounded
    // up; the loop after it restores any shortfall, so b to the power p always covers n.
    int64_t b = p == 1 ? n : int64_t(std::ceil(std::pow(double(n), 1.0 / p) - 1e-9));
    while (int64_t(std::llround(std::pow(double(b), double(p)))) < n) ++b;
    return b;
  };
  for (int p = 1; p <= 3; ++p) {
    const int64_t b = base(p);
    if (b <= 32) return {std::max<int64_t>(b, 1), p};
  }
  return {std::max<int64_t>(base(4), 1), 4};
}

const std::shared_ptr<ci::Kernel>& flowMotionBlurKernel() {
  // Loaded once on first use. A null result is kept too, so a failed load is not tried again.
  static const std::shared_ptr<ci::Kernel> k = loadLibraryKernel("flowMotionBlur");
  return k;
}

const std::shared_ptr<ci::Kernel>& pathFieldBlurKernel() {
  static const std::shared_ptr<ci::Kernel> k = loadLibraryKernel("pathFieldBlur");
  return k;
}

std::optional<ci::Image> renderLinearFlowBlur(const ci::Image& image,
                                              const std::shared_ptr<ci::Kernel>& kernel,
                                              double angle, double length) {
  // The negated comparison turns away NaN as well as zero and negative lengths.
  if (!kernel || !(length > 0)) return std::nullopt;
  const cg::Rect e = image.extent();
  if (e.isNull()) return std::nullopt;
  const double m = std::min(e.width(), e.height());
  if (!(m > 0)) return std::nullopt;
  const double lambda = 0.36 * m, omega = 2 * kPi / std::max(lambda, 1.0), a = 0.04 * m;
  const cg::Point c{e.midX(), e.midY()};
  // The root is the greatest stretch along a sine of amplitude a and frequency omega, so samples
  // stay at most 0.8 apart even on its steepest part. Once lambda is at least 1, omega * a is
  // 0.698 and the root 1.22: length 100 needs 153 samples, or 13 taps in 2 passes.
  const int64_t n = int64_t(std::ceil(length * std::sqrt(omega * a * omega * a + 1) / 0.8));
  const MotionBlurPasses p = motionBlurPasses(n);
  return runPasses(
      image, *kernel, p, length,
      [&](const ci::Image& j, double step) {
        return std::vector<ci::KernelArgument>{j,
                                               0.0f,
                                               float(p.taps),
                                               float(step),
                                               float(angle),
                                               float(omega),
                                               float(a),
                                               ci::Vector(c.x, c.y)};
      },
      [&](double step) -> ci::RegionOfInterest {
        // Room for a full swing from -a to a, the reach of this pass's taps and a 2-pixel margin.
        // With a = 40 and 13 taps at step 7.69 that is 80 + 92.3 + 2 = 174.3 pixels on every side.
        const double grow = 2 * a + step * double(p.taps - 1) + 2;
        return [grow](int, const cg::Rect& d) { return d.insetBy(-grow, -grow); };
      });
}

std::optional<ci::Image> renderRadialFlowBlur(const ci::Image& image,
                                              const std::shared_ptr<ci::Kernel>& kernel,
                                              cg::Point center, double angle) {
  if (!kernel || !(angle > 0)) return std::nullopt;
  const cg::Rect e = image.extent();
  if (e.isNull() || !(e.width() > 0) || !(e.height() > 0)) return std::nullopt;
  // The centre comes as fractions of the picture with y counted from the top, while the image's y
  // grows upwards. In a 400 × 200 image at the origin, (0.5, 0.25) becomes (200, 150).
  const cg::Point c{e.minX() + center.x * e.width(), e.maxY() - center.y * e.height()};
  // The point of a rectangle farthest from c is always one of its corners, wherever c lies.
  auto farthest = [&c](const cg::Rect& r) {
    return std::max({dist(c, {r.minX(), r.minY()}), dist(c, {r.maxX(), r.minY()}),
                     dist(c, {r.minX(), r.maxY()}), dist(c, {r.maxX(), r.maxY()})});
  };
  // The angle is in radians, so this is the longest arc in the picture divided into steps of 0.8.
  // An angle of 0.1 at distance 1000 gives 125 samples.
  const int64_t n = int64_t(std::ceil(angle * farthest(e) / 0.8));
  const MotionBlurPasses p = motionBlurPasses(n);
  return runPasses(
      image, *kernel, p, angle,
      [&](const ci::Image& j, double step) {
        return std::vector<ci::KernelArgument>{j,    1.0f, float(p.taps), float(step),
                                               0.0f, 0.0f, 0.0f,          ci::Vector(c.x, c.y)};
      },
      [&](double step) -> ci::RegionOfInterest {
        const double span = double(p.taps - 1) * step;
        return [span, c, farthest](int, const cg::Rect& d) {
          cg::Rect box = d;
          const cg::Point corners[4] = {{d.minX(), d.minY()},
                                        {d.maxX(), d.minY()},
                                        {d.minX(), d.maxY()},
                                        {d.maxX(), d.maxY()}};
          // Sweeps the output rectangle's corners through nine angles from 0 to -span and collects
          // the source area they pass over.
          for (int i = 0; i <= 8; ++i) {
            const double a = -span * i / 8, ca = std::cos(a), sa = std::sin(a);
            for (const cg::Point& q : corners) {
              const double dx = q.x - c.x, dy = q.y - c.y;
              const cg::Point r{c.x + dx * ca - dy * sa, c.y + dx * sa + dy * ca};
              box = box.unionWith(cg::Rect{r, {0, 0}});
            }
          }
          // Between two of those angles an arc bulges past its chord by at most r * (1 - cos(span
          // / 16)), half the spacing of span / 8. For span 0.8 and r = 1000 that is 1.25 pixels,
          // plus the margin of 2.
          const double grow = (1 - std::cos(span / 16)) * farthest(d) + 2;
          return box.insetBy(-grow, -grow);
        };
      });
}

std::optional<ci::Image> renderPathFlowBlur(const ci::Image& image,
                                            const std::vector<cg::Point>& path,
                                            const std::shared_ptr<ci::Kernel>& kernel,
                                            double length) {
  if (!kernel) return std::nullopt;
  // With a kernel at hand, having nothing to blur returns the input image; only a missing kernel
  // gives nullopt.
  if (!(length > 0)) return image;
  const cg::Rect e = image.extent();
  if (e.isNull()) return image;
  const auto field = motionFlowField(path, e.width(), e.height());
  if (!field) return image;
  const cg::Rect fe = field->extent();
  const ci::Image clampedField = field->clampedToExtent();
  const int64_t n = int64_t(std::ceil(length / 0.8));
  const MotionBlurPasses p = motionBlurPasses(n);
  return runPasses(
      image, *kernel, p, length,
      [&](const ci::Image& j, double step) {
        return std::vector<ci::KernelArgument>{
            j,
            clampedField,
            float(p.taps),
            float(step),
            ci::Vector(e.minX(), e.minY(), e.width(), e.height()),
            ci::Vector(fe.width(), fe.height())};
      },
      [&](double step) -> ci::RegionOfInterest {
        const double grow = double(p.taps) * step + 2;
        return [grow, fe](int index, const cg::Rect& d) {
          // Input 1 is the field, which has its own small coordinate system, so it is requested
          // whole; a grown output rectangle would name the wrong cells.
          return index == 1 ? fe : d.insetBy(-grow, -grow);
        };
      });
}

std::pair<int64_t, int64_t> motionFlowFieldSize(double width, double height) {
  const double m = std::min(width, height);
  auto count = [m](double side) {
    // The shorter side gets 96 cells and the longer one keeps the proportion: 1920 × 1080 gives
    // 171 × 96. Both sides must be positive, which motionFlowField checks first.
    const int64_t c = int64_t(std::llround(side / m * 96));
    return c < 3 ? int64_t(2) : c;
  };
  return {count(width), count(height)};
}

std::optional<ci::Image> motionFlowField(const std::vector<cg::Point>& path, double width,
                                         double height) {
  const double m = std::min(width, height);
  if (path.size() < 2 || !(m > 0)) return std::nullopt;
  const auto [gw, gh] = motionFlowFieldSize(width, height);
  std::vector<double> key;
  key.reserve(path.size() * 2 + 4);
  for (const cg::Point& q : path) key.insert(key.end(), {q.x, q.y});
  // Only the grid size enters the key, so 1920 × 1080 and 3840 × 2160 share one field for the same
  // path.
  key.insert(key.end(), {double(gw), double(gh), 0.08, 0.08});
  FieldCache& cache = fieldCache();
  {
    // The lock covers the lookup only. Threads that miss together each compute the field, and the
    // last to finish fills the cache.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.image && cache.key == key) return cache.image;
  }
  // Scales coordinates so that the shorter side is 1, which makes distances equal in both
  // directions; y is flipped below to count from the bottom.
  const double ax = width / m, ay = height / m;
  std::vector<cg::Point> aspect;
  aspect.reserve(path.size());
  for (const cg::Point& q : path) aspect.push_back({ax * q.x, ay * (1 - q.y)});
  const auto smoothed = smoothPathPoints(aspect);
  if (!smoothed) return std::nullopt;
  const std::vector<cg::Point>& s = *smoothed;
  const size_t n = s.size();
  std::vector<cg::Point> tangents(n);
  for (size_t i = 0; i < n; ++i) {
    cg::Point t;
    if (i == 0) {
      t = n == 1 ? cg::Point{0, 0} : cg::Point{s[1].x - s[0].x, s[1].y - s[0].y};
    } else {
      // Central difference, so the direction at a point follows both neighbours. Capping the index
      // makes the last point use only the one before it.
      const cg::Point& next = s[std::min(i + 1, n - 1)];
      t = {next.x - s[i - 1].x, next.y - s[i - 1].y};
    }
    // Coincident neighbours give a zero tangent here instead of a division by zero.
    const double len = std::max(std::hypot(t.x, t.y), 1e-9);
    tangents[i] = {t.x / len, t.y / len};
  }
  // Rows are stored top first, so field row k (sampled k + 0.5 cells above the bottom) sits
  // at y = k in the image, lined up with the picture.
  std::vector<std::uint8_t> bytes(size_t(gw) * size_t(gh) * 16);
  for (int64_t k = 0; k < gh; ++k) {
    float* row = reinterpret_cast<float*>(bytes.data() + size_t(gh - 1 - k) * size_t(gw) * 16);
    for (int64_t l = 0; l < gw; ++l) {
      const cg::Point q{ax * (double(l) + 0.5) / double(gw), ay * (double(k) + 0.5) / double(gh)};
      double vx = 0, vy = 0, sum = 0;
      for (size_t j = 0; j < n; ++j) {
        const double dx = q.x - s[j].x, dy = q.y - s[j].y;
        const double d2 = dx * dx + dy * dy + 0.0064;
        // Near points dominate, and 0.0064, which is 0.08 squared, keeps the weight finite on the
        // path itself. At distance 0.08 the weight is a quarter of its peak.
        const double w = 1 / (d2 * d2);
        vx += w * tangents[j].x, vy += w * tangents[j].y, sum += w;
      }
      const double len = std::hypot(vx, vy);
      double dx = 0, dy = 0;
      if (len > 0) {
        // len / sum is the length of the averaged tangent: 1 where the path agrees with itself,
        // near 0 where opposite strands cancel. From 0.3 up the motion has full strength; 0.15
        // gives half.
        const double strength = std::min((len / std::max(sum, 1e-300)) / 0.3, 1.0);
        dx = vx / len * strength, dy = vy / len * strength;
      }
      float* px = row + l * 4;
      // Packs components from -1…1 into 0…1, so 0.5 in both channels means no motion.
      px[0] = float(0.5 + 0.5 * dx), px[1] = float(0.5 + 0.5 * dy), px[2] = 1, px[3] = 1;
    }
  }
  // Passing no colour space keeps the stored directions from being colour-converted.
  ci::Image image = ci::Image::fromBitmapData(std::move(bytes), size_t(gw) * 16,
                                              {double(gw), double(gh)}, ci::Format::RGBAf, nullptr);
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.key = std::move(key);
  cache.image = image;
  return image;
}

double polylineLength(const std::vector<cg::Point>& points) {
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i) total += dist(points[i - 1], points[i]);
  return total;
}

// Returns `count` points equally spaced by arc length with both ends kept exactly. The line (0,0),
// (1,0), (1,3) resampled to 5 points gives (0,0), (1,0), (1,1), (1,2), (1,3). Empty or zero-length
// input and counts up to 1 return the points unchanged.
std::vector<cg::Point> resamplePolyline(const std::vector<cg::Point>& points, int64_t count) {
  const double total = polylineLength(points);
  if (total == 0 || count <= 1) return points;
  std::vector<cg::Point> out;
  out.reserve(size_t(count));
  out.push_back(points.front());
  size_t seg = 0;
  double start = 0;  // arc length at the start of segment `seg`
  for (int64_t i = 1; i <= count - 2; ++i) {
    const double target = total * double(i) / double(count - 1);
    // Targets only grow, so the search never moves back; the bound on seg leaves a point at seg +
    // 1 to interpolate towards.
    while (seg + 2 < points.size() && start + dist(points[seg], points[seg + 1]) < target) {
      start += dist(points[seg], points[seg + 1]);
      ++seg;
    }
    const double len = std::max(dist(points[seg], points[seg + 1]), 1e-9);
    const double f = std::clamp((target - start) / len, 0.0, 1.0);
    out.push_back({points[seg].x + (points[seg + 1].x - points[seg].x) * f,
                   points[seg].y + (points[seg + 1].y - points[seg].y) * f});
  }
  out.push_back(points.back());
  return out;
}

std::optional<std::vector<cg::Point>> smoothPathPoints(const std::vector<cg::Point>& points) {
  if (points.empty()) return std::nullopt;
  // Points closer than 1e-4 to the last kept one are dropped, as such tiny segments have
  // unreliable directions.
  std::vector<cg::Point> kept{points.front()};
  for (size_t i = 1; i < points.size(); ++i)
    if (dist(points[i], kept.back()) >= 1e-4) kept.push_back(points[i]);
  const double length = polylineLength(kept);
  if (kept.size() < 2 || length <= 0.02) return std::nullopt;
  const double h = std::max(length / 600, 0.02);
  std::vector<cg::Point> p = resamplePolyline(kept, std::max<int64_t>(int64_t(length / h) + 1, 8));
  // One pass of the 1-2-1 average has a variance of half a squared spacing, so this count gives a
  // spread of about 0.08 for points h apart. A path of length 1 has h = 0.02, 51 points and 32
  // passes.
  const int64_t relaxations = std::llround(2 * (0.08 / h) * (0.08 / h));
  std::vector<cg::Point> next(p.size());
  for (int64_t r = 0; r < relaxations && p.size() > 2; ++r) {
    // The end points stay pinned; otherwise every pass would shorten the path.
    next.front() = p.front();
    next.back() = p.back();
    for (size_t i = 1; i + 1 < p.size(); ++i)
      next[i] = {(p[i - 1].x + 2 * p[i].x + p[i + 1].x) / 4,
                 (p[i - 1].y + 2 * p[i].y + p[i + 1].y) / 4};
    p.swap(next);
  }
  return resamplePolyline(p, 128);
}

// Applies the same smoothing as the field, then maps the points back to fractions of the picture.
// The path comes back as given when the size is not positive or the path is too short to smooth.
std::vector<cg::Point> smoothMotionPath(const std::vector<cg::Point>& path, double width,
                                        double height) {
  const double m = std::min(width, height);
  if (!(m > 0)) return path;
  const double ax = width / m, ay = height / m;
  std::vector<cg::Point> aspect;
  aspect.reserve(path.size());
  for (const cg::Point& q : path) aspect.push_back({ax * q.x, ay * q.y});
  const auto smoothed = smoothPathPoints(aspect);
  if (!smoothed) return path;
  std::vector<cg::Point> out;
  out.reserve(smoothed->size());
  for (const cg::Point& q : *smoothed) out.push_back({q.x / ax, q.y / ay});
  return out;
}

const std::vector<cg::Point>& defaultMotionPath() {
  static const std::vector<cg::Point> path = [] {
    std::vector<cg::Point> p;
    // End points a and b and control point c of a quadratic Bézier curve, sampled at 25 points.
    // The curve passes below c's height value: at t = 0.5 it is at (0.5, 0.4), not at (0.5, 0.15).
    const cg::Point a{0.08, 0.68}, c{0.5, 0.15}, b{0.92, 0.62};
    for (int i = 0; i <= 24; ++i) {
      const double t = i / 24.0, u = 1 - t;
      p.push_back({u * u * a.x + 2 * t * u * c.x + t * t * b.x,
                   u * u * a.y + 2 * t * u * c.y + t * t * b.y});
    }
    return p;
  }();
  return path;
}

}  // namespace mirvok
