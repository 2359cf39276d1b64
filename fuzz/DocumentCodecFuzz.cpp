#include <string>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "platform/docdb/DocumentCodec.h"

namespace mirvok::fuzz {

int documentCodec(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  svc::DocumentData document;
  try {
    document = svc::decodeDocumentText(text);
  } catch (const fnd::Error&) {
    return 0;  // refused with an error, as a bad stored document must be
  }
  // What was read is writable, and its text reads back as the same document.
  const std::string encoded = svc::encodeDocumentText(document);
  const svc::DocumentData again = svc::decodeDocumentText(encoded);
  if (svc::encodeDocumentText(again) != encoded) fail("a document written again differs");
  for (const auto& [key, value] : document) {
    const auto other = again.find(key);
    if (other == again.end()) fail("a field is lost when written again");
    if (svc::compareValues(value, other->second) != 0 || !svc::sameTypeClass(value, other->second))
      fail("a field written again orders apart from itself");
  }
  if (svc::mergeDocuments(document, document).size() != document.size())
    fail("a document merged with itself changes its fields");
  return 0;
}

}  // namespace mirvok::fuzz
