#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JSON.h"
#include "platform/services/FieldValue.h"

namespace svc {
class DocumentDatabase;
}

namespace seed {

// A catalog file that cannot be read or does not hold together.
class CatalogError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

// The curated catalog of resources/catalog/: edits made from built-in presets, curations, tag
// facets. It becomes the documents of "edits", "curations" and "config", and the media
// (covers/<edit>.jpg, clips/<curation>.mov) they point at.
class CatalogSeed {
 public:
  // Reads and checks the file: ids, media types, presets, photos, references between entries.
  static CatalogSeed load(const std::filesystem::path& file);

  // Makes the media missing from `folder` (written whole or not at all) from the sample photos
  // in `photos`; returns how many files it made.
  size_t makeMedia(const std::filesystem::path& photos, const std::filesystem::path& folder) const;

  // Every document by path. Media addresses lie under `mediaBase`: a file URL of the media
  // folder, or an http(s) base under which the folder is served.
  std::vector<std::pair<std::string, svc::DocumentData>> documents(const std::string& mediaBase) const;

  // Writes every document (plain sets, so seeding again changes nothing) through `owner`;
  // returns their number. Throws DocumentDatabaseError on the first refused write.
  size_t seed(svc::DocumentDatabase& owner, const std::string& mediaBase) const;

  // Whether `db` already holds the catalog (its meta document exists).
  static bool isSeeded(svc::DocumentDatabase& db);

  static std::string coverName(const std::string& editID) { return "covers/" + editID + ".jpg"; }
  static std::string clipName(const std::string& curationID) { return "clips/" + curationID + ".mov"; }

 private:
  explicit CatalogSeed(fnd::Json json) : json_(std::move(json)) {}
  fnd::Json json_;
};

// The media base for a folder on this machine, or a checked http(s) base without its final "/".
std::string mediaBaseFor(const std::filesystem::path& folder);
std::string checkedBaseURL(const std::string& base);

}  // namespace seed
