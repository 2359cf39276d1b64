#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/SavedEditsStore.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

class EditsHost;
class EditsThumbnailCache;

// One row of the manage-collections list. Its id carries the list's generation, so raising
// the generation rebuilds every row (a drop the store ignored goes back to its place).
struct ManageRow {
  enum class Kind { folder, edit, empty, allSaved };
  std::string id;
  Kind kind = Kind::allSaved;
  std::shared_ptr<EditFolder> folder;  // folder
  LightweightPreset preset;            // edit
  std::optional<std::string> source;   // edit: its record's "source"
  SavedCollection collection;          // edit, empty: the open section it sits in
};

// The open sections: ALL SAVED and collections.
class ExpandedSections {
 public:
  bool contains(const SavedCollection& c) const;
  void toggle(const SavedCollection& c);
  void insert(const SavedCollection& c);
  bool operator==(const ExpandedSections&) const = default;

 private:
  std::vector<SavedCollection> open_;
};

// ALL SAVED, then each collection in display order, the open ones followed by their edits of
// `media` (or one empty row).
std::vector<ManageRow> manageRows(SavedEditsStore& store, EditMedia media,
                                  const ExpandedSections& expanded, int64_t generation);
// The row at `from` dropped before the row that was at `to`: collections are renumbered in
// their new order; an edit goes into the collection above its drop place (opening it), at the
// place among that collection's edits; anything else changes nothing.
void applyManageMove(SavedEditsStore& store, EditMedia media, const std::vector<ManageRow>& rows,
                     size_t from, size_t to, ExpandedSections& expanded);

// The summary under a section's title and the text of its empty row; no id: ALL SAVED.
std::string sectionSummary(SavedEditsStore& store, const std::optional<cd::ManagedObjectID>& id);
std::string sectionEmptyText(SavedEditsStore& store, EditMedia shown,
                             const std::optional<cd::ManagedObjectID>& id, bool editing);

// The full-screen page on which the user opens ALL SAVED and the collections, and in edit mode
// reorders collections, drags edits into them, removes edits and collections and renames them.
struct ManageCollectionsView {
  std::shared_ptr<EditsHost> host;
  std::function<void()> onClose;
  std::shared_ptr<SavedEditsStore> store;
  std::shared_ptr<EditsThumbnailCache> thumbnails;

  sui::AnyView body(sui::Context& ctx) const;
};

// Shows the screen for the host's media over the top-most screen, full screen.
void presentManageCollections(std::shared_ptr<EditsHost> host);

}  // namespace mirvok
