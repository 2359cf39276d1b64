/*
 * A catalogue is held in memory, restored from a snapshot file and brought up to date by syncs
 * that ask just for what changed. sync() reads one meta document, handleCatalogMeta() compares its
 * stamps with the held ones, fetchChanges() runs the queries needed side by side, and
 * mergeFetched() takes in their results once all have answered. isSyncing_ is set in sync() and
 * must be cleared on every way out, or no later sync starts. Edits, curations and facets change
 * through their setters, which drop the cached lookups.
 */
#include "catalog/EditsCatalogStore.h"

#include <algorithm>

#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"

namespace mirvok {

namespace {

constexpr double kSyncInterval = 60;

// The records of `collection` changed after `since`; documents that do not parse are dropped.
template <class Record>
void queryChanges(svc::DocumentDatabase& db, const std::string& collection, fnd::Date since,
                  std::function<void(std::vector<Record>, bool failed)> done) {
  // The bound is strict, so the record that set `since` is not fetched again.
  db.collection(collection)
      .whereField("updatedAt", svc::Query::Operator::isGreaterThan, svc::Timestamp::fromDate(since))
      .getDocuments(
          [collection, done = std::move(done)](const std::optional<svc::QuerySnapshot>& result,
                                               const svc::ErrorOrNone& error) {
            if (error)
              fnd::print("EditsCatalog: " + collection +
                         " sync failed: " + error->localizedDescription());
            std::vector<Record> parsed;
            if (result)
              for (const auto& d : result->documents)
                if (d.data())
                  if (auto r = Record::fromDocument(d.documentID(), *d.data()))
                    parsed.push_back(std::move(*r));
            // Runs on an error too, as the group in fetchChanges() waits for it.
            done(std::move(parsed), error.has_value());
          });
}

}  // namespace

// What one sync's queries brought; filled by their completions before the merge runs.
struct EditsCatalogStore::Fetched {
  std::vector<CatalogEdit> edits;
  std::vector<CatalogCuration> curations;
  TagFacets tags;
  // Set by any one query, and enough for mergeFetched() to drop the results of all.
  bool failed = false;
};

const std::shared_ptr<EditsCatalogStore>& EditsCatalogStore::shared() {
  // The provider is called by a sync, not here, so the snapshot loads without the database being
  // touched.
  static const auto store = make(snapshotFileURL(), [] { return svc::DocumentDatabase::shared(); });
  return store;
}

std::shared_ptr<EditsCatalogStore> EditsCatalogStore::make(std::filesystem::path snapshotFile,
                                                           DatabaseProvider database) {
  auto store = std::make_shared<EditsCatalogStore>(std::move(snapshotFile), std::move(database));
  store->loadSnapshot();
  return store;
}

EditsCatalogStore::EditsCatalogStore(std::filesystem::path fileURL, DatabaseProvider database)
    : fileURL_(std::move(fileURL)), database_(std::move(database)) {}

std::filesystem::path EditsCatalogStore::snapshotFileURL() {
  const auto folder = fnd::Container::applicationSupport() / "EditsCatalog";
  try {
    fnd::FileManager::createDirectory(folder);
  } catch (const fnd::Error&) {
    // Later writes fail too; the store then works from memory.
  }
  return folder / "catalog-v5.json";
}

const std::shared_ptr<fnd::DispatchQueue>& EditsCatalogStore::diskQueue() {
  static const auto queue =
      fnd::DispatchQueue::make("com.mirvok.editscatalog.disk", fnd::QoS::utility);
  return queue;
}

// Announced before the change, so a listener that reads at once still sees the old edits. Every
// lookup goes, because the lists by curation and by tag are built from the edits as well.
void EditsCatalogStore::setEdits(Edits edits) {
  objectWillChange().send(sui::Void{});
  edits_ = std::move(edits);
  lookups_ = {};
}

void EditsCatalogStore::setCurations(Curations curations) {
  objectWillChange().send(sui::Void{});
  curations_ = std::move(curations);
  lookups_ = {};
}

void EditsCatalogStore::setTagFacets(TagFacets facets) {
  objectWillChange().send(sui::Void{});
  tagFacets_ = std::move(facets);
  lookups_ = {};
}

void EditsCatalogStore::loadSnapshot() {
  std::string bytes;
  try {
    bytes = fnd::readString(fileURL_);
  } catch (const fnd::Error&) {
    // Nothing is restored and the sync marks keep their initial values.
    return;
  }
  CatalogSnapshot snapshot;
  try {
    snapshot = CatalogSnapshot::decode(bytes);
  } catch (const CatalogDecodingError&) {
    return;  // the next write replaces the bad file
  }
  lastEditsSync_ = snapshot.lastSync;
  // A snapshot without a curations mark of its own takes the edits' one.
  lastCurationsSync_ = snapshot.lastCurationsSync.value_or(snapshot.lastSync);
  saveCounts_ = snapshot.saveCounts.value_or(std::map<std::string, int64_t>{});
  // Without held stamps every part counts as changed in handleCatalogMeta(), and the next sync
  // queries all three.
  metaStamps_ = snapshot.metaStamps.value_or(MetaStamps{});
  Edits edits;
  for (auto& e : snapshot.edits) edits.insert_or_assign(e.id, std::move(e));
  setEdits(std::move(edits));
  Curations curations;
  for (auto& c : snapshot.curations) curations.insert_or_assign(c.id, std::move(c));
  setCurations(std::move(curations));
  setTagFacets(std::move(snapshot.tagFacets));
}

bool EditsCatalogStore::isSyncDue() const {
  // With an attempt at 100, 159 is too early and 160 is due. Failed attempts count, as the time is
  // taken when sync() starts; sync() itself does not ask.
  return !lastSyncAttempt_ || fnd::Date::now() - *lastSyncAttempt_ >= kSyncInterval;
}

void EditsCatalogStore::sync() {
  if (isSyncing()) return;
  isSyncing_ = true;
  lastSyncAttempt_ = fnd::Date::now();
  const auto db = database_ ? database_() : nullptr;
  if (!db) {
    // A missing database ends in the same branch as a failed read, which clears isSyncing_.
    handleCatalogMeta(std::nullopt, true, "The document database is not available.");
    return;
  }
  std::weak_ptr<EditsCatalogStore> weak = weak_from_this();
  db->document("config/catalogMeta")
      .getDocument([weak](const std::optional<svc::DocumentSnapshot>& document,
                          const svc::ErrorOrNone& error) {
        if (auto self = weak.lock())
          self->handleCatalogMeta(document, error.has_value(),
                                  error ? error->localizedDescription() : std::string());
      });
}

// A failed read ends the sync, while a meta document that does not exist leads to querying
// everything with no stamps to keep.
void EditsCatalogStore::handleCatalogMeta(const std::optional<svc::DocumentSnapshot>& document,
                                          bool failed, const std::string& error) {
  if (failed) {
    fnd::print("EditsCatalog: catalogMeta sync failed: " + error);
    isSyncing_ = false;
    lastSyncFailed_ = true;
    return;
  }
  if (document && document->exists() && document->data()) {
    const CatalogMeta meta = CatalogMeta::fromDocument(*document->data());
    // Done before the fetch, because mergeEditsAndCurations() writes the counts held here over
    // those in the fetched edits.
    applySaveCounts(meta.saveCounts);
    auto differs = [](const std::optional<std::string>& fresh,
                      const std::optional<std::string>& held) {
      // A stamp missing on either side counts as different; fetching is skipped just when both
      // exist and match.
      return !fresh || !held || *fresh != *held;
    };
    fetchChanges(differs(meta.stamps.edits, metaStamps_.edits),
                 differs(meta.stamps.curations, metaStamps_.curations),
                 differs(meta.stamps.tags, metaStamps_.tags), meta);
    return;
  }
  fetchChanges(true, true, true, std::nullopt);
}

void EditsCatalogStore::fetchChanges(bool fetchEdits, bool fetchCurations, bool fetchTags,
                                     std::optional<CatalogMeta> meta) {
  auto group = fnd::DispatchGroup::make();
  auto fetched = std::make_shared<Fetched>();
  const auto db = database_ ? database_() : nullptr;
  if (!db) fetched->failed = fetchEdits || fetchCurations || fetchTags;

  if (db && fetchEdits) {
    // Entered before the query starts, and left once in its completion whatever the outcome; a
    // missed leave() would keep mergeFetched() from running and isSyncing_ set.
    group->enter();
    queryChanges<CatalogEdit>(*db, "edits", lastEditsSync_,
                              [group, fetched](auto records, bool failed) {
                                fetched->edits = std::move(records);
                                fetched->failed = fetched->failed || failed;
                                group->leave();
                              });
  }
  if (db && fetchCurations) {
    group->enter();
    queryChanges<CatalogCuration>(*db, "curations", lastCurationsSync_,
                                  [group, fetched](auto records, bool failed) {
                                    fetched->curations = std::move(records);
                                    fetched->failed = fetched->failed || failed;
                                    group->leave();
                                  });
  }
  if (db && fetchTags) {
    for (const EditMedia media : {EditMedia::photo, EditMedia::video}) {
      group->enter();
      const std::string name(toString(media));
      db->document("config/editTags-" + name)
          .getDocument(
              [group, fetched, media, name](const std::optional<svc::DocumentSnapshot>& doc,
                                            const svc::ErrorOrNone& error) {
                if (error) {
                  fnd::print("EditsCatalog: editTags-" + name +
                             " sync failed: " + error->localizedDescription());
                  fetched->failed = true;
                } else {
                  // A missing document means no facets and empties the media's list; an error
                  // leaves the media out of the map.
                  fetched->tags[media] = doc && doc->data()
                                             ? EditTagFacet::facetsFromDocument(*doc->data())
                                             : std::vector<EditTagFacet>{};
                }
                group->leave();
              });
    }
  }
  std::weak_ptr<EditsCatalogStore> weak = weak_from_this();
  // Runs even when nothing was fetched, so a sync with equal stamps also gets to clear isSyncing_.
  group->notify(fnd::DispatchQueue::main(), [weak, fetched, fetchTags, meta = std::move(meta)] {
    if (auto self = weak.lock()) self->mergeFetched(*fetched, fetchTags, meta);
  });
}

void EditsCatalogStore::mergeFetched(const Fetched& fetched, bool fetchTags,
                                     const std::optional<CatalogMeta>& meta) {
  isSyncing_ = false;
  lastSyncFailed_ = fetched.failed;
  // Nothing is merged, and marks and stamps stay as they were, so the next sync asks for the same
  // changes again.
  if (fetched.failed) return;
  bool changed = !fetched.edits.empty() || !fetched.curations.empty();
  if (fetchTags) {
    TagFacets facets = tagFacets_;
    for (const auto& [media, list] : fetched.tags) facets[media] = list;
    if (facets != tagFacets_) {
      setTagFacets(std::move(facets));
      changed = true;
    }
  }
  mergeEditsAndCurations(fetched.edits, fetched.curations);
  // Stamps are taken over only after the records are in, so that a held stamp stands for data the
  // store has. Without meta the old ones stay.
  if (meta && meta->stamps != metaStamps_) {
    metaStamps_ = meta->stamps;
    saveSnapshot();
  } else if (changed) {
    saveSnapshot();
  }
}

void EditsCatalogStore::applySaveCounts(const std::map<std::string, int64_t>& counts) {
  if (counts == saveCounts_) return;
  saveCounts_ = counts;
  Edits edits = edits_;
  bool changed = false;
  for (auto& [id, edit] : edits) {
    const auto it = counts.find(id);
    if (it == counts.end() || edit.saveCount == it->second) continue;
    edit.saveCount = it->second;
    changed = true;
  }
  if (changed) setEdits(std::move(edits));
  // Saved even if no edit changed, since the counts are part of the snapshot and can name edits
  // that are not held yet.
  saveSnapshot();
}

void EditsCatalogStore::mergeEditsAndCurations(const std::vector<CatalogEdit>& edits,
                                               const std::vector<CatalogCuration>& curations) {
  if (!edits.empty()) {
    Edits merged = edits_;
    fnd::Date newest = lastEditsSync_;
    for (CatalogEdit e : edits) {
      if (auto it = saveCounts_.find(e.id); it != saveCounts_.end() && e.saveCount != it->second)
        e.saveCount = it->second;
      // Read before e is moved away below. The mark is the latest updatedAt among the records, not
      // this device's clock: from 100, records of 120 and 150 move it to 150.
      newest = std::max(newest, e.updatedAt);
      // A fetched record replaces the held one whole; inactive ones stay in the map and the
      // queries filter them.
      merged.insert_or_assign(e.id, std::move(e));
    }
    lastEditsSync_ = newest;
    setEdits(std::move(merged));
  }
  if (!curations.empty()) {
    Curations merged = curations_;
    fnd::Date newest = lastCurationsSync_;
    for (const auto& c : curations) {
      newest = std::max(newest, c.updatedAt);
      merged.insert_or_assign(c.id, c);
    }
    lastCurationsSync_ = newest;
    setCurations(std::move(merged));
  }
}

void EditsCatalogStore::saveSnapshot() {
  CatalogSnapshot snapshot;
  snapshot.lastSync = lastEditsSync_;
  snapshot.lastCurationsSync = lastCurationsSync_;
  for (const auto& [id, e] : edits_) snapshot.edits.push_back(e);
  for (const auto& [id, c] : curations_) snapshot.curations.push_back(c);
  snapshot.tagFacets = tagFacets_;
  snapshot.saveCounts = saveCounts_;
  snapshot.metaStamps = metaStamps_;
  // The lambda owns its copy and holds no reference to the store, so later changes do not reach
  // this write and it can finish after the store is gone. Encoding happens on the queue as well.
  diskQueue()->async([snapshot = std::move(snapshot), file = fileURL_] {
    try {
      fnd::writeAtomically(file, snapshot.encode());
    } catch (const fnd::Error&) {
      // The previous file stays; the next write tries again.
    }
  });
}

}  // namespace mirvok
