/*
 * Turns dates into text and text into dates by walking one token list. tokenize splits a format
 * into runs of letters and literal text, and throws on what it does not support. string() breaks
 * an instant into local calendar fields and writes a piece for each token; date() moves a Reader
 * over the text with the same tokens, collects Fields, checks their ranges and only then computes
 * the instant. Both directions count days from 1970-01-01. ISO8601DateFormatter wraps one
 * formatter with a fixed format in UTC.
 */
#include "platform/foundation/DateFormatter.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/foundation/Error.h"

namespace fnd {
namespace {

constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kShortWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day comes last in its year.
  y -= m <= 2;
  // Integer division truncates towards zero; the shift makes negative years round down to their
  // 400-year era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year. 1 January has month index 10, giving (153 * 10 + 2) / 5 = 306
  // days after 1 March.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // itself: era 4, doe 135080, 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month, day;
};

Civil civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year. The last term matters on the
  // final day of an era: 146096 gives 399, where it would otherwise give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula above: day 306 gives index 10, which is January, and the year is
  // then raised by one.
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// `month` must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
int daysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rounds down where plain division truncates: -1 / 86400 is 0, but floorDiv gives -1, so one
// second before 1970 falls on the previous day.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Pads the digits only, with the sign in front: -5 at width 4 is "-0005". Longer numbers are never
// cut.
std::string padded(int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

// Takes seconds east of UTC: 19800 gives "+0530", or "+05:30" with the colon. Seconds beyond the
// full minute are not written.
std::string offsetText(int offset, bool colon, bool zForZero) {
  if (offset == 0 && zForZero) return "Z";
  const char sign = offset < 0 ? '-' : '+';
  const int a = offset < 0 ? -offset : offset;
  return sign + padded(a / 3600, 2) + (colon ? ":" : "") + padded(a / 60 % 60, 2);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Fields read from a text; unset fields take 1970-01-01 00:00:00.
struct Fields {
  int64_t year = 1970;
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  bool pm = false, hasAmPm = false, hour12 = false;
  // Empty means the text named no offset, and the formatter's own zone applies.
  std::optional<int> offset;
};

// A cursor over the text being parsed. literal() and name() leave it in place when they do not
// match, but digits() and offset() may have moved it before failing, so date() gives up on a
// failed field and does not retry.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool done() const { return pos_ == text_.size(); }
  bool literal(std::string_view s) {
    if (text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }
  // Reads between min and max digits.
  std::optional<int64_t> digits(int min, int max, int* count = nullptr) {
    int64_t value = 0;
    int n = 0;
    while (n < max && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_++] - '0');
      ++n;
    }
    if (n < min) return std::nullopt;
    // The number of digits read, which the value alone loses: "05" and "5" are both 5.
    if (count) *count = n;
    return value;
  }
  // Matches one of `names` ignoring case, longest first; gives its index.
  std::optional<int> name(const char* const* names, int size) {
    int best = -1;
    size_t bestLength = 0;
    for (int i = 0; i < size; ++i) {
      const std::string_view candidate(names[i]);
      if (candidate.size() > bestLength &&
          equalsIgnoringCase(text_.substr(pos_, candidate.size()), candidate)) {
        best = i;
        bestLength = candidate.size();
      }
    }
    if (best < 0) return std::nullopt;
    pos_ += bestLength;
    return best;
  }
  std::optional<int> offset() {
    if (literal("Z")) return 0;
    if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return std::nullopt;
    const int sign = text_[pos_++] == '-' ? -1 : 1;
    const auto hours = digits(2, 2);
    if (!hours) return std::nullopt;
    // The result is ignored because the colon is optional: "+05:30" and "+0530" both give 19800.
    literal(":");
    const auto minutes = digits(2, 2);
    if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    return sign * static_cast<int>(*hours * 3600 + *minutes * 60);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A token with letter 0 carries literal text; otherwise it holds a letter and its repeat count.
// "yyyy-MM" becomes y4, "-", M2.
std::vector<DateFormatter::Token> tokenize(std::string_view format) {
  std::vector<DateFormatter::Token> tokens;
  auto addLiteral = [&](std::string_view text) {
    // Neighbouring literal pieces, quoted or not, join into one token.
    if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
    tokens.back().literal += text;
  };
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == '\'') {
      if (i + 1 < format.size() && format[i + 1] == '\'') {
        addLiteral("'");
        i += 2;
        continue;
      }
      // Quoted text; a doubled quote inside stands for one quote.
      std::string text;
      size_t k = i + 1;
      for (;; ++k) {
        if (k >= format.size())
          throw Error("date format \"" + std::string(format) + "\": unterminated quote");
        if (format[k] != '\'') {
          text += format[k];
        } else if (k + 1 < format.size() && format[k + 1] == '\'') {
          text += '\'';
          ++k;
        } else {
          break;
        }
      }
      addLiteral(text);
      // The scan stopped on the closing quote, so reading goes on just after it.
      i = k + 1;
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      // Unknown letters throw instead of being copied, so a mistaken format shows when it is set;
      // plain words have to be quoted.
      if (std::string_view("yMdEahHmsSZ").find(c) == std::string_view::npos)
        throw Error("date format \"" + std::string(format) + "\": unsupported letter '" +
                    std::string(1, c) + "'");
      size_t j = i;
      while (j < format.size() && format[j] == c) ++j;
      const int count = static_cast<int>(j - i);
      if (c == 'Z' && count == 4)
        throw Error("date format \"" + std::string(format) + "\": unsupported ZZZZ");
      tokens.push_back({c, count, {}});
      i = j;
      continue;
    }
    addLiteral(format.substr(i, 1));
    ++i;
  }
  return tokens;
}

}  // namespace

DateFormatter::DateFormatter(std::string_view format, TimeZone zone) : zone_(zone) {
  setDateFormat(format);
}

void DateFormatter::setDateFormat(std::string_view format) {
  // Runs before `format_` is assigned, so a format that throws leaves the previous one in force.
  tokens_ = tokenize(format);
  format_ = std::string(format);
}

std::string DateFormatter::string(Date date) const {
  // The longest S field, capped at nine digits, fixes the rounding for the whole text.
  int fractionDigits = 0;
  for (const auto& token : tokens_)
    if (token.letter == 'S') fractionDigits = std::max(fractionDigits, std::min(token.count, 9));
  const double since1970 = date.timeIntervalSince1970();
  if (!std::isfinite(since1970) || std::fabs(since1970) > 1e14) return {};

  // Whole seconds and the fraction in units of the longest S field (rounded, so 0.123 stays 123).
  int64_t scale = 1;
  for (int i = 0; i < fractionDigits; ++i) scale *= 10;
  int64_t seconds, units = 0;
  if (fractionDigits > 0) {
    // Rounding the total lets a carry reach the seconds: 1.9996 with SSS becomes 2000 units, so 2
    // seconds and 0.
    const auto total = static_cast<int64_t>(std::llround(since1970 * static_cast<double>(scale)));
    // Rounding down keeps the fraction positive before 1970: -0.25 with SSS is -250 units, so
    // second -1 and 750.
    seconds = floorDiv(total, scale);
    units = total - seconds * scale;
  } else {
    seconds = static_cast<int64_t>(std::floor(since1970));
  }
  // The offset is looked up for this very instant, since a zone's offset can change during the
  // year.
  const int offset = zone_.secondsFromGMT(Date::fromTimeIntervalSince1970(double(seconds)));
  const int64_t local = seconds + offset;
  const int64_t days = floorDiv(local, 86400);
  const int64_t secondOfDay = local - days * 86400;
  const Civil civil = civilFromDays(days);
  const int hour = static_cast<int>(secondOfDay / 3600);
  const int minute = static_cast<int>(secondOfDay / 60 % 60);
  const int second = static_cast<int>(secondOfDay % 60);
  // The remainder of a negative day count is -6 to 0, and adding 11 makes it positive. Day 0 gives
  // 11 % 7 = 4, Thursday.
  const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday

  std::string out;
  for (const auto& token : tokens_) {
    const int n = token.count;
    switch (token.letter) {
      case 0:
        out += token.literal;
        break;
      case 'y':
        // The double remainder keeps two-digit years positive for negative years.
        out += n == 2 ? padded(((civil.year % 100) + 100) % 100, 2) : padded(civil.year, n);
        break;
      case 'M':
        out += n >= 4   ? kMonths[civil.month - 1]
               : n == 3 ? kShortMonths[civil.month - 1]
                        : padded(civil.month, n);
        break;
      case 'd':
        out += padded(civil.day, n);
        break;
      case 'E':
        out += n >= 4 ? kWeekdays[weekday] : kShortWeekdays[weekday];
        break;
      case 'a':
        out += hour < 12 ? "AM" : "PM";
        break;
      case 'h':
        // Hours 0 and 12 both show as 12.
        out += padded(hour % 12 == 0 ? 12 : hour % 12, n);
        break;
      case 'H':
        out += padded(hour, n);
        break;
      case 'm':
        out += padded(minute, n);
        break;
      case 's':
        out += padded(second, n);
        break;
      case 'S':
        // Shorter S fields take the leading digits of the longest one, so they are cut and not
        // rounded again.
        out += padded(units, fractionDigits).substr(0, static_cast<size_t>(n));
        break;
      case 'Z':
        // Five letters give "+05:30" and "Z" for zero; the shorter forms give "+0530" and "+0000".
        out += n == 5 ? offsetText(offset, true, true) : offsetText(offset, false, false);
        break;
    }
  }
  return out;
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
  Reader reader(text);
  Fields f;
  for (size_t i = 0; i < tokens_.size(); ++i) {
    const Token& token = tokens_[i];
    const int n = token.count;
    // Fields written with two or more letters take exactly that many digits (the year at least).
    const int min = n >= 2 ? n : 1;
    const int max = n >= 2 ? n : 2;
    switch (token.letter) {
      case 0:
        if (!reader.literal(token.literal)) return std::nullopt;
        break;
      case 'y': {
        int count = 0;
        const auto v = reader.digits(n == 2 ? 2 : n, n == 2 ? 2 : 9, &count);
        if (!v) return std::nullopt;
        f.year = *v;
        if (n == 2) {
          // Two-digit years fall in the 100 years that start 80 years ago.
          const int64_t start =
              civilFromDays(
                  floorDiv(static_cast<int64_t>(Date::now().timeIntervalSince1970()), 86400))
                  .year -
              80;
          // In 2026 the window starts at 1946: 46 gives 1946, while 45 first gives 1945 and is
          // moved on to 2045.
          f.year = start - ((start % 100) + 100) % 100 + *v;
          if (f.year < start) f.year += 100;
        }
        break;
      }
      case 'M':
        if (n >= 3) {
          const auto index = n == 3 ? reader.name(kShortMonths, 12) : reader.name(kMonths, 12);
          if (!index) return std::nullopt;
          f.month = *index + 1;
        } else {
          const auto v = reader.digits(min, max);
          if (!v) return std::nullopt;
          f.month = static_cast<int>(*v);
        }
        break;
      case 'd':
      case 'h':
      case 'H':
      case 'm':
      case 's': {
        const auto v = reader.digits(min, max);
        if (!v) return std::nullopt;
        const int value = static_cast<int>(*v);
        if (token.letter == 'd') f.day = value;
        if (token.letter == 'h') {
          // Kept as read until all tokens are done, since the AM/PM marker may come before or
          // after the hour.
          f.hour = value;
          f.hour12 = true;
        }
        if (token.letter == 'H') f.hour = value;
        if (token.letter == 'm') f.minute = value;
        if (token.letter == 's') f.second = value;
        break;
      }
      case 'S': {
        int count = 0;
        const auto v = reader.digits(1, 9, &count);
        if (!v) return std::nullopt;
        // Divides by the number of digits read, so "5" is 0.5 and "05" is 0.05.
        f.fraction = static_cast<double>(*v) / std::pow(10.0, count);
        break;
      }
      case 'E':
        // The weekday must be a known name but is not compared with the date.
        if (!(n >= 4 ? reader.name(kWeekdays, 7) : reader.name(kShortWeekdays, 7)))
          return std::nullopt;
        break;
      case 'a': {
        static constexpr const char* kMarkers[] = {"AM", "PM"};
        const auto index = reader.name(kMarkers, 2);
        if (!index) return std::nullopt;
        f.hasAmPm = true;
        f.pm = *index == 1;
        break;
      }
      case 'Z':
        f.offset = reader.offset();
        if (!f.offset) return std::nullopt;
        break;
    }
  }
  // Text left over after the last token makes the whole parse fail.
  if (!reader.done()) return std::nullopt;

  // The month is tested first because daysInMonth indexes its table with it.
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month))
    return std::nullopt;
  if (f.hour12) {
    if (f.hour < 1 || f.hour > 12) return std::nullopt;
    // 12 AM becomes 0 and 12 PM stays 12; without a marker the hour is taken as AM.
    f.hour = f.hour % 12 + (f.pm ? 12 : 0);
  } else if (f.hour > 23 || (f.hasAmPm && f.hour > 12)) {
    // An H field next to a marker may go up to 12 only; below, 1 with PM becomes 13.
    return std::nullopt;
  } else if (f.hasAmPm && f.pm && f.hour < 12) {
    f.hour += 12;
  }
  if (f.minute > 59 || f.second > 59) return std::nullopt;

  // Reads the fields as if they were UTC; subtracting the offset then gives the real instant.
  const int64_t fieldsAsUTC =
      daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
  int64_t utc;
  if (f.offset) {
    utc = fieldsAsUTC - *f.offset;
  } else {
    // The zone's offset at the instant itself: guess with the offset at the wall time, refine.
    const auto offsetAt = [&](int64_t t) {
      return zone_.secondsFromGMT(Date::fromTimeIntervalSince1970(static_cast<double>(t)));
    };
    // Example: a zone goes from -5 h to -4 h at 07:00 UTC and the text says 03:30 that day. The
    // offset at 03:30 UTC is still -5 h, giving 08:30; the offset there is -4 h, giving the right
    // 07:30.
    utc = fieldsAsUTC - offsetAt(fieldsAsUTC);
    utc = fieldsAsUTC - offsetAt(utc);
  }
  return Date::fromTimeIntervalSince1970(static_cast<double>(utc) + f.fraction);
}

// UTC governs the output only: parsed text has to carry "Z" or an offset, and that one is used.
// The flag also decides what is accepted: with it a fraction is required, without it a fraction is
// refused.
ISO8601DateFormatter::ISO8601DateFormatter(bool withFractionalSeconds)
    : formatter_(
          withFractionalSeconds ? "yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ" : "yyyy-MM-dd'T'HH:mm:ssZZZZZ",
          TimeZone::utc()) {}

std::string ISO8601DateFormatter::string(Date date) const { return formatter_.string(date); }

std::optional<Date> ISO8601DateFormatter::date(std::string_view text) const {
  return formatter_.date(text);
}

}  // namespace fnd
