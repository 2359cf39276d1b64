#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/docdb/FieldValue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JSON.h"

namespace fnd {
class Bundle;
}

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

// The curated catalog of the source tree, and the sample photos its covers are made from.
std::filesystem::path defaultCatalogFile();
std::filesystem::path defaultPhotosFolder();

struct SeedRequest {
  std::filesystem::path catalog = defaultCatalogFile();
  // The media's http(s) base; none: file URLs of the bundle's "catalog" folder.
  std::optional<std::string> baseURL;
  // Nothing is done when the database already holds the catalog.
  bool ifUnseeded = false;
  // Makes the covers and hero clips missing from the bundle's "catalog" folder first.
  bool makesMedia = true;
  // Called once it is known the seeding will run, before it starts.
  std::function<void()> willSeed;
};

struct SeedReport {
  size_t documents = 0;
  size_t mediaMade = 0;
  std::string engine;  // "sqlite", "postgresql"
};

// Seeds the document database the bundle's configuration names (MIRVOK_DOCDB first) as the
// catalog's owner. Nothing when `ifUnseeded` and the catalog is there. Throws on the first
// fault (the catalog file, a media file, the database).
std::optional<SeedReport> seedConfiguredDatabase(const fnd::Bundle& bundle,
                                                 const SeedRequest& request);

// The media folder's unfinished covers and clips ("<name>.partial-<pid>-<n>.<ext>") whose
// writing process no longer runs, removed; returns how many.
size_t removeStaleMediaPartials(const std::filesystem::path& folder);
// The media folder the seeding writes in the bundle.
std::filesystem::path mediaFolder(const fnd::Bundle& bundle);

// The media base for a folder on this machine, or a checked http(s) base without its final "/".
std::string mediaBaseFor(const std::filesystem::path& folder);
std::string checkedBaseURL(const std::string& base);

}  // namespace seed
