/*
 * Formats a double as decimal text through ICU's C interface and returns it as UTF-8. Every call
 * opens its own formatter, applies the fraction limit, the rounding and an optional separator, and
 * formats into a UTF-16 buffer. The two helpers convert the separator on the way in and the result
 * on the way out. A failed open, conversion or format gives nullopt.
 */
#include "platform/foundation/NumberFormatter.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace fnd {
namespace {

// Closes the formatter on every return path, the early failures included.
struct FormatCloser {
  void operator()(UNumberFormat* f) const { unum_close(f); }
};
using FormatHandle = std::unique_ptr<UNumberFormat, FormatCloser>;

std::optional<std::u16string> utf16(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // With no buffer this call only measures: ICU reports an overflow together with the needed
  // length, so that status is not a failure here.
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string out(static_cast<size_t>(length), u'\0');
  // ICU functions do nothing when the status passed in is already a failure, so the overflow has
  // to be cleared first.
  status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

std::optional<std::string> utf8(const UChar* text, int32_t length) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t size = 0;
  u_strToUTF8(nullptr, 0, &size, text, length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::string out(static_cast<size_t>(size), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), size, nullptr, text, length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> NumberFormatter::string(double value) const {
  UErrorCode status = U_ZERO_ERROR;
  FormatHandle format(
      unum_open(UNUM_DECIMAL, nullptr, 0, localeIdentifier.c_str(), nullptr, &status));
  if (!format || U_FAILURE(status)) return std::nullopt;
  unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, maximumFractionDigits);
  // Ties go to the even neighbour: without fraction digits, 1234.5 becomes 1234 and 1235.5 becomes
  // 1236.
  unum_setAttribute(format.get(), UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
  if (groupingSeparator) {
    const auto separator = utf16(*groupingSeparator);
    if (!separator) return std::nullopt;
    unum_setSymbol(format.get(), UNUM_GROUPING_SEPARATOR_SYMBOL,
                   reinterpret_cast<const UChar*>(separator->data()),
                   static_cast<int32_t>(separator->size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
  }
  std::vector<UChar> buffer(64);
  int32_t length =
      unum_formatDouble(format.get(), value, buffer.data(), static_cast<int32_t>(buffer.size()),
                        nullptr, &status);
  // A large value can outgrow 64 units: 1e100 has 101 digits, and 33 separators when grouped by
  // threes. The reported length sizes the second attempt, with one more unit for the terminator.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    buffer.resize(static_cast<size_t>(length) + 1);
    status = U_ZERO_ERROR;
    length = unum_formatDouble(format.get(), value, buffer.data(),
                               static_cast<int32_t>(buffer.size()), nullptr, &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  return utf8(buffer.data(), length);
}

}  // namespace fnd
