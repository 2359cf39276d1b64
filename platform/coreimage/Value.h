/*
 * Holds one filter parameter in a variant and converts implicitly from the supported types, so
 * callers can pass plain numbers, literals or images.
 */
#pragma once

#include <string>
#include <variant>

#include "platform/coreimage/Color.h"
#include "platform/coreimage/Image.h"
#include "platform/coreimage/Vector.h"
#include "platform/graphics/Geometry.h"

namespace ci {

// A filter parameter value: number, vector, colour, image, transform or string.
class Value {
 public:
  using Storage =
      std::variant<std::monostate, double, Vector, Color, Image, cg::AffineTransform, std::string>;
  Value() = default;
  Value(double v) : v_(v) {}
  Value(float v) : v_(static_cast<double>(v)) {}
  // Integers have their own overloads because an int would otherwise be ambiguous between double
  // and float.
  Value(int v) : v_(static_cast<double>(v)) {}
  Value(long v) : v_(static_cast<double>(v)) {}
  Value(long long v) : v_(static_cast<double>(v)) {}
  Value(const Vector& v) : v_(v) {}
  Value(const Color& v) : v_(v) {}
  Value(const Image& v) : v_(v) {}
  Value(const cg::AffineTransform& v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  template <class T>
  const T* get() const {
    // Null when another type is held; a number is found only as double, even if it was given as an
    // int.
    return std::get_if<T>(&v_);
  }
  const Storage& storage() const { return v_; }

 private:
  Storage v_;
};

}  // namespace ci
