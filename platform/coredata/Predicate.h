#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/coredata/ManagedObjectID.h"
#include "platform/coredata/Value.h"

namespace cd {

class ManagedObject;

// One argument of a predicate format: a value for %@ and %d (nil, number, string, date, ...), a
// key name for %K (a string), an object or its ID, or an array for IN.
using PredicateArgument =
    std::variant<Value, ManagedObjectID, std::vector<ManagedObjectID>, std::vector<Value>>;

namespace predicate_detail {
struct Node;
}

// A filter of a fetch request, parsed from a format string such as
// "folderName != nil AND (thumbnailFileName == nil OR thumbnailFileName == '')".
// Supported: comparisons ==, =, !=, <>, <, >, <=, >=, IN; AND/&&, OR/||, NOT/!, parentheses;
// SELF; nil/NULL; TRUEPREDICATE/FALSEPREDICATE; YES/NO/TRUE/FALSE; quoted strings, numbers;
// arguments %@, %d, %i, %ld, %f and %K. Arguments are always bound, never spliced into SQL.
class Predicate {
 public:
  // Throws CoreDataError on a malformed format or a wrong number of arguments.
  static Predicate parse(std::string_view format, const std::vector<PredicateArgument>& args = {});
  template <class... Args>
  static Predicate format(std::string_view format, Args&&... args) {
    return parse(format, {toArgument(std::forward<Args>(args))...});
  }
  static Predicate truePredicate();
  static Predicate andPredicate(const std::vector<Predicate>& subpredicates);
  static Predicate orPredicate(const std::vector<Predicate>& subpredicates);
  static Predicate notPredicate(const Predicate& predicate);

  const predicate_detail::Node& root() const { return *root_; }
  const std::shared_ptr<const predicate_detail::Node>& rootPtr() const { return root_; }
  // The predicate written back as a format with its arguments inline (for messages).
  std::string description() const;

 private:
  explicit Predicate(std::shared_ptr<const predicate_detail::Node> root) : root_(std::move(root)) {}

  static PredicateArgument toArgument(const char* s) { return Value(std::string(s)); }
  static PredicateArgument toArgument(const std::string& s) { return Value(s); }
  static PredicateArgument toArgument(std::string_view s) { return Value(std::string(s)); }
  static PredicateArgument toArgument(std::nullptr_t) { return Value(); }
  static PredicateArgument toArgument(bool b) { return Value(b); }
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) static PredicateArgument
      toArgument(T i) {
    return Value(int64_t(i));
  }
  static PredicateArgument toArgument(const fnd::Date& d) { return Value(d); }
  static PredicateArgument toArgument(const fnd::UUID& u) { return Value(u); }
  static PredicateArgument toArgument(double d) { return Value(d); }
  static PredicateArgument toArgument(float f) { return Value(double(f)); }
  static PredicateArgument toArgument(const Value& v) { return v; }
  static PredicateArgument toArgument(const ManagedObjectID& id) { return id; }
  static PredicateArgument toArgument(const std::vector<ManagedObjectID>& ids) { return ids; }
  static PredicateArgument toArgument(const std::vector<Value>& vs) { return vs; }
  static PredicateArgument toArgument(const PredicateArgument& a) { return a; }

  std::shared_ptr<const predicate_detail::Node> root_;
};

namespace predicate_detail {

enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, In };

// One side of a comparison.
struct Operand {
  enum class Kind {
    Key,
    Self,
    Constant,
    ObjectID,
    ConstantList,
    ObjectIDList
  } kind = Kind::Constant;
  std::string key;
  Value value;
  ManagedObjectID objectID;
  std::vector<Value> values;
  std::vector<ManagedObjectID> objectIDs;
};

struct Node {
  enum class Kind { True, False, And, Or, Not, Comparison } kind = Kind::True;
  std::vector<std::shared_ptr<const Node>> children;
  Operand lhs, rhs;
  Op op = Op::Equal;
};

}  // namespace predicate_detail
}  // namespace cd
