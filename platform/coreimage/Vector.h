/*
 * Stores up to four doubles in a fixed array with a count of how many were given.
 */
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

namespace ci {

// CIVector: one to four doubles. Missing components read as 0.
class Vector {
 public:
  Vector() = default;
  Vector(double x, double y) : v_{x, y, 0, 0}, count_(2) {}
  Vector(double x, double y, double z) : v_{x, y, z, 0}, count_(3) {}
  Vector(double x, double y, double z, double w) : v_{x, y, z, w}, count_(4) {}

  std::size_t count() const { return count_; }
  // The check covers unset components and any index past the array.
  double value(std::size_t i) const { return i < count_ ? v_[i] : 0.0; }
  double x() const { return v_[0]; }
  double y() const { return v_[1]; }
  double z() const { return v_[2]; }
  double w() const { return v_[3]; }

  // The count takes part, so (1, 2) and (1, 2, 0) differ.
  friend bool operator==(const Vector&, const Vector&) = default;

 private:
  std::array<double, 4> v_{};
  std::size_t count_ = 0;
};

}  // namespace ci
