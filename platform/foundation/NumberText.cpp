/*
 * Turns floating-point values into their shortest round-trip text and reads number texts back
 * strictly. Both description overloads go through describe(), which deals with NaN, infinities and
 * zeros so that layout() gets only finite, non-zero values. The parsers refuse a text that is not
 * consumed to its end.
 */
#include "platform/foundation/NumberText.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fnd {
namespace {

// Lays out the shortest round-trip digits of a finite, non-zero value the way the platform's
// description does. `positionalLimit` is 2^24 for Float and 2^53 for Double.
template <typename T>
std::string layout(T value, double positionalLimit) {
  char buf[64];
  const T magnitude = std::fabs(value);
  // Without a precision, to_chars gives the fewest digits that identify the value within type T,
  // so the float 0.1 yields one digit and not the longer digits of its double value.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  (void)ec;  // the buffer always suffices
  // buf holds d[.ddd]e±XX
  std::string_view sci(buf, end - buf);
  const size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digits += c;
  int sciExponent = 0;
  // from_chars accepts a minus but no plus, so a '+' is stepped over.
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+'), sci.data() + sci.size(),
                  sciExponent);
  // For 12.5 the buffer holds 1.25e+01, so digits is "125", sciExponent 1, e 2 and n 3.
  const int e = sciExponent + 1;  // value = 0.d1d2...dn x 10^e
  const int n = static_cast<int>(digits.size());

  std::string out = std::signbit(value) ? "-" : "";
  // 0.0001 has e = -3 and stays positional; 1e-05 has e = -4 and turns exponential.
  if (e < -3 || static_cast<double>(magnitude) > positionalLimit) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    const int x = e - 1;
    out += 'e';
    out += x < 0 ? '-' : '+';
    const int ax = x < 0 ? -x : x;
    // The exponent has at least two digits: "e-05", but "e+100".
    if (ax < 10) out += '0';
    out += std::to_string(ax);
  } else if (e <= 0) {
    out += "0.";
    // 0.00012 has e = -3, so three zeros go before "12".
    out.append(static_cast<size_t>(-e), '0');
    out += digits;
  } else if (e < n) {
    out.append(digits, 0, e);
    out += '.';
    out.append(digits, e);
  } else {
    out += digits;
    // 6500 has the digits "65" and e = 4, so two zeros are added before ".0".
    out.append(static_cast<size_t>(e - n), '0');
    out += ".0";
  }
  return out;
}

template <typename T>
std::string describe(T value, double positionalLimit) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // -0.0 compares equal to 0, so only signbit can tell the two apart.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  return layout(value, positionalLimit);
}

// Created on first use and kept, so that parsing does not depend on the locale the process has
// set.
locale_t cLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// strtof and strtod skip leading white space, so " 1" would pass the check on the end pointer.
// Empty text would pass it too, with nothing consumed, and read as 0.
bool startsWithSpaceOrNul(std::string_view text) {
  if (text.empty()) return true;
  switch (text.front()) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\0':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string description(float value) { return describe(value, 16777216.0); }
std::string description(double value) { return describe(value, 9007199254740992.0); }

std::optional<float> parseFloat(std::string_view text) {
  if (startsWithSpaceOrNul(text)) return std::nullopt;
  const std::string s(text);  // NUL-terminated; an embedded NUL stops the scan short
  char* end = nullptr;
  const float v = strtof_l(s.c_str(), &end, cLocale());
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> parseDouble(std::string_view text) {
  if (startsWithSpaceOrNul(text)) return std::nullopt;
  const std::string s(text);
  char* end = nullptr;
  const double v = strtod_l(s.c_str(), &end, cLocale());
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

std::optional<int64_t> parseInt64(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  // Only one sign is taken off. from_chars takes no sign for an unsigned type, so "+-3" fails.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  // The negative range reaches one further: a magnitude of 2^63 is valid only with a minus. It
  // does not fit int64_t, so it is returned as the minimum without negating.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  if (negative)
    return magnitude == limit ? std::numeric_limits<int64_t>::min()
                              : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

}  // namespace fnd
