/*
 * Translates between the errors and credentials used in code and their form on the wire, and
 * bounds a request's body before it is parsed. One table ties each error code to its name and
 * status: the sending side writes status and name from it, and the receiving side trusts the name
 * first and falls back on the status. The functions keep no state, so they can be called from any
 * thread.
 */
#include "platform/docdb/ServiceProtocol.h"

#include <array>
#include <utility>

#include "platform/foundation/JSON.h"

namespace svc::service {
namespace {

struct CodeEntry {
  DocumentErrorCode code;
  const char* name;
  int status;
};
// Order matters where statuses repeat: codeOfStatus takes the first match, so a bare 500 reads as
// internal, and dataLoss or unknown come back only through their names.
constexpr std::array<CodeEntry, 10> kCodes{{
    {DocumentErrorCode::invalidArgument, "invalidArgument", 400},
    {DocumentErrorCode::unauthenticated, "unauthenticated", 401},
    {DocumentErrorCode::permissionDenied, "permissionDenied", 403},
    {DocumentErrorCode::notFound, "notFound", 404},
    {DocumentErrorCode::alreadyExists, "alreadyExists", 409},
    {DocumentErrorCode::resourceExhausted, "resourceExhausted", 429},
    {DocumentErrorCode::internal, "internal", 500},
    {DocumentErrorCode::unavailable, "unavailable", 503},
    {DocumentErrorCode::dataLoss, "dataLoss", 500},
    {DocumentErrorCode::unknown, "unknown", 500},
}};

}  // namespace

int statusOf(DocumentErrorCode code) {
  for (const auto& e : kCodes)
    if (e.code == code) return e.status;
  return 500;
}

DocumentErrorCode codeOfStatus(int status) {
  if (status == 504) return DocumentErrorCode::unavailable;
  for (const auto& e : kCodes)
    if (e.status == status) return e.code;
  // Statuses outside the table: 502 becomes unavailable, 418 becomes unknown.
  return status >= 500 ? DocumentErrorCode::unavailable : DocumentErrorCode::unknown;
}

const char* nameOf(DocumentErrorCode code) {
  for (const auto& e : kCodes)
    if (e.code == code) return e.name;
  return "unknown";
}

std::optional<DocumentErrorCode> codeNamed(std::string_view name) {
  for (const auto& e : kCodes)
    if (name == e.name) return e.code;
  return std::nullopt;
}

std::string failureBody(const DocumentDatabaseError& error) {
  return fnd::serializeJSON({{"code", nameOf(error.errorCode())}, {"message", error.what()}});
}

// A known name in the body outranks the status: 500 with "dataLoss" gives dataLoss. An unknown
// name falls through to the status, and the body's message is dropped with it.
DocumentDatabaseError failureOf(int status, std::string_view body) {
  // A proxy's own page, or a body cut short, still gives the status's code.
  try {
    const auto json = fnd::parseJSON(body);
    if (json.is_object() && json.contains("code") && json["code"].is_string() &&
        json.contains("message") && json["message"].is_string())
      if (const auto code = codeNamed(json["code"].get<std::string>()))
        return DocumentDatabaseError(*code, json["message"].get<std::string>());
  } catch (const fnd::JSONError&) {
  }
  return DocumentDatabaseError(codeOfStatus(status),
                               "document service: answered " + std::to_string(status));
}

std::optional<Credentials> parseAuthorization(std::string_view header) {
  constexpr std::string_view kScheme = "Bearer ";
  if (!header.starts_with(kScheme)) return std::nullopt;
  header.remove_prefix(kScheme.size());
  // Split at the first colon, so "Bearer a:b:c" gives uid "a" and secret "b:c". A uid therefore
  // can't contain a colon, though a secret may.
  const auto colon = header.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == header.size())
    return std::nullopt;
  return Credentials{std::string(header.substr(0, colon)), std::string(header.substr(colon + 1))};
}

std::string authorization(const Credentials& caller) {
  return "Bearer " + caller.uid + ":" + caller.secret;
}

// Tracks only strings, brackets and colons. {"a":{"b":1}} counts two members and depth two;
// brackets and colons inside strings don't count.
void checkBodyBounds(std::string_view text, size_t maxDepth) {
  auto refuse = [](const std::string& why) {
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument, "request refused: " + why);
  };
  if (text.size() > kMaxBodyBytes)
    refuse("the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
  size_t depth = 0;
  size_t members = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in \" doesn't end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '{':
      case '[':
        if (++depth > maxDepth)
          refuse("objects and arrays nest deeper than " + std::to_string(maxDepth) + " levels");
        break;
      case '}':
      case ']':
        // A stray closing bracket would otherwise wrap the unsigned depth round to a huge value
        // and get malformed text refused here for its depth.
        if (depth > 0) --depth;
        break;
      // Outside strings, valid JSON has exactly one colon per object member, so counting colons
      // counts members.
      case ':':
        if (++members > kMaxMembers)
          refuse("more than " + std::to_string(kMaxMembers) + " members in all");
        break;
      default:
        break;
    }
  }
}

}  // namespace svc::service
