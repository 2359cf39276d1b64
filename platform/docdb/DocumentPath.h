#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace svc {

// A checked slash-separated path: an odd number of segments names a collection, an even number
// a document. Every segment must be a plain id (see checkDocumentID).
class DocumentPath {
 public:
  // Throws DocumentDatabaseError (invalid argument) for an empty or bad segment.
  static DocumentPath parse(std::string_view path);

  const std::vector<std::string>& segments() const { return segments_; }
  bool isDocument() const { return !segments_.empty() && segments_.size() % 2 == 0; }
  bool isCollection() const { return segments_.size() % 2 == 1; }
  std::string string() const;
  // The last segment.
  const std::string& lastSegment() const { return segments_.back(); }
  // The document's collection, or the collection's parent document ("" for a top collection).
  DocumentPath parent() const;
  [[nodiscard]] DocumentPath appending(std::string_view segment) const;

  bool operator==(const DocumentPath&) const = default;

 private:
  std::vector<std::string> segments_;
};

// Refuses ids that are empty, ".", "..", hold a "/" or a NUL byte, or are longer than
// 1500 bytes, with DocumentDatabaseError (invalid argument) naming the id.
void checkDocumentID(std::string_view id);

}  // namespace svc
