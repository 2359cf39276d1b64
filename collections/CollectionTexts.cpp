/*
 * Composes the user-facing sentences for saved edits and their collections as pure functions of
 * their arguments. Names, counts and flags come in, and a finished string goes out; no store is
 * consulted, so callers must pass values that agree with each other. Most of the choices turn on a
 * count (none, one, a few, many) or on whether the edit comes from the catalog. Quoting,
 * upper-casing and singular or plural forms go through shared helpers where a text needs them.
 */
#include "collections/CollectionTexts.h"

#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

constexpr const char* kOpen = "\u201C";
constexpr const char* kClose = "\u201D";

std::string quoted(const std::string& s) { return kOpen + s + kClose; }

// "1 collection", "3 collections".
std::string collectionsCount(size_t n, const char* one, const char* many) {
  // The two suffixes bring their own leading space and letter case, which lets the button and the
  // message share this helper. Zero takes the plural.
  return std::to_string(n) + (n == 1 ? one : many);
}

}  // namespace

std::string defaultEditName(int64_t counter) { return "MIRVOK#" + std::to_string(counter); }

std::string savedEditSummary(const std::string& name, const std::vector<std::string>& collections) {
  const std::string prefix = name + " \u00B7 ";
  if (collections.empty()) return prefix + "All saved";
  // One or two names are spelled out; from three on just the number is shown, so {"A", "B", "C"}
  // gives "3 COLLECTIONS".
  if (collections.size() <= 2) {
    std::string joined = collections[0];
    if (collections.size() == 2) joined += ", " + collections[1];
    return prefix + joined;
  }
  return prefix + std::to_string(collections.size()) + " COLLECTIONS";
}

std::string saveSheetTitle(const std::string& name) {
  return "SAVE " + quoted(uppercased(name)) + " TO:";
}

std::string saveButtonLabel(bool keep, bool wasSaved, size_t selected,
                            const std::optional<std::string>& onlyCollection) {
  // Not keeping the edit outranks any selection, so `selected` is ignored here.
  if (!keep) return wasSaved ? "REMOVE FROM SAVED" : "SAVE";
  if (selected == 0) return "SAVE";
  // Without a name, a single selection falls through to the count and reads "SAVE TO 1
  // COLLECTION".
  if (selected == 1 && onlyCollection) return "SAVE TO " + quoted(*onlyCollection);
  return "SAVE TO " + collectionsCount(selected, " COLLECTION", " COLLECTIONS");
}

std::string savedMessage(size_t collections, const std::optional<std::string>& firstCollection) {
  if (collections == 0) return "Saved";
  // The name matters for exactly one collection; with three, a given first name is ignored and the
  // count is shown.
  if (collections == 1 && firstCollection) return "Saved to " + *firstCollection;
  return "Saved to " + collectionsCount(collections, " collection", " collections");
}

std::string deleteEditTitle(const std::string& name) {
  return "Delete " + quoted(uppercased(name)) + "?";
}

std::string removeFromCollectionTitle(const std::string& name) {
  return "Remove " + uppercased(name) + "?";
}

std::string removeFromCollectionMessage(size_t others, bool isCatalog) {
  std::string first;
  if (others == 0)
    first = "It's only in this collection.";
  else if (others == 1)
    first = "It's also in 1 other collection.";
  else
    first = "It's also in " + std::to_string(others) + " other collections.";
  // The blank line separates where the edit still is from the question about what to do.
  return first + "\n\n" +
         (isCatalog ? "Remove it from just this collection, or everywhere? It's still in Explore "
                      "if you change your mind."
                    : "Remove it from just this collection, or delete it everywhere? Deleting "
                      "your edit can't be undone.");
}

std::string removeSavedEditTitle(const std::string& name, bool isCatalog) {
  const std::string shown = quoted(uppercased(name));
  return isCatalog ? "Remove " + shown + " from saved?" : "Delete " + shown + "?";
}

std::string removeSavedEditMessage(const std::vector<std::string>& collections, bool isCatalog) {
  const size_t n = collections.size();
  std::string first;
  if (n == 0) {
    first = "It will be removed from ALL SAVED.";
  } else if (n <= 3) {
    first = "It will be removed from ALL SAVED and from ";
    // Writes all names but the last, with a comma before each except the first; the last is added
    // after " and ". For A, B, C the loop yields “A”, “B” and the end adds “C”. With one name the
    // loop doesn't run. The n == 0 branch above keeps n - 1 from wrapping around.
    for (size_t i = 0; i + 1 < n; ++i) first += (i ? ", " : "") + quoted(collections[i]);
    if (n > 1) first += " and ";
    first += quoted(collections[n - 1]) + ".";
  } else {
    first = "It will be removed from ALL SAVED and from all " + std::to_string(n) +
            " collections it's in.";
  }
  return first + (isCatalog ? " You can save it again from Explore." : " This can't be undone.");
}

std::string deleteCollectionTitle(const std::string& name) {
  return "Delete " + quoted(name) + "?";
}

std::string deleteCollectionMessage(bool holdsPhotoAndVideo) {
  // The first piece is made a std::string because two C strings can't be joined with +.
  return std::string("This removes the collection") +
         (holdsPhotoAndVideo ? " for both photo and video" : "") +
         ", not your edits. They're still saved in ALL SAVED.";
}

std::string mediaSummary(bool hasPhoto, bool hasVideo) {
  if (hasPhoto && hasVideo) return "PHOTO / VIDEO";
  if (hasPhoto) return "PHOTO";
  if (hasVideo) return "VIDEO";
  return "NO SAVED EDITS";
}

std::string emptySectionText(EditMedia shown, bool holdsOtherMedia, bool isCollection,
                             bool editing) {
  // Edits of the other media come first, even while a collection is being edited. The noun names
  // the media that isn't shown: on the photo side it reads "Only video edits here."
  if (holdsOtherMedia) {
    const std::string noun = shown == EditMedia::photo ? "video" : "photo";
    return "Only " + noun + " edits here. Open a " + noun + " to see them.";
  }
  if (isCollection && editing) return "Drag an edit here to add it.";
  return "Nothing saved here yet.";
}

// Trims the ends only, so spaces between words still count when names are compared.
std::string upperName(const std::string& name) {
  return uppercased(trimmingWhitespaceAndNewlines(name));
}

}  // namespace mirvok
