/*
 * Makes kernels by name from a process-wide registry of C++ functions and applies them as nodes in
 * the image graph. Kernel source and library data are never compiled: source is searched for the
 * name it declares and a library is a list of names, and both lead to the function registered
 * under that name, so registration has to come before make(). Applying a kernel checks its
 * arguments against the registered signature and wraps them in a node; the function itself runs
 * when that node is rendered. Colour kernels get one row at a time, general kernels a whole tile
 * with samplers.
 */
#include "platform/coreimage/Kernel.h"

#include <cmath>
#include <mutex>
#include <regex>
#include <unordered_map>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Node.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

// What is registered under a name. The color flag tells which pointer is set: colorFn when true,
// fn when false. Entries are not changed once they are in the registry.
struct Kernel::Entry {
  bool color = false;
  std::vector<KernelArgType> signature;
  ColorKernelFunction colorFn = nullptr;
  KernelFunction fn = nullptr;
};

namespace {

// Guards the map returned by registry(). As a function-local static it is constructed on first
// use, so kernels can be registered from other files' static initialisers.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

// Hold registryMutex() for any use of this map.
std::unordered_map<std::string, std::shared_ptr<const Kernel::Entry>>& registry() {
  static std::unordered_map<std::string, std::shared_ptr<const Kernel::Entry>> r;
  return r;
}

}  // namespace

namespace {

// Returns a shared pointer rather than a reference into the map, so the entry stays alive after
// the lock is released even if the name is registered again.
std::shared_ptr<const Kernel::Entry> lookup(const std::string& name) {
  std::lock_guard<std::mutex> lock(registryMutex());
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

// The function name a kernel source declares: "kernel vec4 name(" in the Core Image kernel
// language, or a "[[stitchable]]" Metal function.
std::string declaredName(const std::string& source) {
  // Compiled once, on first call. Group 1 is the name: "kernel vec4 tint(" gives "tint".
  static const std::regex ciKernel(R"(\bkernel\s+\w+\s+([A-Za-z_]\w*)\s*\()");
  static const std::regex metal(R"(\[\[\s*stitchable\s*\]\]\s*[\w:]+\s+([A-Za-z_]\w*)\s*\()");
  std::smatch m;
  // The first declaration in the source wins, and the kernel language is tried before Metal. With
  // no match the name is empty, which callers treat as no kernel.
  if (std::regex_search(source, m, ciKernel)) return m[1];
  if (std::regex_search(source, m, metal)) return m[1];
  return {};
}

// Splits arguments into images and 4-float slots; false when they do not match.
bool resolve(const std::vector<KernelArgType>& sig, const std::vector<KernelArgument>& args,
             std::vector<NodePtr>& images, std::vector<float>& slots) {
  // Arguments must match in number, order and type; there is no conversion from a float to a
  // vector. On a mismatch the output vectors may be partly filled, and the caller drops them.
  if (sig.size() != args.size()) return false;
  for (std::size_t i = 0; i < sig.size(); ++i) {
    const KernelArgument& a = args[i];
    switch (sig[i]) {
      case KernelArgType::Image:
        if (!std::holds_alternative<Image>(a)) return false;
        images.push_back(std::get<Image>(a).node());
        break;
      case KernelArgType::Float:
        if (!std::holds_alternative<float>(a)) return false;
        // A float takes a whole slot of four, so the non-image argument number n, counted from 0,
        // starts at index 4·n. An image, the float 2 and the vector (1, 2, 3, 4) give one image
        // and the slots 2, 0, 0, 0, 1, 2, 3, 4.
        slots.insert(slots.end(), {std::get<float>(a), 0, 0, 0});
        break;
      default: {
        if (!std::holds_alternative<Vector>(a)) return false;
        const Vector& v = std::get<Vector>(a);
        for (int c = 0; c < 4; ++c) slots.push_back(static_cast<float>(v.value(c)));
      }
    }
  }
  return true;
}

// Runs a colour kernel: an output pixel is handed only the input pixels at the same position.
class ColorKernelNode final : public Node {
 public:
  ColorKernelNode(const cg::Rect& extent, std::vector<NodePtr> images, ColorKernelFunction fn,
                  std::vector<float> args)
      : Node(extent, std::move(images)), fn_(fn), args_(std::move(args)) {}
  bool readsExactInputs() const override { return true; }
  void render(const Buf& out, const Buf* in) const override {
    const std::size_t k = inputs().size();
    std::vector<const float*> rows(k);
    // r points into rows, so the vector must not be resized after this; the loop only overwrites
    // its elements.
    ColorKernelRow r{nullptr, rows.data(), out.rect.w, out.rect.x, 0, args_.data()};
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      // Looks up the pointers anew for each row, since an input buffer may have its own origin and
      // stride.
      for (std::size_t i = 0; i < k; ++i) rows[i] = in[i].at(out.rect.x, y);
      r.out = out.row(y);
      r.y = y;
      fn_(r);
    }
  }

 private:
  ColorKernelFunction fn_;
  std::vector<float> args_;
};

// Runs a general kernel, which may read its inputs at other positions than the output pixel's.
class GeneralKernelNode final : public Node {
 public:
  GeneralKernelNode(const cg::Rect& extent, std::vector<NodePtr> images, KernelFunction fn,
                    std::vector<float> args, RegionOfInterest roi)
      : Node(extent, std::move(images)), fn_(fn), args_(std::move(args)), roi_(std::move(roi)) {}
  bool readsExactInputs() const override { return true; }
  // i counts image inputs, not kernel arguments. Without a callback an input is asked for just the
  // output rect, so a kernel that reads neighbouring pixels needs one that enlarges the rect;
  // samplers return zero beyond what they hold.
  IRect regionOfInterest(int i, const IRect& out) const override {
    if (!roi_) return out;
    return IRect::fromRect(roi_(i, out.toRect()));
  }
  void render(const Buf& out, const Buf* in) const override {
    std::vector<KernelSampler> samplers;
    for (std::size_t i = 0; i < inputs().size(); ++i)
      samplers.emplace_back(in[i].data, in[i].stride, in[i].rect.x, in[i].rect.y, in[i].rect.w,
                            in[i].rect.h);
    // The tile borrows the samplers and arguments; the samplers are gone once render() returns, so
    // the kernel function must not keep pointers to them.
    KernelTile t{out.data,    out.stride, out.rect.x,      out.rect.y,
                 out.rect.w,  out.rect.h, samplers.data(), static_cast<int>(samplers.size()),
                 args_.data()};
    fn_(t);
  }

 private:
  KernelFunction fn_;
  std::vector<float> args_;
  RegionOfInterest roi_;
};

}  // namespace

void KernelSampler::read(int ix, int iy, float out[4]) const {
  // Coordinates are absolute, not relative to the buffer. Anything outside the rect, or a sampler
  // without pixels, reads as clear.
  if (ix < x_ || iy < y_ || ix >= x_ + w_ || iy >= y_ + h_ || !origin_) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  // The stride counts floats. With x_ = 2 and w_ = 4, column 5 is the last one and lies 12 floats
  // into its row.
  const float* p = origin_ + (iy - y_) * stride_ + 4 * static_cast<std::ptrdiff_t>(ix - x_);
  out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
}

void KernelSampler::sample(double x, double y, float out[4]) const {
  Buf b{const_cast<float*>(origin_), stride_, {x_, y_, w_, h_}};
  // A sampler without pixels gets an empty rect, so that its stored size does not describe memory
  // that is not there.
  if (!origin_) b.rect = {};
  sampleBuf(b, x, y, Sampling::Linear, out);
}

void KernelRegistry::registerColorKernel(const std::string& name,
                                         std::vector<KernelArgType> signature,
                                         ColorKernelFunction fn) {
  auto e = std::make_shared<Kernel::Entry>();
  e->color = true;
  e->signature = std::move(signature);
  e->colorFn = fn;
  std::lock_guard<std::mutex> lock(registryMutex());
  // The entry is complete before the lock is taken, so other threads see it whole or not at all.
  // Registering a name again replaces it for later lookups.
  registry()[name] = std::move(e);
}

void KernelRegistry::registerKernel(const std::string& name, std::vector<KernelArgType> signature,
                                    KernelFunction fn) {
  auto e = std::make_shared<Kernel::Entry>();
  e->signature = std::move(signature);
  e->fn = fn;
  std::lock_guard<std::mutex> lock(registryMutex());
  registry()[name] = std::move(e);
}

bool KernelRegistry::contains(const std::string& name) { return lookup(name) != nullptr; }

KernelLibrary KernelLibrary::fromData(const std::vector<std::uint8_t>& data) {
  static const std::string kMagic = "MIRVOK-METALLIB 1";
  const std::string text(data.begin(), data.end());
  // The header must fill the first line exactly: only a line ending or the end of the data may
  // follow it. The header alone is a valid library with no names.
  if (text.compare(0, kMagic.size(), kMagic) != 0 ||
      (text.size() > kMagic.size() && text[kMagic.size()] != '\n' && text[kMagic.size()] != '\r'))
    throw KernelError("ci::KernelLibrary: data is not a kernel library");
  KernelLibrary lib;
  std::size_t pos = text.find('\n');
  // pos is the newline before the line being read. After the header, "blur\r\n\ntint" gives "blur"
  // and "tint": the carriage return is stripped, the blank line skipped, and the last line needs
  // no newline.
  while (pos != std::string::npos && pos < text.size()) {
    const std::size_t end = text.find('\n', pos + 1);
    std::string line =
        text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lib.names_.push_back(line);
    pos = end;
  }
  return lib;
}

bool KernelLibrary::contains(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

namespace {

// The name has to be both listed in the data and registered in the process. Each failure throws
// its own message, unlike lookup(), which returns null.
std::shared_ptr<const Kernel::Entry> fromLibrary(const std::string& name,
                                                 const std::vector<std::uint8_t>& data) {
  const KernelLibrary lib = KernelLibrary::fromData(data);
  if (!lib.contains(name))
    throw KernelError("ci::Kernel: function \"" + name + "\" not found in the kernel library");
  auto e = lookup(name);
  if (!e) throw KernelError("ci::Kernel: function \"" + name + "\" has no implementation");
  return e;
}

}  // namespace

// Returns null when the source declares no name or the name is not registered; the overload taking
// library data throws instead. A colour entry yields a ColorKernel behind the base pointer.
std::shared_ptr<Kernel> Kernel::make(const std::string& source) {
  const std::string name = declaredName(source);
  auto e = name.empty() ? nullptr : lookup(name);
  if (!e) return nullptr;
  if (e->color) return std::shared_ptr<Kernel>(new ColorKernel(name, e));
  return std::shared_ptr<Kernel>(new Kernel(name, e));
}

std::shared_ptr<Kernel> Kernel::make(const std::string& functionName,
                                     const std::vector<std::uint8_t>& libraryData) {
  auto e = fromLibrary(functionName, libraryData);
  if (e->color) return std::shared_ptr<Kernel>(new ColorKernel(functionName, e));
  return std::shared_ptr<Kernel>(new Kernel(functionName, e));
}

std::optional<Image> Kernel::apply(const cg::Rect& extent, const RegionOfInterest& roi,
                                   const std::vector<KernelArgument>& arguments) const {
  std::vector<NodePtr> images;
  std::vector<float> slots;
  // The arguments are checked before the extent, so a mismatch gives nullopt even for an empty
  // extent, while matching arguments with an empty extent give the empty image.
  if (!resolve(entry_->signature, arguments, images, slots)) return std::nullopt;
  if (extent.isEmpty()) return Image();
  // The region callback is dropped for a colour kernel, which has no use for it.
  if (entry_->color)
    return Image(std::make_shared<ColorKernelNode>(extent, std::move(images), entry_->colorFn,
                                                   std::move(slots)),
                 Sampling::Linear);
  return Image(std::make_shared<GeneralKernelNode>(extent, std::move(images), entry_->fn,
                                                   std::move(slots), roi),
               Sampling::Linear);
}

std::shared_ptr<ColorKernel> ColorKernel::make(const std::string& source) {
  const std::string name = declaredName(source);
  auto e = name.empty() ? nullptr : lookup(name);
  // A name registered as a general kernel also gives null here, though Kernel::make would accept
  // it.
  if (!e || !e->color) return nullptr;
  return std::shared_ptr<ColorKernel>(new ColorKernel(name, e));
}

std::shared_ptr<ColorKernel> ColorKernel::make(const std::string& functionName,
                                               const std::vector<std::uint8_t>& libraryData) {
  auto e = fromLibrary(functionName, libraryData);
  if (!e->color)
    throw KernelError("ci::ColorKernel: \"" + functionName + "\" is not a colour kernel");
  return std::shared_ptr<ColorKernel>(new ColorKernel(functionName, e));
}

std::optional<Image> ColorKernel::apply(const cg::Rect& extent,
                                        const std::vector<KernelArgument>& arguments) const {
  // The qualified call matters: a plain apply() with three arguments would pick this class's own
  // overload, which would then call itself without end.
  return Kernel::apply(extent, nullptr, arguments);
}

// Accepts a region callback so that both kinds of kernel can be called alike, and ignores it.
std::optional<Image> ColorKernel::apply(const cg::Rect& extent, const RegionOfInterest&,
                                        const std::vector<KernelArgument>& arguments) const {
  return Kernel::apply(extent, nullptr, arguments);
}

}  // namespace ci
