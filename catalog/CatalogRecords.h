#pragma once

// The value records of the curated edits catalog, read from cloud documents and coded to the
// snapshot file.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docdb/FieldValue.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"

namespace mirvok {

enum class EditMedia { photo, video };

std::string_view toString(EditMedia media);
std::optional<EditMedia> editMediaFromString(std::string_view raw);

// A snapshot that does not decode: a required key is missing or holds the wrong type.
class CatalogDecodingError : public fnd::Error {
 public:
  explicit CatalogDecodingError(const std::string& message)
      : fnd::Error("mirvok.catalog", 1, message) {}
};

struct CatalogEdit {
  std::string id;
  std::string name;
  EditMedia media = EditMedia::photo;
  std::string editParams;
  std::vector<std::string> style;
  std::vector<std::string> tones;
  std::optional<std::string> creator;
  std::optional<std::string> creatorInstagram;
  std::optional<std::string> description;
  std::optional<int64_t> saveCount;
  std::optional<std::string> thumbnailUrl;
  bool isActive = true;
  fnd::Date updatedAt;
  std::optional<fnd::Date> createdAt;

  // Nothing when a required field is missing or the media is unknown.
  static std::optional<CatalogEdit> fromDocument(const std::string& documentID,
                                                 const svc::DocumentData& data);

  // "1.2K", "3M"; nothing below 1000.
  std::optional<std::string> formattedSaveCount() const;
  // The creator's Instagram profile, the app's own for the app or no creator; nothing for a
  // handle that is not a plain Instagram name.
  std::optional<fnd::URL> creatorProfileURL() const;

  bool operator==(const CatalogEdit&) const = default;
};

struct CatalogCurationSection {
  std::optional<std::string> title;
  std::vector<std::string> editIds;
  bool operator==(const CatalogCurationSection&) const = default;
};

struct CatalogCuration {
  std::string id;
  EditMedia media = EditMedia::photo;
  std::string title;
  std::optional<std::string> description;
  std::string type = "collection";
  std::vector<std::string> editIds;
  std::optional<std::vector<CatalogCurationSection>> sections;
  std::optional<std::vector<std::string>> tagKeys;
  std::optional<std::string> sourceTag;
  std::optional<std::string> editSort;
  std::optional<std::string> coverImage;
  std::optional<std::string> resultCoverImage;
  std::optional<std::string> coverVideo;
  int64_t sortOrder = 0;
  bool isActive = true;
  fnd::Date updatedAt;

  static std::optional<CatalogCuration> fromDocument(const std::string& documentID,
                                                     const svc::DocumentData& data);

  // Every section's edit ids in order (the curation's own ids when it has no section).
  std::vector<std::string> allEditIDs() const;
  // The cover clip's address: an http(s) or file URL.
  std::optional<fnd::URL> coverVideoURL() const;

  bool operator==(const CatalogCuration&) const = default;
};

struct EditTagFacet {
  struct Option {
    std::string key;
    std::string label;
    std::optional<bool> featured;
    bool operator==(const Option&) const = default;
  };
  std::string key;
  std::string label;
  std::vector<Option> options;

  // The facets of a tag document ("editTags-photo", "editTags-video").
  static std::vector<EditTagFacet> facetsFromDocument(const svc::DocumentData& data);

  bool operator==(const EditTagFacet&) const = default;
};

struct EditTag {
  std::string facet;
  std::string key;
  std::string label;

  // "facet:key", split at the first colon into two non-empty pieces; the label is the key.
  static std::optional<EditTag> fromText(std::string_view text);

  bool operator==(const EditTag&) const = default;
  auto operator<=>(const EditTag&) const = default;
};

struct CatalogTabSection {
  std::string id;
  std::optional<std::string> title;
  std::vector<CatalogEdit> edits;
  bool operator==(const CatalogTabSection&) const = default;
};

// The change stamps of the catalog's three parts as "seconds.nanoseconds".
struct MetaStamps {
  std::optional<std::string> edits;
  std::optional<std::string> curations;
  std::optional<std::string> tags;
  bool operator==(const MetaStamps&) const = default;
};

struct CatalogMeta {
  MetaStamps stamps;
  std::map<std::string, int64_t> saveCounts;

  static CatalogMeta fromDocument(const svc::DocumentData& data);
  bool operator==(const CatalogMeta&) const = default;
};

// "12.7" for 12 s and 7 ns: seconds, a full stop, nanoseconds without padding.
std::string timestampString(const svc::Timestamp& timestamp);

// Inactive when "isActive" is false, else when "isDeleted" is true; active otherwise.
bool isActiveDocument(const svc::DocumentData& data);

// What the snapshot file holds.
struct CatalogSnapshot {
  fnd::Date lastSync;
  std::optional<fnd::Date> lastCurationsSync;
  std::vector<CatalogEdit> edits;
  std::vector<CatalogCuration> curations;
  std::map<EditMedia, std::vector<EditTagFacet>> tagFacets;
  std::optional<std::map<std::string, int64_t>> saveCounts;
  std::optional<MetaStamps> metaStamps;

  // JSON text with the records' field names as keys, in declaration order; dates as seconds
  // since 2001; the facets as an array alternating media and facets.
  std::string encode() const;
  // Throws CatalogDecodingError.
  static CatalogSnapshot decode(std::string_view text);
};

}  // namespace mirvok
