#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/JSON.h"

namespace mirvok {

// A crop proportion: width : height as given (18 : 32 stays 18 : 32), the picture's own, none,
// or a square.
class AspectRatio {
 public:
  struct Ratio {
    int64_t width = 0, height = 0;
    friend bool operator==(const Ratio&, const Ratio&) = default;
  };
  struct Original {
    friend bool operator==(const Original&, const Original&) = default;
  };
  struct FreeForm {
    friend bool operator==(const FreeForm&, const FreeForm&) = default;
  };
  struct Square {
    friend bool operator==(const Square&, const Square&) = default;
  };
  using Value = std::variant<Ratio, Original, FreeForm, Square>;

  AspectRatio() : value_(FreeForm{}) {}
  static AspectRatio ratio(int64_t width, int64_t height) {
    return AspectRatio(Ratio{width, height});
  }
  static AspectRatio original() { return AspectRatio(Original{}); }
  static AspectRatio freeForm() { return AspectRatio(FreeForm{}); }
  static AspectRatio square() { return AspectRatio(Square{}); }

  const Value& value() const { return value_; }
  const Ratio* asRatio() const { return std::get_if<Ratio>(&value_); }
  bool isOriginal() const { return std::holds_alternative<Original>(value_); }
  bool isSquare() const { return std::holds_alternative<Square>(value_); }

  // "ORIGINAL", "FREEFORM", "SQUARE", or the two numbers joined by ":" ("9:16").
  std::string description() const;
  // The reading of a stored text: the three names exactly, else two base-10 64-bit integers
  // between colons (empty pieces dropped); anything else, and a zero component, is free form.
  static AspectRatio fromDescription(std::string_view text);

  // {"description": text}.
  fnd::Json json() const;
  // A missing or null "description" is free form; throws fnd::JSONError for a value that is
  // not an object or a "description" that is not text.
  static AspectRatio fromJSON(const fnd::Json& json);

  // Width and height swapped for a ratio; the other cases unchanged.
  AspectRatio turned() const;
  // width / height of a ratio when it is a positive finite number; nothing otherwise (such a
  // ratio locks nothing).
  std::optional<double> lockValue() const;

  friend bool operator==(const AspectRatio&, const AspectRatio&) = default;

 private:
  explicit AspectRatio(Value v) : value_(v) {}
  Value value_;
};

}  // namespace mirvok
