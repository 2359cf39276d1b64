/*
 * Orders and equates attribute values: valuesEqual settles nil itself and leaves the rest to
 * compareValues, which tries exact integers first, then mixed numbers as doubles, then two values
 * of the same kind.
 */
#include "platform/coredata/Value.h"

namespace cd {
namespace {

std::optional<double> asNumber(const Value& v) {
  if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

}  // namespace

std::partial_ordering compareValues(const Value& a, const Value& b) {
  if (isNil(a) || isNil(b)) return std::partial_ordering::unordered;
  auto ia = std::get_if<int64_t>(&a);
  auto ib = std::get_if<int64_t>(&b);
  // Integers stay integers here, because as doubles 2^53 and 2^53 + 1 would compare equal.
  if (ia && ib) return *ia <=> *ib;
  auto na = asNumber(a), nb = asNumber(b);
  if (na && nb) return *na <=> *nb;
  // Past this check both hold the same alternative, so the std::get calls below cannot throw.
  if (a.index() != b.index()) return std::partial_ordering::unordered;
  if (auto s = std::get_if<std::string>(&a)) {
    int c = s->compare(std::get<std::string>(b));
    return c < 0 ? std::partial_ordering::less
                 : (c > 0 ? std::partial_ordering::greater : std::partial_ordering::equivalent);
  }
  if (auto t = std::get_if<fnd::Date>(&a)) return *t <=> std::get<fnd::Date>(b);
  if (auto d = std::get_if<Bytes>(&a)) return *d <=> std::get<Bytes>(b);
  if (auto u = std::get_if<fnd::UUID>(&a)) return *u <=> std::get<fnd::UUID>(b);
  return std::partial_ordering::unordered;
}

bool valuesEqual(const Value& a, const Value& b) {
  // compareValues reports two nils as unordered, so without this line nil would not equal nil.
  if (isNil(a) || isNil(b)) return isNil(a) && isNil(b);
  return compareValues(a, b) == std::partial_ordering::equivalent;
}

}  // namespace cd
