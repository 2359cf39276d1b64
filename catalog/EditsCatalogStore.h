#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/CatalogRecords.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/Date.h"

namespace fnd {
class DispatchQueue;
}
namespace svc {
class DocumentDatabase;
class DocumentSnapshot;
struct QuerySnapshot;
}  // namespace svc

namespace mirvok {

// The curated edits catalog on this device: restored from its snapshot file at creation, kept
// up to date by an incremental sync from the document database. Main thread only.
class EditsCatalogStore : public sui::ObservableObject,
                          public std::enable_shared_from_this<EditsCatalogStore> {
 public:
  using Edits = std::map<std::string, CatalogEdit>;
  using Curations = std::map<std::string, CatalogCuration>;
  using TagFacets = std::map<EditMedia, std::vector<EditTagFacet>>;
  using DatabaseProvider = std::function<std::shared_ptr<svc::DocumentDatabase>()>;

  // The query caches, emptied whenever edits, curations or facets are assigned.
  struct Lookups {
    std::map<std::string, std::vector<CatalogEdit>> curationEdits;
    std::map<std::string, std::vector<EditTag>> curationTags;
    std::map<EditMedia, std::vector<CatalogCuration>> activeCurations;
    std::map<EditMedia, std::vector<CatalogEdit>> activeEdits;
    std::map<std::string, std::vector<CatalogEdit>> tagEdits;
  };

  // The app's store: the snapshot under Application Support, the shared document database.
  static const std::shared_ptr<EditsCatalogStore>& shared();
  // A store on `snapshotFile` reading `database`; the snapshot is loaded before this returns.
  static std::shared_ptr<EditsCatalogStore> make(std::filesystem::path snapshotFile,
                                                 DatabaseProvider database);
  // Application Support/EditsCatalog/catalog-v5.json, its folder created.
  static std::filesystem::path snapshotFileURL();
  // The serial queue that writes snapshots, in the order they were asked for.
  static const std::shared_ptr<fnd::DispatchQueue>& diskQueue();

  // Starts one sync unless one runs; results arrive through the published state.
  void sync();
  // Whether a caller should start a sync now: no attempt yet, or the last one 60 s ago.
  bool isSyncDue() const;

  const Edits& edits() const { return edits_; }
  const Curations& curations() const { return curations_; }
  const TagFacets& tagFacetsByMedia() const { return tagFacets_; }
  bool isSyncing() const { return isSyncing_(); }
  bool lastSyncFailed() const { return lastSyncFailed_(); }
  const sui::Published<bool>& isSyncingPublisher() const { return isSyncing_; }
  const sui::Published<bool>& lastSyncFailedPublisher() const { return lastSyncFailed_; }
  fnd::Date lastEditsSync() const { return lastEditsSync_; }
  fnd::Date lastCurationsSync() const { return lastCurationsSync_; }
  std::optional<fnd::Date> lastSyncAttempt() const { return lastSyncAttempt_; }
  const std::map<std::string, int64_t>& saveCounts() const { return saveCounts_; }
  const MetaStamps& metaStamps() const { return metaStamps_; }
  const std::filesystem::path& fileURL() const { return fileURL_; }
  const Lookups& lookups() const { return lookups_; }

  // Queries (the screens' questions), cached in the lookups where costly.
  std::vector<CatalogEdit> activeEdits(EditMedia media);
  std::vector<CatalogCuration> activeCurations(EditMedia media);
  std::vector<CatalogCuration> tabCurations(EditMedia media);
  std::vector<CatalogCuration> exploreCurations(EditMedia media);
  std::vector<std::vector<CatalogEdit>> rowCurations(EditMedia media);
  std::vector<CatalogEdit> editsForCuration(const std::string& curationID, EditMedia media);
  std::vector<EditTag> cachedEditsForCuration(const std::string& curationID, EditMedia media);
  std::vector<EditTag> computeEditsForCuration(const std::string& curationID, EditMedia media);
  std::vector<CatalogEdit> editsForTag(EditMedia media, const EditTag& tag);
  std::vector<EditTagFacet> tagFacets(EditMedia media) const;
  std::vector<CatalogTabSection> tabSections(const std::string& curationID, EditMedia media);
  std::vector<CatalogEdit> editsWithIDs(const std::vector<std::string>& ids, EditMedia media) const;

  EditsCatalogStore(std::filesystem::path fileURL, DatabaseProvider database);  // use make()

 private:
  struct Fetched;

  void loadSnapshot();
  void setEdits(Edits edits);
  void setCurations(Curations curations);
  void setTagFacets(TagFacets facets);
  void handleCatalogMeta(const std::optional<svc::DocumentSnapshot>& document, bool failed,
                         const std::string& error);
  void fetchChanges(bool fetchEdits, bool fetchCurations, bool fetchTags,
                    std::optional<CatalogMeta> meta);
  void mergeFetched(const Fetched& fetched, bool fetchTags, const std::optional<CatalogMeta>& meta);
  void applySaveCounts(const std::map<std::string, int64_t>& counts);
  void mergeEditsAndCurations(const std::vector<CatalogEdit>& edits,
                              const std::vector<CatalogCuration>& curations);
  void saveSnapshot();
  const CatalogCuration* usableCuration(const std::string& id, EditMedia media) const;

  Edits edits_;
  Curations curations_;
  TagFacets tagFacets_;
  Lookups lookups_;
  sui::Published<bool> isSyncing_{this, false};
  sui::Published<bool> lastSyncFailed_{this, false};
  fnd::Date lastEditsSync_ = fnd::Date::fromTimeIntervalSince1970(0);
  fnd::Date lastCurationsSync_ = fnd::Date::fromTimeIntervalSince1970(0);
  std::optional<fnd::Date> lastSyncAttempt_;
  std::map<std::string, int64_t> saveCounts_;
  MetaStamps metaStamps_;
  std::filesystem::path fileURL_;
  DatabaseProvider database_;
};

}  // namespace mirvok
