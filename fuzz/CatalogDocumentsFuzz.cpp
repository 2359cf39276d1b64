/*
 * Writes arbitrary catalog documents into a fresh database, syncs them into a catalog store, and
 * checks that a second store built from the snapshot file holds the same catalog. The order
 * matters: sync() has to wait for the disk work before the second store is made, because that
 * store has only the file to read. The queries run on both stores with their results dropped, so
 * they look for crashes and sanitizer reports, while the comparisons look for lost data.
 */
#include <filesystem>
#include <string>
#include <system_error>

#include "catalog/EditsCatalogStore.h"
#include "fuzz/FuzzTargets.h"
#include "platform/docdb/DocumentCodec.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok::fuzz {
namespace {

namespace fs = std::filesystem;

// The catalog's collections; other names in an input are passed over.
constexpr const char* kCollections[] = {"edits", "curations", "config"};

// Writes every document of the input that decodes and has a usable id.
void store(svc::DocumentDatabase& db, const fnd::Json& input) {
  for (const char* collection : kCollections) {
    const auto it = input.find(collection);
    if (it == input.end() || !it->is_object()) continue;
    for (const auto& [id, document] : it->items()) {
      svc::DocumentData data;
      try {
        // Decoding and writing share one try, so a refused document costs only itself and the rest
        // of the collection is still stored.
        data = svc::decodeDocument(document);
        db.collection(collection).document(id).setData(std::move(data), false, {});
      } catch (const fnd::Error&) {
        continue;  // a document or id the database refuses
      }
    }
  }
  // Work that the writes put on the main loop runs here, before the caller starts a sync.
  fnd::RunLoop::main().runUntilIdle();
}

void sync(EditsCatalogStore& catalog) {
  catalog.sync();
  fnd::RunLoop::main().runUntilIdle();
  // The empty block waits its turn on the disk queue, so snapshot work queued ahead of it is done
  // on return.
  EditsCatalogStore::diskQueue()->sync([] {});
}

// Every question the screens ask of the catalog, for both media.
void askEverything(EditsCatalogStore& catalog) {
  for (const EditMedia media : {EditMedia::photo, EditMedia::video}) {
    catalog.activeEdits(media);
    catalog.tabCurations(media);
    catalog.exploreCurations(media);
    catalog.rowCurations(media);
    for (const auto& curation : catalog.activeCurations(media)) {
      catalog.editsForCuration(curation.id, media);
      catalog.cachedEditsForCuration(curation.id, media);
      catalog.computeEditsForCuration(curation.id, media);
      catalog.tabSections(curation.id, media);
      catalog.editsWithIDs(curation.allEditIDs(), media);
    }
    // The tag is rebuilt from the facet's own key and option, so the lookups use just the tags
    // that the catalog itself offers.
    for (const auto& facet : catalog.tagFacets(media))
      for (const auto& option : facet.options)
        catalog.editsForTag(media, EditTag{facet.key, option.key, option.label});
  }
  for (const auto& [id, edit] : catalog.edits()) {
    edit.formattedSaveCount();
    edit.creatorProfileURL();
  }
  for (const auto& [id, curation] : catalog.curations()) curation.coverVideoURL();
}

}  // namespace

int catalogDocuments(const uint8_t* data, size_t size) {
  const fnd::Json input =
      fnd::Json::parse(reinterpret_cast<const char*>(data),
                       reinterpret_cast<const char*>(data) + size, nullptr, false);
  // With exceptions turned off, malformed text parses to a discarded value, which is not an object
  // either, so both cases end here.
  if (!input.is_object()) return 0;
  const fs::path folder = scratchFolder() / "catalog";
  std::error_code ec;
  // A snapshot or database left by the previous input would otherwise leak into this one.
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const fs::path snapshot = folder / "catalog-v5.json";

  auto db =
      svc::DocumentDatabase::open({(folder / "documents.sqlite").string(), nullptr, nullptr, true});
  store(*db, input);
  const auto catalog = EditsCatalogStore::make(snapshot, [db] { return db; });
  sync(*catalog);
  // Refused documents never got into the database, so what it does hold has to sync.
  if (catalog->lastSyncFailed()) fail("a sync of stored documents failed");
  askEverything(*catalog);

  // A restarted app sees the same catalog from the snapshot alone.
  const auto restarted = EditsCatalogStore::make(snapshot, [] { return nullptr; });
  if (restarted->edits() != catalog->edits()) fail("the snapshot's edits differ");
  if (restarted->curations() != catalog->curations()) fail("the snapshot's curations differ");
  if (restarted->tagFacetsByMedia() != catalog->tagFacetsByMedia())
    fail("the snapshot's tag facets differ");
  if (restarted->metaStamps() != catalog->metaStamps()) fail("the snapshot's stamps differ");
  if (restarted->saveCounts() != catalog->saveCounts()) fail("the snapshot's save counts differ");
  askEverything(*restarted);
  // Drains what this input left on the main loop, so that it does not run during the next one.
  fnd::RunLoop::main().runUntilIdle();
  return 0;
}

}  // namespace mirvok::fuzz
