#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/coreimage/Vector.h"

namespace ci {

// Kernels are C++ functions registered by name. A kernel "compiled" from source text is the
// registered function whose name the source declares; a kernel "from the library" is looked up
// in a kernel library manifest (the bundle's "default.metallib") and then in the registry.

enum class KernelArgType { Image, Float, Vec2, Vec3, Vec4 };
using KernelArgument = std::variant<Image, float, Vector>;

// Colour kernel body: one output row of n pixels starting at (x, y); in[i] holds the same
// pixels of image argument i; args holds every non-image argument in order, four floats each
// (a float in args[4k], a vector's components in args[4k … 4k+3]). Pixels are premultiplied.
struct ColorKernelRow {
  float* out;
  const float* const* in;
  int n, x, y;
  const float* args;
};
using ColorKernelFunction = void (*)(const ColorKernelRow&);

// Random access to one image argument of a general kernel over its region of interest;
// zero outside it.
class KernelSampler {
 public:
  KernelSampler(const float* origin, std::ptrdiff_t stride, int x, int y, int w, int h)
      : origin_(origin), stride_(stride), x_(x), y_(y), w_(w), h_(h) {}
  // Pixel (ix, iy); zero outside the region.
  void read(int ix, int iy, float out[4]) const;
  // Bilinear sample at a working-space position (pixel centres at +0.5).
  void sample(double x, double y, float out[4]) const;
  // Pixels ix … ix + n − 1 of row iy, when the region holds them all; nullptr otherwise.
  const float* row(int ix, int iy, int n) const {
    if (!origin_ || ix < x_ || iy < y_ || iy >= y_ + h_ || ix + n > x_ + w_) return nullptr;
    return origin_ + (iy - y_) * stride_ + 4 * static_cast<std::ptrdiff_t>(ix - x_);
  }

 private:
  const float* origin_;
  std::ptrdiff_t stride_;
  int x_, y_, w_, h_;
};

// General kernel body: fills the w × h output pixels starting at (x, y); out row j (from the
// bottom) starts at out + j * stride.
struct KernelTile {
  float* out;
  std::ptrdiff_t stride;
  int x, y, w, h;
  const KernelSampler* samplers;
  int samplerCount;
  const float* args;
};
using KernelFunction = void (*)(const KernelTile&);

// Rect of image argument `index` needed for output rect `dest`.
using RegionOfInterest = std::function<cg::Rect(int index, const cg::Rect& dest)>;

class KernelRegistry {
 public:
  static void registerColorKernel(const std::string& name, std::vector<KernelArgType> signature,
                                  ColorKernelFunction fn);
  static void registerKernel(const std::string& name, std::vector<KernelArgType> signature,
                             KernelFunction fn);
  static bool contains(const std::string& name);
};

// The names held by a kernel library file. Its text starts with the line "MIRVOK-METALLIB 1",
// followed by one function name per line.
class KernelLibrary {
 public:
  // Throws KernelError when the data is not a kernel library.
  static KernelLibrary fromData(const std::vector<std::uint8_t>& data);
  bool contains(const std::string& name) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// CIKernel: a general kernel, applied with a region-of-interest callback.
class Kernel {
 public:
  virtual ~Kernel() = default;
  // The kernel whose function the source text declares; nullptr when the source declares none
  // or no such function is registered (the source does not compile).
  static std::shared_ptr<Kernel> make(const std::string& source);
  // By function name from kernel library data; throws KernelError for bad data, a name the
  // library does not hold, or a function that is not registered.
  static std::shared_ptr<Kernel> make(const std::string& functionName,
                                      const std::vector<std::uint8_t>& libraryData);

  const std::string& name() const { return name_; }
  // nullopt when the arguments do not match the kernel's signature.
  virtual std::optional<Image> apply(const cg::Rect& extent, const RegionOfInterest& roi,
                                     const std::vector<KernelArgument>& arguments) const;

  struct Entry;  // the registered function (Kernel.cpp)

 protected:
  Kernel(std::string name, std::shared_ptr<const Entry> entry)
      : name_(std::move(name)), entry_(std::move(entry)) {}
  std::string name_;
  std::shared_ptr<const Entry> entry_;
  friend class ColorKernel;
};

// CIColorKernel: one output pixel from the same pixel of each image argument.
class ColorKernel : public Kernel {
 public:
  static std::shared_ptr<ColorKernel> make(const std::string& source);
  static std::shared_ptr<ColorKernel> make(const std::string& functionName,
                                           const std::vector<std::uint8_t>& libraryData);
  std::optional<Image> apply(const cg::Rect& extent,
                             const std::vector<KernelArgument>& arguments) const;
  std::optional<Image> apply(const cg::Rect& extent, const RegionOfInterest& roi,
                             const std::vector<KernelArgument>& arguments) const override;

 private:
  using Kernel::Kernel;
  friend class Kernel;
};

}  // namespace ci
