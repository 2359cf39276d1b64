#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

namespace fnd {

// Fixed-format dates in the Gregorian calendar with English month and weekday names and an
// AM/PM marker, as the POSIX English locale writes them. Pattern letters: y (yy is the two-digit
// year), M (M, MM, MMM, MMMM), d, E (EEE, EEEE), a, h, H, m, s, S (fraction digits),
// Z (Z is "+0100", ZZZZZ is "+01:00" or "Z"); text in single quotes is literal, '' is a quote.
// The time zone is the device's unless set.
class DateFormatter {
 public:
  DateFormatter() = default;
  explicit DateFormatter(std::string_view format, TimeZone zone = TimeZone::current());

  // Throws Error naming the letter when the format holds a letter not listed above.
  void setDateFormat(std::string_view format);
  const std::string& dateFormat() const { return format_; }
  void setTimeZone(TimeZone zone) { zone_ = zone; }
  const TimeZone& timeZone() const { return zone_; }

  std::string string(Date date) const;
  // The date the whole text stands for; nullopt when the text does not match the format or names
  // no real date or time (a 30 February, an hour 25).
  std::optional<Date> date(std::string_view text) const;

  struct Token {
    char letter = 0;  // 0 for literal text
    int count = 0;
    std::string literal;
  };

 private:
  std::string format_;
  std::vector<Token> tokens_;
  TimeZone zone_ = TimeZone::current();
};

// The Internet date-time form, "2024-03-05T14:07:09Z", optionally with milliseconds
// ("2024-03-05T14:07:09.123Z"). Written in UTC; read with "Z" or a "+02:00" offset. With
// fractional seconds set, text without them does not parse, and the other way round.
class ISO8601DateFormatter {
 public:
  explicit ISO8601DateFormatter(bool withFractionalSeconds = false);
  std::string string(Date date) const;
  std::optional<Date> date(std::string_view text) const;

 private:
  DateFormatter formatter_;
};

}  // namespace fnd
