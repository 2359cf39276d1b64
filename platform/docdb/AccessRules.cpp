/*
 * Turns a JSON rules file into ordered pattern rules and decides requests against them. Parsing is
 * strict: anything unknown or malformed throws with the source's name, so a typing error cannot
 * quietly change who has access. Evaluation walks the rules in file order, lets the first pattern
 * that matches decide, and grants as soon as one of its conditions holds. The same parsed rules
 * can also be written out in an explicit form for a server. Documents and the realtime tree keep
 * separate lists but share the parser and the evaluator.
 */
#include "platform/docdb/AccessRules.h"

#include <algorithm>
#include <map>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"

namespace svc {
namespace {

[[noreturn]] void bad(std::string_view source, const std::string& what) {
  throw AccessRulesError("access rules \"" + std::string(source) + "\": " + what);
}

// The size check makes a bare "{}" a literal segment, so a wildcard has a name of at least one
// character.
bool isWildcard(const std::string& segment) {
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

}  // namespace

AccessRules AccessRules::load(const std::filesystem::path& file) {
  std::string text;
  try {
    // File errors are rethrown as AccessRulesError, so callers handle one type for unreadable and
    // for malformed rules.
    text = fnd::readString(file);
  } catch (const fnd::FileError& e) {
    throw AccessRulesError(std::string("access rules: ") + e.what());
  }
  return parse(text, file.string());
}

AccessRules AccessRules::parse(std::string_view text, std::string_view source) {
  fnd::Json json;
  try {
    json = fnd::parseJSON(text);
  } catch (const fnd::JSONError& e) {
    bad(source, e.what());
  }
  if (!json.is_object()) bad(source, "not an object");
  for (const auto& [key, value] : json.items())
    if (key != "documents" && key != "realtime") bad(source, "unknown section \"" + key + "\"");
  AccessRules rules;
  rules.documents_ = parseRules(json, "documents", source);
  rules.realtime_ = parseRules(json, "realtime", source);
  return rules;
}

std::vector<AccessRules::Rule> AccessRules::parseRules(const fnd::Json& json,
                                                       std::string_view section,
                                                       std::string_view source) {
  std::vector<Rule> out;
  // A missing section gives an empty list, and with no rule to match every request to it is
  // refused.
  if (!json.contains(section)) return out;
  const auto& list = json.at(std::string(section));
  if (!list.is_array()) bad(source, std::string(section) + " is not an array");
  for (const auto& entry : list) {
    if (!entry.is_object() || !entry.contains("match") || !entry["match"].is_string())
      bad(source, "a rule without a \"match\" pattern in " + std::string(section));
    const std::string match = entry["match"];
    Rule rule;
    std::vector<std::string> names;
    size_t start = 0;
    // The bound includes match.size() so that a trailing slash is noticed: "users/" leaves start
    // at 6, the text's size, and the empty segment found there is rejected. An empty pattern fails
    // the same way.
    while (start <= match.size()) {
      const size_t slash = match.find('/', start);
      std::string segment = match.substr(start, slash == std::string::npos ? match.npos : slash - start);
      if (segment.empty()) bad(source, "empty segment in \"" + match + "\"");
      if (segment == "**") {
        if (slash != std::string::npos) bad(source, "\"**\" not last in \"" + match + "\"");
        rule.rest = true;
        break;
      }
      if (isWildcard(segment)) names.push_back(segment.substr(1, segment.size() - 2));
      rule.pattern.push_back(std::move(segment));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    const auto conditions = [&](const fnd::Json& value, const std::string& op) {
      if (!value.is_array()) bad(source, "\"" + op + "\" of \"" + match + "\" is not an array");
      std::vector<Condition> conds;
      for (const auto& item : value) {
        if (!item.is_string()) bad(source, "a condition of \"" + match + "\" is not text");
        const std::string text = item;
        const auto colon = text.find(':');
        const std::string head = text.substr(0, colon);
        const std::string arg = colon == std::string::npos ? "" : text.substr(colon + 1);
        Condition c;
        if (head == "anyone") c.kind = Condition::Kind::anyone;
        else if (head == "signedIn") c.kind = Condition::Kind::signedIn;
        else if (head == "admin") c.kind = Condition::Kind::admin;
        else if (head == "owner") c.kind = Condition::Kind::owner;
        else if (head == "author") c.kind = Condition::Kind::author;
        else bad(source, "unknown condition \"" + text + "\" in \"" + match + "\"");
        const bool needsArg = c.kind == Condition::Kind::owner || c.kind == Condition::Kind::author;
        // The colon must be there exactly when the kind takes an argument: "owner", "owner:" and
        // "signedIn:" are all rejected.
        if (needsArg != (colon != std::string::npos) || (needsArg && arg.empty()))
          bad(source, "condition \"" + text + "\" in \"" + match + "\" is malformed");
        // An owner condition must name a wildcard of its own pattern, otherwise it could never
        // hold. The field of an author condition is known only from the documents, so it is not
        // checked here.
        if (c.kind == Condition::Kind::owner &&
            std::find(names.begin(), names.end(), arg) == names.end())
          bad(source, "condition \"" + text + "\" names no segment of \"" + match + "\"");
        c.name = arg;
        conds.push_back(std::move(c));
      }
      return conds;
    };
    // "write" is held back until all keys are read, so a specific operation wins wherever it
    // stands in the entry. An empty list counts as given: with "delete": [] beside "write",
    // deletes stay refused.
    std::optional<std::vector<Condition>> write;
    for (const auto& [op, value] : entry.items()) {
      if (op == "match") continue;
      auto conds = conditions(value, op);
      if (op == "read") rule.get = conds;
      else if (op == "list") rule.list = conds;
      else if (op == "create") rule.create = conds;
      else if (op == "update") rule.update = conds;
      else if (op == "delete") rule.remove = conds;
      else if (op == "write") write = conds;
      else bad(source, "unknown operation \"" + op + "\" in \"" + match + "\"");
    }
    if (write) {
      if (!rule.create) rule.create = write;
      if (!rule.update) rule.update = write;
      if (!rule.remove) rule.remove = write;
    }
    out.push_back(std::move(rule));
  }
  return out;
}

// Needs request.segments to be set. The other pointers, the uid and isAdmin may be empty, which
// only limits the conditions that can hold.
bool AccessRules::allows(const std::vector<Rule>& rules, const Request& request) {
  const auto& segments = *request.segments;
  // A list is checked against the rules of the collection's documents, with the id unknown.
  const size_t length = segments.size() + (request.operation == AccessOperation::list ? 1 : 0);
  for (const auto& rule : rules) {
    if (rule.rest ? length < rule.pattern.size() : length != rule.pattern.size()) continue;
    std::map<std::string, std::string> bound;
    bool matches = true;
    for (size_t i = 0; i < rule.pattern.size() && matches; ++i) {
      const auto& p = rule.pattern[i];
      if (i >= segments.size()) {
        // Listing "users" has one segment but length 2, so "users/{userId}" matches with nothing
        // bound for the id. A literal such as "users/alice" does not match, as it covers one
        // document and not the collection.
        matches = isWildcard(p);  // the unknown id of a list
      } else if (isWildcard(p)) {
        bound[p.substr(1, p.size() - 2)] = segments[i];
      } else {
        matches = p == segments[i];
      }
    }
    if (!matches) continue;

    const std::optional<std::vector<Condition>>* conds = nullptr;
    switch (request.operation) {
      case AccessOperation::get: conds = &rule.get; break;
      case AccessOperation::list: conds = &rule.list; break;
      case AccessOperation::create: conds = &rule.create; break;
      case AccessOperation::update: conds = &rule.update; break;
      case AccessOperation::remove: conds = &rule.remove; break;
    }
    // A matching rule that leaves the operation out ends the search with a refusal. Later, broader
    // rules are not tried, so specific patterns must come before general ones.
    if (!*conds) return false;
    const auto holdsUid = [&](const DocumentData* data, const std::string& field) {
      if (!data) return true;  // nothing stored yet, or nothing written
      const auto it = data->find(field);
      const auto* text = it == data->end() ? nullptr : it->second.as<std::string>();
      // A field that is absent or not text does not hold the uid.
      return text && *text == *request.uid;
    };
    for (const auto& c : **conds) {
      if (c.kind == Condition::Kind::anyone) return true;
      // Past this point each condition needs a user. Skipping instead of returning lets a later
      // "anyone" still grant.
      if (!request.uid || request.uid->empty()) continue;
      switch (c.kind) {
        case Condition::Kind::signedIn: return true;
        case Condition::Kind::admin:
          // The callback runs only when this condition is reached, so conditions listed before it
          // can grant without the lookup.
          if (request.isAdmin && request.isAdmin()) return true;
          break;
        case Condition::Kind::owner: {
          // In a list the document's id is unbound, so an owner condition on that segment does not
          // hold, while one on an earlier segment still can.
          const auto it = bound.find(c.name);
          if (it != bound.end() && it->second == *request.uid) return true;
          break;
        }
        case Condition::Kind::author:
          // A create is judged by the written document, a delete by the stored one, and an update
          // by both, so nobody can take over another's document or give theirs away. At least one
          // must be present, because holdsUid() accepts a null.
          if (request.operation != AccessOperation::list &&
              request.operation != AccessOperation::get && (request.stored || request.written) &&
              holdsUid(request.stored, c.name) && holdsUid(request.written, c.name))
            return true;
          if (request.operation == AccessOperation::get && request.stored &&
              holdsUid(request.stored, c.name))
            return true;
          break;
        case Condition::Kind::anyone: break;
      }
    }
    return false;
  }
  return false;
}

fnd::Json AccessRules::serverForm() const {
  // Indexed by the value of Condition::Kind, so the names must stay in the enum's order.
  static constexpr const char* kKinds[] = {"anyone", "signedIn", "admin", "owner", "author"};
  const auto section = [](const std::vector<Rule>& rules) {
    fnd::Json out = fnd::Json::array();
    for (const auto& rule : rules) {
      fnd::Json operations = fnd::Json::object();
      const std::pair<const char*, const std::optional<std::vector<Condition>>*> ops[] = {
          {"get", &rule.get},       {"list", &rule.list},     {"create", &rule.create},
          {"update", &rule.update}, {"remove", &rule.remove},
      };
      for (const auto& [name, conds] : ops) {
        // Operations without conditions are left out, while an empty list is written as an empty
        // array. Both grant nothing.
        if (!*conds) continue;
        fnd::Json list = fnd::Json::array();
        for (const auto& c : **conds)
          list.push_back({{"kind", kKinds[static_cast<int>(c.kind)]}, {"name", c.name}});
        operations[name] = std::move(list);
      }
      out.push_back({{"pattern", rule.pattern}, {"rest", rule.rest}, {"operations", operations}});
    }
    return out;
  };
  return {{"documents", section(documents_)}, {"realtime", section(realtime_)}};
}

bool AccessRules::allowsDocument(const Request& request) const {
  return allows(documents_, request);
}

bool AccessRules::allowsRealtime(const Request& request) const { return allows(realtime_, request); }

}  // namespace svc
