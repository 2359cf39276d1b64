/*
 * Turns a predicate format string and its arguments into a tree of nodes, and prints such trees
 * back as text. The parser splits the whole format into tokens first, then descends from OR
 * through AND and NOT to single comparisons, taking tokens and arguments strictly from left to
 * right. Each comparison it builds ends up with a key or SELF on its left side. Errors in the
 * format or its arguments are thrown as CoreDataError with the format quoted. Predicates can also
 * be joined without parsing, by wrapping existing trees in a new node.
 */
#include "platform/coredata/Predicate.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/coredata/CoreDataError.h"

namespace cd {
namespace {

using predicate_detail::Node;
using predicate_detail::Op;
using predicate_detail::Operand;

// A default-constructed token is the End marker. For Arg, text holds only the final conversion
// character, so %ld is stored as "d".
struct Token {
  enum class Kind {
    End,
    Ident,
    String,
    Integer,
    Real,
    Arg,
    Op,
    LParen,
    RParen,
    LBrace,
    RBrace,
    Comma
  };
  Kind kind = Kind::End;
  std::string text;  // identifier, string contents, operator, argument specifier
  int64_t integer = 0;
  double real = 0;
};

// Only a is folded, so b must already be upper case: "or" matches "OR", but nothing matches a
// lower-case b. The cast keeps negative char values out of toupper, where they would be undefined.
bool upperEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

class Parser {
 public:
  Parser(std::string_view format, const std::vector<PredicateArgument>& args)
      : format_(format), args_(args) {
    // Malformed tokens therefore throw from the constructor, before any argument is looked at.
    tokenize();
  }

  std::shared_ptr<const Node> parse() {
    auto node = parseOr();
    // parseOr stops at the first token it can't use. In "a == 1 b" that is b, which is reported
    // here instead of being dropped.
    if (peek().kind != Token::Kind::End) fail("unexpected '" + peek().text + "'");
    // Together with the check in nextArgument, this makes the argument count match the
    // placeholders exactly.
    if (nextArg_ != args_.size()) fail("too many arguments");
    return node;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw CoreDataError("predicate \"" + std::string(format_) + "\": " + why);
  }

  void tokenize() {
    size_t i = 0;
    const std::string_view s = format_;
    while (i < s.size()) {
      char c = s[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      Token t;
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t j = i;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
        t.kind = Token::Kind::Ident;
        t.text = std::string(s.substr(i, j - i));
        i = j;
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '-' && i + 1 < s.size() &&
                  std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
        // Starts past the first digit or the minus sign. There is no subtraction in the grammar,
        // so a minus directly before a digit belongs to the number: "a == -5" gives the integer
        // -5.
        size_t j = i + 1;
        bool real = false;
        while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) {
          if (s[j] == '.') real = true;
          ++j;
        }
        std::string text(s.substr(i, j - i));
        t.text = text;
        if (real) {
          t.kind = Token::Kind::Real;
          t.real = std::strtod(text.c_str(), nullptr);
        } else {
          t.kind = Token::Kind::Integer;
          auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), t.integer);
          // Reached when the value doesn't fit in 64 bits, such as 9223372036854775808, one above
          // the maximum.
          if (ec != std::errc()) fail("bad number " + text);
        }
        i = j;
      } else if (c == '\'' || c == '"') {
        size_t j = i + 1;
        std::string out;
        while (j < s.size() && s[j] != c) {
          // A backslash is dropped and the next character is taken literally, so 'it\'s' gives
          // it's and \n gives a plain n. A backslash at the very end of the format has nothing to
          // escape and falls through to the unterminated error.
          if (s[j] == '\\' && j + 1 < s.size()) ++j;
          out += s[j++];
        }
        if (j >= s.size()) fail("unterminated string");
        t.kind = Token::Kind::String;
        t.text = out;
        i = j + 1;
      } else if (c == '%') {
        // Length modifiers carry no meaning here: %d, %ld and %lld all become "d".
        size_t j = i + 1;
        while (j < s.size() && (s[j] == 'l' || s[j] == 'h')) ++j;
        if (j >= s.size()) fail("dangling %");
        t.kind = Token::Kind::Arg;
        // Any character is accepted at this point; argumentOperand refuses the ones it doesn't
        // support.
        t.text = std::string(1, s[j]);
        i = j + 1;
      } else if (c == '(' || c == ')' || c == '{' || c == '}' || c == ',') {
        t.kind = c == '('   ? Token::Kind::LParen
                 : c == ')' ? Token::Kind::RParen
                 : c == '{' ? Token::Kind::LBrace
                 : c == '}' ? Token::Kind::RBrace
                            : Token::Kind::Comma;
        t.text = std::string(1, c);
        ++i;
      } else {
        // The first match wins, so two-character operators must come before their one-character
        // prefixes. With "<" ahead of "<=", the text "<=" would split into "<" and "=".
        static const char* ops[] = {"==", "!=", "<>", "<=", ">=", "=<", "=>",
                                    "&&", "||", "=",  "<",  ">",  "!"};
        bool matched = false;
        for (const char* op : ops) {
          std::string_view o(op);
          if (s.substr(i, o.size()) == o) {
            t.kind = Token::Kind::Op;
            t.text = std::string(o);
            i += o.size();
            matched = true;
            break;
          }
        }
        if (!matched) fail(std::string("unexpected character '") + c + "'");
      }
      tokens_.push_back(std::move(t));
    }
    // The End marker lets peek() read without a bounds check.
    tokens_.push_back(Token{});
  }

  const Token& peek() const { return tokens_[pos_]; }
  // Moves past the token unconditionally. End is taken only in parseOperand and parseComparison,
  // and both throw at once, so pos_ is not used beyond the last token.
  Token take() { return tokens_[pos_++]; }
  bool isKeyword(const Token& t, std::string_view kw) const {
    return t.kind == Token::Kind::Ident && upperEquals(t.text, kw);
  }
  bool isOp(const Token& t, std::string_view op) const {
    return t.kind == Token::Kind::Op && t.text == op;
  }

  static std::shared_ptr<Node> combine(Node::Kind kind, std::shared_ptr<const Node> a,
                                       std::shared_ptr<const Node> b) {
    auto n = std::make_shared<Node>();
    n->kind = kind;
    n->children = {std::move(a), std::move(b)};
    return n;
  }

  // Operands come from parseAnd, so AND binds tighter: "a == 1 OR b == 2 AND c == 3" becomes Or(a,
  // And(b, c)). The loop groups to the left, so three terms joined by OR become Or(Or(a, b), c).
  std::shared_ptr<const Node> parseOr() {
    auto left = parseAnd();
    while (isKeyword(peek(), "OR") || isOp(peek(), "||")) {
      take();
      left = combine(Node::Kind::Or, left, parseAnd());
    }
    return left;
  }

  std::shared_ptr<const Node> parseAnd() {
    auto left = parseNot();
    while (isKeyword(peek(), "AND") || isOp(peek(), "&&")) {
      take();
      left = combine(Node::Kind::And, left, parseNot());
    }
    return left;
  }

  // Calls itself, so NOT can be repeated, and it covers one primary only: "NOT a == 1 AND b == 2"
  // is And(Not(a == 1), b == 2).
  std::shared_ptr<const Node> parseNot() {
    if (isKeyword(peek(), "NOT") || isOp(peek(), "!")) {
      take();
      auto n = std::make_shared<Node>();
      n->kind = Node::Kind::Not;
      n->children = {parseNot()};
      return n;
    }
    return parsePrimary();
  }

  std::shared_ptr<const Node> parsePrimary() {
    // Parentheses group whole predicates, not operands. "(a) == 1" fails, because after a the
    // parser expects an operator and finds ')'.
    if (peek().kind == Token::Kind::LParen) {
      take();
      auto inner = parseOr();
      if (peek().kind != Token::Kind::RParen) fail("missing ')'");
      take();
      return inner;
    }
    if (isKeyword(peek(), "TRUEPREDICATE") || isKeyword(peek(), "FALSEPREDICATE")) {
      auto n = std::make_shared<Node>();
      n->kind = isKeyword(take(), "TRUEPREDICATE") ? Node::Kind::True : Node::Kind::False;
      return n;
    }
    return parseComparison();
  }

  // Arguments are used up in the order their placeholders are parsed, and each one serves a single
  // placeholder.
  const PredicateArgument& nextArgument() {
    if (nextArg_ >= args_.size()) fail("too few arguments");
    return args_[nextArg_++];
  }

  Operand parseOperand() {
    Token t = take();
    Operand o;
    switch (t.kind) {
      case Token::Kind::Ident:
        // Words are compared without regard to case, so a key spelled like one of them, such as
        // "no", can't be written bare; passing it through %K works. Quoted text arrives as a
        // String token and is never treated as a keyword.
        if (upperEquals(t.text, "SELF")) {
          o.kind = Operand::Kind::Self;
        } else if (upperEquals(t.text, "NIL") || upperEquals(t.text, "NULL")) {
          o.value = Value();
        } else if (upperEquals(t.text, "YES") || upperEquals(t.text, "TRUE")) {
          o.value = true;
        } else if (upperEquals(t.text, "NO") || upperEquals(t.text, "FALSE")) {
          o.value = false;
        } else if (upperEquals(t.text, "AND") || upperEquals(t.text, "OR") ||
                   upperEquals(t.text, "NOT") || upperEquals(t.text, "IN")) {
          fail("unexpected '" + t.text + "'");
        } else {
          o.kind = Operand::Kind::Key;
          o.key = t.text;
        }
        return o;
      case Token::Kind::String:
        o.value = t.text;
        return o;
      case Token::Kind::Integer:
        o.value = t.integer;
        return o;
      case Token::Kind::Real:
        o.value = t.real;
        return o;
      case Token::Kind::LBrace: {
        o.kind = Operand::Kind::ConstantList;
        // An empty list and a trailing comma are both accepted: "{1, 2,}" holds 1 and 2. Items go
        // through parseOperand, so %@ may supply one, but keys, SELF, object IDs and nested lists
        // are refused.
        while (peek().kind != Token::Kind::RBrace) {
          Operand item = parseOperand();
          if (item.kind != Operand::Kind::Constant) fail("a list holds constants only");
          o.values.push_back(item.value);
          if (peek().kind == Token::Kind::Comma)
            take();
          else if (peek().kind != Token::Kind::RBrace)
            fail("missing '}'");
        }
        take();
        return o;
      }
      case Token::Kind::Arg:
        return argumentOperand(t.text[0]);
      default:
        // Also catches operators, commas and closing brackets where an operand should stand.
        // fail() does not return, so no value is needed after the switch.
        fail(t.kind == Token::Kind::End ? "unexpected end" : "unexpected '" + t.text + "'");
    }
  }

  Operand argumentOperand(char specifier) {
    const PredicateArgument& arg = nextArgument();
    Operand o;
    // The name becomes a key as it stands, without the keyword checks that bare words go through.
    if (specifier == 'K') {
      auto v = std::get_if<Value>(&arg);
      auto s = v ? std::get_if<std::string>(v) : nullptr;
      if (!s || s->empty()) fail("%K needs a key name");
      o.kind = Operand::Kind::Key;
      o.key = *s;
      return o;
    }
    if (specifier == 'd' || specifier == 'i' || specifier == 'u') {
      auto v = std::get_if<Value>(&arg);
      if (!v || !(std::holds_alternative<int64_t>(*v) || std::holds_alternative<bool>(*v)))
        fail("%d needs an integer");
      // A boolean is turned into the integer 0 or 1, so YES passed for %d compares as 1.
      o.value = std::holds_alternative<bool>(*v) ? Value(int64_t(std::get<bool>(*v))) : *v;
      return o;
    }
    if (specifier == 'f') {
      auto v = std::get_if<Value>(&arg);
      // Comparison with 0.0 serves as the type test: whatever compareValues finds unordered
      // against a double is refused.
      if (!v || compareValues(*v, Value(0.0)) == std::partial_ordering::unordered)
        fail("%f needs a number");
      // Integers are widened to double, so 2 becomes 2.0.
      o.value = std::holds_alternative<int64_t>(*v) ? Value(double(std::get<int64_t>(*v))) : *v;
      return o;
    }
    if (specifier != '@') fail(std::string("unsupported argument %") + specifier);
    if (auto v = std::get_if<Value>(&arg)) {
      o.value = *v;
    } else if (auto id = std::get_if<ManagedObjectID>(&arg)) {
      o.kind = Operand::Kind::ObjectID;
      o.objectID = *id;
    } else if (auto ids = std::get_if<std::vector<ManagedObjectID>>(&arg)) {
      o.kind = Operand::Kind::ObjectIDList;
      o.objectIDs = *ids;
    } else {
      // Relies on a list of values being the only alternative left. A new alternative in
      // PredicateArgument needs its own branch above, or std::get throws here.
      o.kind = Operand::Kind::ConstantList;
      o.values = std::get<std::vector<Value>>(arg);
    }
    return o;
  }

  std::shared_ptr<const Node> parseComparison() {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Comparison;
    n->lhs = parseOperand();
    Token op = take();
    // IN is spelled as a word, so it arrives as an identifier and has to be tested before the
    // operator tokens.
    if (isKeyword(op, "IN")) {
      n->op = Op::In;
    } else if (op.kind == Token::Kind::Op) {
      if (op.text == "==" || op.text == "=")
        n->op = Op::Equal;
      else if (op.text == "!=" || op.text == "<>")
        n->op = Op::NotEqual;
      else if (op.text == "<")
        n->op = Op::Less;
      else if (op.text == "<=" || op.text == "=<")
        n->op = Op::LessEqual;
      else if (op.text == ">")
        n->op = Op::Greater;
      else if (op.text == ">=" || op.text == "=>")
        n->op = Op::GreaterEqual;
      else
        fail("unexpected '" + op.text + "'");
    } else {
      fail(op.kind == Token::Kind::End ? "missing operator" : "unexpected '" + op.text + "'");
    }
    n->rhs = parseOperand();
    normalize(*n);
    return n;
  }

  // Puts the key (or SELF) on the left.
  void normalize(Node& n) {
    auto isSubject = [](const Operand& o) {
      return o.kind == Operand::Kind::Key || o.kind == Operand::Kind::Self;
    };
    // With keys on both sides the order is left as written.
    if (isSubject(n.lhs)) return;
    // IN has no mirrored form, so "1 IN tags" is refused rather than swapped.
    if (!isSubject(n.rhs) || n.op == Op::In) fail("a comparison needs a key or SELF");
    std::swap(n.lhs, n.rhs);
    // Swapping the sides mirrors the operator, it doesn't negate it: "5 < age" becomes "age > 5".
    // Equal and NotEqual read the same both ways and need no change.
    switch (n.op) {
      case Op::Less:
        n.op = Op::Greater;
        break;
      case Op::Greater:
        n.op = Op::Less;
        break;
      case Op::LessEqual:
        n.op = Op::GreaterEqual;
        break;
      case Op::GreaterEqual:
        n.op = Op::LessEqual;
        break;
      default:
        break;
    }
  }

  // This view and the reference below don't own their data, so the caller's format and arguments
  // must outlive the parser.
  std::string_view format_;
  const std::vector<PredicateArgument>& args_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  size_t nextArg_ = 0;
};

// Meant for reading, not for parsing back: quotes inside strings are not escaped, and bytes and
// UUIDs are only hinted at.
std::string describeValue(const Value& v) {
  struct V {
    std::string operator()(std::monostate) const { return "nil"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[32];
      // %g keeps six significant digits, so 0.1234567 prints as 0.123457. Its longest results,
      // such as -1.23457e-308, fit easily in the buffer.
      std::snprintf(buf, sizeof buf, "%g", d);
      return buf;
    }
    std::string operator()(bool b) const { return b ? "YES" : "NO"; }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const fnd::Date& t) const {
      // Reuses the double overload, so the seconds are rounded to six digits as well.
      return "CAST(" + (*this)(t.timeIntervalSinceReferenceDate()) + ", \"NSDate\")";
    }
    std::string operator()(const Bytes& b) const {
      return "<" + std::to_string(b.size()) + " bytes>";
    }
    std::string operator()(const fnd::UUID&) const { return "<UUID>"; }
  };
  return std::visit(V{}, v);
}

std::string describeOperand(const Operand& o) {
  switch (o.kind) {
    case Operand::Kind::Key:
      return o.key;
    case Operand::Kind::Self:
      return "SELF";
    case Operand::Kind::Constant:
      return describeValue(o.value);
    case Operand::Kind::ObjectID:
      return o.objectID.uriRepresentation().absoluteString();
    case Operand::Kind::ConstantList: {
      std::string s = "{";
      for (size_t i = 0; i < o.values.size(); ++i)
        s += (i ? ", " : "") + describeValue(o.values[i]);
      return s + "}";
    }
    case Operand::Kind::ObjectIDList: {
      std::string s = "{";
      for (size_t i = 0; i < o.objectIDs.size(); ++i)
        s += (i ? ", " : "") + o.objectIDs[i].uriRepresentation().absoluteString();
      return s + "}";
    }
  }
  return {};
}

std::string describe(const Node& n) {
  // Indexed by the numeric value of Op, so the order here must follow the enum. A new operator
  // needs its entry at the matching position.
  static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "IN"};
  switch (n.kind) {
    case Node::Kind::True:
      return "TRUEPREDICATE";
    case Node::Kind::False:
      return "FALSEPREDICATE";
    case Node::Kind::Not:
      return "NOT " + describe(*n.children[0]);
    case Node::Kind::And:
    case Node::Kind::Or: {
      // The parentheses keep nesting visible without precedence rules, as in "(a == 1 AND (b == 2
      // OR c == 3))". A node without children prints as "()".
      std::string s = "(";
      for (size_t i = 0; i < n.children.size(); ++i)
        s += (i ? (n.kind == Node::Kind::And ? " AND " : " OR ") : "") + describe(*n.children[i]);
      return s + ")";
    }
    case Node::Kind::Comparison:
      return describeOperand(n.lhs) + " " + ops[static_cast<int>(n.op)] + " " +
             describeOperand(n.rhs);
  }
  return {};
}

// Keeps the list flat, with one child per subpredicate in the given order, whereas parsed AND and
// OR nodes have exactly two children. An empty list gives a node without children, so code walking
// the tree can't assume there are two.
std::shared_ptr<const Node> compound(Node::Kind kind, const std::vector<Predicate>& subs) {
  auto n = std::make_shared<Node>();
  n->kind = kind;
  for (const auto& p : subs) n->children.push_back(std::shared_ptr<const Node>(p.rootPtr()));
  return n;
}

}  // namespace

Predicate Predicate::parse(std::string_view format, const std::vector<PredicateArgument>& args) {
  // The temporary parser lives until the end of this statement, which is long enough for its
  // borrowed format and arguments. The tree holds its own copies of keys and values.
  return Predicate(Parser(format, args).parse());
}

Predicate Predicate::truePredicate() {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::True;
  return Predicate(n);
}

Predicate Predicate::andPredicate(const std::vector<Predicate>& subpredicates) {
  return Predicate(compound(Node::Kind::And, subpredicates));
}

Predicate Predicate::orPredicate(const std::vector<Predicate>& subpredicates) {
  return Predicate(compound(Node::Kind::Or, subpredicates));
}

Predicate Predicate::notPredicate(const Predicate& predicate) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Not;
  // The existing root becomes the single child, in the same shape that parseNot builds.
  n->children = {predicate.root_};
  return Predicate(n);
}

std::string Predicate::description() const { return describe(*root_); }

}  // namespace cd
