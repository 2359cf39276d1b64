/*
 * Pins the exact wording of the collection texts, one table of got and expected strings per screen
 * or alert. The rows sit on the boundaries where the wording changes: no collection, one, two, and
 * more than the text spells out. Typographic quotes and the middle dot are written as escapes, so
 * a change of character fails as well as a change of words.
 */
#include "collections/CollectionTexts.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

// `got` is computed while the table is being built, before expectAll compares anything.
struct Case {
  std::string got;
  std::string expected;
};

// The trace adds the row's index to a failure, since the rows share one line of checking code.
// EXPECT_EQ lets the remaining rows run after a mismatch.
void expectAll(const std::vector<Case>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].got, cases[i].expected);
  }
}

// Covers the step from two listed names to a bare count, and the trimming of both spaces and a
// line break in upperName.
TEST(CollectionTexts, SaveRowNamesAndSummaries) {
  expectAll({
      {defaultEditName(12), "MIRVOK#12"},
      {savedEditSummary("DAWN", {}), "DAWN \u00B7 All saved"},
      {savedEditSummary("DAWN", {"TRIPS"}), "DAWN \u00B7 TRIPS"},
      {savedEditSummary("DAWN", {"TRIPS", "B&W"}), "DAWN \u00B7 TRIPS, B&W"},
      {savedEditSummary("DAWN", {"A", "B", "C", "D"}), "DAWN \u00B7 4 COLLECTIONS"},
      {upperName("  morning light\n"), "MORNING LIGHT"},
  });
}

// The button rows go through the branches in order: not keeping a saved or an unsaved edit,
// keeping with nothing selected, one collection with and without its name, and several. The
// sheet's title upper-cases the edit's name, while the collection's name "Trips" stays as given.
// The last savedMessage row passes a name along with a count of 3 to show that the count wins.
TEST(CollectionTexts, SaveSheetTitleButtonAndMessage) {
  expectAll({
      {saveSheetTitle("Soft Fade"), "SAVE \u201CSOFT FADE\u201D TO:"},
      {saveButtonLabel(false, true, 0, std::nullopt), "REMOVE FROM SAVED"},
      {saveButtonLabel(false, false, 0, std::nullopt), "SAVE"},
      {saveButtonLabel(true, false, 0, std::nullopt), "SAVE"},
      {saveButtonLabel(true, true, 1, "Trips"), "SAVE TO \u201CTrips\u201D"},
      {saveButtonLabel(true, true, 1, std::nullopt), "SAVE TO 1 COLLECTION"},
      {saveButtonLabel(true, true, 3, std::nullopt), "SAVE TO 3 COLLECTIONS"},
      {savedMessage(0, std::nullopt), "Saved"},
      {savedMessage(1, "Trips"), "Saved to Trips"},
      {savedMessage(1, std::nullopt), "Saved to 1 collection"},
      {savedMessage(3, "Trips"), "Saved to 3 collections"},
      {deleteEditTitle("dawn"), "Delete \u201CDAWN\u201D?"},
  });
}

TEST(CollectionTexts, RemoveFromOneCollection) {
  // The two endings are kept apart from the first sentence, so that the rows show just what varies
  // with the number of other collections: 0, 1 and 2.
  const std::string own =
      "\n\nRemove it from just this collection, or delete it everywhere? Deleting your edit "
      "can't be undone.";
  const std::string catalog =
      "\n\nRemove it from just this collection, or everywhere? It's still in Explore if you "
      "change your mind.";
  expectAll({
      {removeFromCollectionTitle("dawn"), "Remove DAWN?"},
      {removeFromCollectionMessage(0, false), "It's only in this collection." + own},
      {removeFromCollectionMessage(1, false), "It's also in 1 other collection." + own},
      {removeFromCollectionMessage(2, true), "It's also in 2 other collections." + catalog},
  });
}

// Three names are the longest list that is spelled out; five give a count. The rows for one, two
// and three names check that commas and "and" fall in the right places, and the title changes its
// verb between a catalog edit and one's own.
TEST(CollectionTexts, RemoveFromAllSaved) {
  const std::string from = "It will be removed from ALL SAVED and from ";
  expectAll({
      {removeSavedEditTitle("soft fade", true), "Remove \u201CSOFT FADE\u201D from saved?"},
      {removeSavedEditTitle("dawn", false), "Delete \u201CDAWN\u201D?"},
      {removeSavedEditMessage({}, true),
       "It will be removed from ALL SAVED. You can save it again from Explore."},
      {removeSavedEditMessage({"A"}, false), from + "\u201CA\u201D. This can't be undone."},
      {removeSavedEditMessage({"A", "B"}, false),
       from + "\u201CA\u201D and \u201CB\u201D. This can't be undone."},
      {removeSavedEditMessage({"A", "B", "C"}, false),
       from + "\u201CA\u201D, \u201CB\u201D and \u201CC\u201D. This can't be undone."},
      {removeSavedEditMessage({"A", "B", "C", "D", "E"}, false),
       "It will be removed from ALL SAVED and from all 5 collections it's in. This can't be "
       "undone."},
  });
}

// The emptySectionText rows check precedence as well as wording. The video row sets all three
// flags, and the text about the other media still wins. The drag hint needs both a collection and
// editing, so the last two rows drop one of them at a time.
TEST(CollectionTexts, ManageScreenTexts) {
  expectAll({
      {deleteCollectionTitle("TRIPS"), "Delete \u201CTRIPS\u201D?"},
      {deleteCollectionMessage(true),
       "This removes the collection for both photo and video, not your edits. They're still "
       "saved in ALL SAVED."},
      {deleteCollectionMessage(false),
       "This removes the collection, not your edits. They're still saved in ALL SAVED."},
      {mediaSummary(true, true), "PHOTO / VIDEO"},
      {mediaSummary(true, false), "PHOTO"},
      {mediaSummary(false, true), "VIDEO"},
      {mediaSummary(false, false), "NO SAVED EDITS"},
      {emptySectionText(EditMedia::photo, true, false, false),
       "Only video edits here. Open a video to see them."},
      {emptySectionText(EditMedia::video, true, true, true),
       "Only photo edits here. Open a photo to see them."},
      {emptySectionText(EditMedia::photo, false, true, true), "Drag an edit here to add it."},
      {emptySectionText(EditMedia::photo, false, true, false), "Nothing saved here yet."},
      {emptySectionText(EditMedia::photo, false, false, true), "Nothing saved here yet."},
  });
}

}  // namespace
}  // namespace mirvok
