#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cg {

class ColorSpace;
using ColorSpaceRef = std::shared_ptr<const ColorSpace>;

// An immutable colour space. The named RGB spaces are computed exactly (primaries and transfer
// function, extended ranges mirror the curve through zero); spaces read from ICC profiles are
// converted through lcms2.
class ColorSpace {
 public:
  enum class Model { Monochrome, RGB, CMYK, Lab, Unknown };
  enum class Primaries { SRGB, DisplayP3, BT2020 };
  enum class Transfer { SRGB, Linear, Gamma22, PQ, HLG };

  // Names as Core Graphics spells them ("kCGColorSpaceSRGB" …); ICC spaces have the
  // profile's description.
  static ColorSpaceRef sRGB();
  static ColorSpaceRef linearSRGB();
  static ColorSpaceRef extendedSRGB();
  static ColorSpaceRef extendedLinearSRGB();
  static ColorSpaceRef displayP3();
  static ColorSpaceRef deviceRGB();  // behaves as sRGB, keeps its own name
  static ColorSpaceRef genericGrayGamma22();
  static ColorSpaceRef deviceGray();
  static ColorSpaceRef itur2100PQ();   // BT.2020 primaries, PQ transfer
  static ColorSpaceRef itur2100HLG();  // BT.2020 primaries, HLG transfer
  // A named space by its Core Graphics name, or nullptr.
  static ColorSpaceRef withName(const std::string& name);
  // A space from an ICC profile; nullptr when lcms2 cannot read it. A profile that describes
  // one of the named spaces answers that space.
  static ColorSpaceRef withICCData(const uint8_t* data, size_t size);

  Model model() const { return model_; }
  size_t numberOfComponents() const;
  const std::string& name() const { return name_; }
  bool usesExtendedRange() const { return extended_; }
  // True for the BT.2100 PQ and HLG transfer functions.
  bool usesITUR2100TransferFunction() const;
  bool isLinear() const { return !icc_ && transfer_ == Transfer::Linear; }
  bool isICCBased() const { return icc_ != nullptr; }
  // The ICC profile of the space (generated for named spaces, deterministic bytes).
  std::vector<uint8_t> iccData() const;

  // Converts `count` unpremultiplied RGBA float pixels (stride 4, alpha untouched) from this
  // space's encoding to linear light in sRGB primaries, and back. Gray spaces read and write
  // the first component and fill the others.
  void toLinearSRGB(float* rgba, size_t count) const;
  void fromLinearSRGB(float* rgba, size_t count) const;

  bool operator==(const ColorSpace& o) const;
  // True when pixels of this space read unchanged in `o` (sRGB in device RGB, in extended sRGB).
  bool encodesLike(const ColorSpace& o) const;

  ~ColorSpace();
  struct Icc;  // lcms2 state, private to the implementation

  ColorSpace(Model m, Primaries p, Transfer t, bool extended, std::string name);
  ColorSpace(std::shared_ptr<const Icc> icc, Model m, std::string name);

 private:
  Model model_ = Model::RGB;
  Primaries primaries_ = Primaries::SRGB;
  Transfer transfer_ = Transfer::SRGB;
  bool extended_ = false;
  std::string name_;
  std::shared_ptr<const Icc> icc_;
};

// Converts unpremultiplied RGBA float rows between two spaces. Resolved once; identity when
// both spaces encode the same.
class ColorConverter {
 public:
  ColorConverter(ColorSpaceRef from, ColorSpaceRef to);
  bool isIdentity() const { return identity_; }
  void convert(float* rgba, size_t count) const;

 private:
  ColorSpaceRef from_, to_;
  bool identity_ = false;
};

}  // namespace cg
