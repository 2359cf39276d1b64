#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/CatalogRecords.h"

namespace mirvok {

// The texts of the saved-edits screens and alerts. Names are passed as they should appear
// (callers upper-case them where the screen does).

// "MIRVOK#12" for 12.
std::string defaultEditName(int64_t counter);
// The save row's subtitle of a saved edit: "NAME · All saved", "NAME · A, B", "NAME · 3 COLLECTIONS".
std::string savedEditSummary(const std::string& name, const std::vector<std::string>& collections);

// The save sheet: its title, its main button and the message after it.
std::string saveSheetTitle(const std::string& name);
// `onlyCollection`: the name of the one selected collection when it still exists.
std::string saveButtonLabel(bool keep, bool wasSaved, size_t selected,
                            const std::optional<std::string>& onlyCollection);
std::string savedMessage(size_t collections, const std::optional<std::string>& firstCollection);
std::string deleteEditTitle(const std::string& name);
inline constexpr const char* kDeleteEditMessage =
    "It will be removed from all your collections. This can't be undone.";

// The alert before an edit leaves one collection; `others` counts its other collections.
std::string removeFromCollectionTitle(const std::string& name);
std::string removeFromCollectionMessage(size_t others, bool isCatalog);

// The alert before a saved edit is removed from ALL SAVED, given its collections' names.
std::string removeSavedEditTitle(const std::string& name, bool isCatalog);
std::string removeSavedEditMessage(const std::vector<std::string>& collections, bool isCatalog);

std::string deleteCollectionTitle(const std::string& name);
std::string deleteCollectionMessage(bool holdsPhotoAndVideo);

// The manage screen's section texts.
std::string mediaSummary(bool hasPhoto, bool hasVideo);
std::string emptySectionText(EditMedia shown, bool holdsOtherMedia, bool isCollection,
                             bool editing);

// Upper case, trimmed of white space and line breaks: how names are compared and shown.
std::string upperName(const std::string& name);

}  // namespace mirvok
