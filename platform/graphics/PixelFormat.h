#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace cg {

// Where alpha sits and whether colour is multiplied by it, as CGImageAlphaInfo says.
enum class AlphaInfo : uint8_t {
  None,                // no alpha: colour components only
  PremultipliedLast,   // RGBA, colour × alpha
  PremultipliedFirst,  // ARGB, colour × alpha
  Last,                // RGBA, straight
  First,               // ARGB, straight
  NoneSkipLast,        // RGBX
  NoneSkipFirst,       // XRGB
  Only,                // alpha alone
};

// 32-bit little order reverses the four 8-bit components of a pixel in memory (BGRA for
// premultiplied-first). Components wider than 8 bits are in host order unless Big16.
enum class ByteOrder : uint8_t { Default, Little16, Big16, Little32, Big32 };

struct BitmapInfo {
  AlphaInfo alpha = AlphaInfo::PremultipliedLast;
  ByteOrder byteOrder = ByteOrder::Default;
  bool floatComponents = false;
  friend bool operator==(const BitmapInfo&, const BitmapInfo&) = default;
};

// Pixel layout of a bitmap: 8 or 16-bit integers, 16-bit half floats or 32-bit floats.
struct PixelFormat {
  int bitsPerComponent = 8;
  int bitsPerPixel = 32;
  BitmapInfo info;

  static PixelFormat rgba8(AlphaInfo a = AlphaInfo::PremultipliedLast) { return {8, 32, {a}}; }
  static PixelFormat rgb8() { return {8, 24, {AlphaInfo::None}}; }
  static PixelFormat bgra8() {  // premultiplied BGRA in memory, Core Video's 32BGRA
    return {8, 32, {AlphaInfo::PremultipliedFirst, ByteOrder::Little32}};
  }
  static PixelFormat rgba16(AlphaInfo a = AlphaInfo::PremultipliedLast) {
    return {16, 64, {a, ByteOrder::Little16}};
  }
  static PixelFormat rgbaHalf(AlphaInfo a = AlphaInfo::PremultipliedLast) {
    return {16, 64, {a, ByteOrder::Little16, true}};
  }
  static PixelFormat rgbaFloat(AlphaInfo a = AlphaInfo::PremultipliedLast) {
    return {32, 128, {a, ByteOrder::Default, true}};
  }
  static PixelFormat gray8() { return {8, 8, {AlphaInfo::None}}; }
  static PixelFormat gray16() { return {16, 16, {AlphaInfo::None, ByteOrder::Little16}}; }
  static PixelFormat alpha8() { return {8, 8, {AlphaInfo::Only}}; }

  AlphaInfo alphaInfo() const { return info.alpha; }
  bool hasAlpha() const;
  bool isPremultiplied() const {
    return info.alpha == AlphaInfo::PremultipliedFirst ||
           info.alpha == AlphaInfo::PremultipliedLast;
  }
  size_t bytesPerPixel() const { return size_t(bitsPerPixel) / 8; }

  friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

// Resolved channel positions of a format for `colorComponents` (1 gray, 3 RGB).
struct PixelLayout {
  enum class Type : uint8_t { U8, U16, U16Swapped, Half, F32 };
  Type type = Type::U8;
  int channels = 4;          // components stored per pixel, skip byte included
  int color[3] = {0, 1, 2};  // component index of R, G, B (all 0 for gray)
  int alpha = -1;            // component index of alpha, −1 when none
  int colorComponents = 3;   // 0 for alpha-only
  bool premultiplied = false;

  // The layout, or nothing when the format does not hold `colorComponents` colours.
  static std::optional<PixelLayout> of(const PixelFormat& f, int colorComponents);
};

// Unpacks n pixels into straight RGBA floats (gray fills R, G and B; no alpha gives 1). Integer
// components map to [0, 1]; floats stay as they are.
void unpackRow(const PixelLayout& layout, const uint8_t* src, float* rgba, size_t n);
// Packs straight RGBA floats, premultiplying when the layout does; integers clamp and round.
void packRow(const PixelLayout& layout, const float* rgba, uint8_t* dst, size_t n);

// IEEE half-float conversions.
uint16_t floatToHalf(float f);
float halfToFloat(uint16_t h);

}  // namespace cg
