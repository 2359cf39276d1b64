/*
 * Splits slash-separated text into checked segments and joins them back. Both parse and appending
 * pass a new segment through checkDocumentID before storing it, so what string() gives for a
 * non-empty path parses back to the same segments. The parent and appending methods change a copy.
 */
#include "platform/docdb/DocumentPath.h"

#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/foundation/PercentEncoding.h"

namespace svc {

void checkDocumentID(std::string_view id) {
  // Text that is not UTF-8 is not repeated in the message.
  if (!fnd::isValidUTF8(id))
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "invalid document id: not UTF-8");
  const auto refuse = [&](const char* why) {
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "invalid document id \"" + std::string(id) + "\": " + why);
  };
  if (id.empty()) refuse("empty");
  if (id == "." || id == "..") refuse("not a name");
  if (id.find('/') != std::string_view::npos) refuse("holds \"/\"");
  if (id.find('\0') != std::string_view::npos) refuse("holds a NUL byte");
  // Counts bytes, not characters: 500 three-byte characters pass, 501 do not.
  if (id.size() > 1500) refuse("longer than 1500 bytes");
}

DocumentPath DocumentPath::parse(std::string_view path) {
  DocumentPath out;
  if (path.empty())
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument, "invalid path: empty");
  size_t start = 0;
  // "a/b" yields "a", then "b" from start 2. After a trailing slash start equals the size, so
  // substr gives an empty segment, which is refused.
  while (true) {
    const size_t slash = path.find('/', start);
    const auto segment = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    try {
      checkDocumentID(segment);
    } catch (const DocumentDatabaseError& e) {
      // The whole path needs its own UTF-8 check: a later segment may be malformed though this one
      // is not.
      throw DocumentDatabaseError(
          DocumentErrorCode::invalidArgument,
          (fnd::isValidUTF8(path) ? "invalid path \"" + std::string(path) + "\": "
                                  : std::string("invalid path: ")) +
              e.what());
    }
    out.segments_.emplace_back(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

std::string DocumentPath::string() const {
  std::string out;
  for (const auto& s : segments_) {
    // No segment is empty, so out is empty only before the first.
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

DocumentPath DocumentPath::parent() const {
  DocumentPath out = *this;
  if (!out.segments_.empty()) out.segments_.pop_back();
  return out;
}

DocumentPath DocumentPath::appending(std::string_view segment) const {
  checkDocumentID(segment);
  DocumentPath out = *this;
  out.segments_.emplace_back(segment);
  return out;
}

}  // namespace svc
