#pragma once

// What the apps and the document service say to each other: HTTP with JSON.
//
//   POST /v1/sign-up                                  200 {"uid": "…", "secret": "…"}
//   GET  /v1/document?path=P                          200 the document's text; 404 none stored
//   GET  /v1/collection?path=C                        200 {"documents": [["id", "text"], …]}
//   POST /v1/document?path=P&mode=set|merge|create|remove
//        body: the document's text (none for remove)  204
//   GET  /v1/tree?at=["a","b"]                        200 the branch's text; 404 none
//   POST /v1/tree?at=["a","b"]   body: a JSON value     204
//   GET  /v1/changes                                  200 text/event-stream
//
// A caller signs each request with "Authorization: Bearer <uid>:<secret>"; sign-up and what
// anyone may read need none. Texts are the document codec's (DocumentCodec.h), sent as they are
// stored. A change stream sends "data: <collection>\n\n" for each change ("" for the realtime
// tree, "*" when the place is not known) and a ": \n\n" comment while nothing changes. A failure
// has the status of its code and the body {"code": "<name>", "message": "…"}.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/docdb/DocumentDatabaseError.h"

namespace svc::service {

inline constexpr const char* kSignUp = "/v1/sign-up";
inline constexpr const char* kDocument = "/v1/document";
inline constexpr const char* kCollection = "/v1/collection";
inline constexpr const char* kTree = "/v1/tree";
inline constexpr const char* kChanges = "/v1/changes";

// The most a request's body may hold: a document at its limit with room for its wrapping, and
// the members of all its objects together.
inline constexpr size_t kMaxBodyBytes = (size_t{1} << 20) + 4096;
inline constexpr size_t kMaxMembers = 20000;

// How often a change stream says it is alive while nothing changes.
inline constexpr int kKeepAliveSeconds = 15;

// The status a failure of `code` is answered with, and back.
int statusOf(DocumentErrorCode code);
DocumentErrorCode codeOfStatus(int status);
// The code's name in a failure's body ("permissionDenied"), and back (none when unknown).
const char* nameOf(DocumentErrorCode code);
std::optional<DocumentErrorCode> codeNamed(std::string_view name);

// The body of a failure, and the error a client makes of a failed answer.
std::string failureBody(const DocumentDatabaseError& error);
DocumentDatabaseError failureOf(int status, std::string_view body);

// The caller a request names, from its Authorization header's value; none when it has none or
// it is not of the form above.
struct Credentials {
  std::string uid;
  std::string secret;
};
std::optional<Credentials> parseAuthorization(std::string_view header);
std::string authorization(const Credentials& caller);

// Throws DocumentDatabaseError (invalidArgument) when `text`, a request's body, is larger than
// kMaxBodyBytes, holds more than kMaxMembers object members in all, or nests objects and arrays
// (plain objects counted like the codec's maps) deeper than `maxDepth`; measured in one pass
// over the text, before it is parsed. Malformed JSON is left to the parser.
void checkBodyBounds(std::string_view text, size_t maxDepth);

}  // namespace svc::service
