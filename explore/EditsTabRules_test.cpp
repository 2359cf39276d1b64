/*
 * Exercises the rules of the edits tab as plain functions: each test passes fixed inputs and
 * compares the returned value. The three helpers build records with a few fields filled and the
 * rest left at their defaults. Many tests walk a table of named cases, and SCOPED_TRACE puts the
 * case name into a failure message. The apply-state test is different: it carries one object
 * through a sequence of taps and clears, so its steps depend on their order.
 */
#include "explore/EditsTabRules.h"

#include <gtest/gtest.h>

#include "platform/coredata/EntityDescription.h"
#include "platform/foundation/Container.h"

namespace mirvok {
namespace {

using Category = EditsTabCategory;
using Content = EditsTabContent;

// The title is derived from the id, so "a" becomes "Title a" and its chip "TITLE A". An omitted
// cover stays nullopt, which the cover test treats as a separate case from an empty string.
CatalogCuration curation(const std::string& id, std::optional<std::string> cover = std::nullopt) {
  CatalogCuration c;
  c.id = id;
  c.title = "Title " + id;
  c.type = "tab";
  c.coverImage = std::move(cover);
  return c;
}

// The tests recognise edits by id after the rules have copied them into rows or previews.
CatalogEdit edit(const std::string& id) {
  CatalogEdit e;
  e.id = id;
  e.name = "Edit " + id;
  return e;
}

// The name is the only field set, and the thumbnail queue test reads it back to tell which list a
// preset came from.
LightweightPreset preset(const std::string& name) {
  LightweightPreset p;
  p.name = name;
  return p;
}

TEST(EditsTabRulesTest, EffectiveCategoryFallsBackToTheFirstTabCuration) {
  const std::vector<CatalogCuration> tabs{curation("a"), curation("b")};
  struct Case {
    const char* name;
    std::optional<Category> chosen;
    std::vector<CatalogCuration> tabs;
    std::optional<Category> expected;
  };
  // Only a tab choice is looked up in the list. Saved and recently used need no curation, so they
  // survive an empty list, while a missing or vanished tab choice with no tabs gives nullopt and
  // not the saved category.
  const Case cases[] = {
      {"fresh tab", std::nullopt, tabs, Category::tab("a")},
      {"chosen tab", Category::tab("b"), tabs, Category::tab("b")},
      {"vanished tab", Category::tab("gone"), tabs, Category::tab("a")},
      {"saved stays", Category::saved(), tabs, Category::saved()},
      {"recent stays without tabs", Category::recentlyUsed(), {}, Category::recentlyUsed()},
      {"no tab curation", std::nullopt, {}, std::nullopt},
      {"vanished tab, none left", Category::tab("a"), {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(effectiveCategory(c.chosen, c.tabs), c.expected);
  }
}

TEST(EditsTabRulesTest, OpenCollectionNeedsTheSavedCategoryAndEdits) {
  // The entity serves only to make an ID. No folder record is created, so the counter below alone
  // decides whether the folder still exists.
  const cd::EntityDescription entity("EditFolder");
  const auto folder = EditsTabCollection::of(cd::ManagedObjectID::makePermanent(entity, "S", 3));
  // The counter can fail a collection in two ways: nullopt for a folder that is gone, and zero for
  // one without edits. Both must close the collection, so a caller cannot treat nullopt as
  // "unknown, keep it open".
  const auto counts = [&](const EditsTabCollection& c) -> std::optional<int64_t> {
    if (c.isAll()) return 2;
    return std::nullopt;  // the folder was deleted
  };
  EXPECT_EQ(openCollection(Category::saved(), EditsTabCollection::all(), counts),
            EditsTabCollection::all());
  EXPECT_EQ(openCollection(Category::saved(), folder, counts), std::nullopt);
  // ALL SAVED counts 2 here, so it is the category alone that closes the collection.
  EXPECT_EQ(openCollection(Category::recentlyUsed(), EditsTabCollection::all(), counts),
            std::nullopt);
  // With nothing open the result stays none, although ALL SAVED has edits; the rule never opens a
  // collection by itself.
  EXPECT_EQ(openCollection(Category::saved(), std::nullopt, counts), std::nullopt);
  const auto empty = [](const EditsTabCollection&) -> std::optional<int64_t> { return 0; };
  EXPECT_EQ(openCollection(Category::saved(), EditsTabCollection::all(), empty), std::nullopt);
}

TEST(EditsTabRulesTest, ChipsAndTheTabReselect) {
  const std::vector<CatalogCuration> tabs{curation("a"), curation("b")};
  const auto chips = editsTabChips(tabs);
  // ASSERT stops the test on a wrong size, because the lines below index up to chips[3]. Two tabs
  // plus the two fixed chips make 4.
  ASSERT_EQ(chips.size(), 4u);
  EXPECT_EQ(chips[0], (EditsTabChip{"TITLE A", Category::tab("a")}));
  EXPECT_EQ(chips[2], (EditsTabChip{"SAVED", Category::saved()}));
  EXPECT_EQ(chips[3], (EditsTabChip{"RECENTLY USED", Category::recentlyUsed()}));
  EXPECT_EQ(editsTabChips({}).size(), 2u);

  // A result of nullopt means "keep the current category". It comes back when the first tab
  // already shows and when there is no tab to go to; another tab, such as "b", still moves to "a".
  EXPECT_EQ(categoryAfterTabReselect(Category::saved(), tabs), Category::tab("a"));
  EXPECT_EQ(categoryAfterTabReselect(Category::tab("b"), tabs), Category::tab("a"));
  EXPECT_EQ(categoryAfterTabReselect(Category::tab("a"), tabs), std::nullopt);
  EXPECT_EQ(categoryAfterTabReselect(Category::saved(), {}), std::nullopt);
}

TEST(EditsTabRulesTest, ContentAndCaptions) {
  struct Case {
    const char* name;
    EditsTabContentInputs in;
    Content expected;
    const char* caption;
  };
  // The inputs are positional: category, open collection, recent count, saved count, last sync
  // failed, syncing, catalog edit count. Reordering the struct's fields would change what these
  // rows mean. Without a category, a failed sync shows its caption only with 0 cached edits; with
  // 5 it becomes noEdits. A running sync shows nothing in either case.
  const Case cases[] = {
      {"tab", {Category::tab("a")}, Content::catalogRows, ""},
      {"recent", {Category::recentlyUsed(), false, 2}, Content::recentRow, ""},
      {"no recent", {Category::recentlyUsed()}, Content::recentEmpty,
       "YOUR LAST USED EDITS SHOW UP HERE"},
      {"open collection", {Category::saved(), true, 0, 3}, Content::collectionRow, ""},
      {"saved strip", {Category::saved(), false, 0, 3}, Content::collectionsStrip, ""},
      {"nothing saved", {Category::saved()}, Content::savedEmpty, "EDITS YOU SAVE SHOW UP HERE"},
      {"failed, nothing cached", {std::nullopt, false, 0, 0, true, false, 0}, Content::loadFailed,
       "COULDN'T LOAD EDITS. CHECK YOUR CONNECTION."},
      {"failed with edits cached", {std::nullopt, false, 0, 0, true, false, 5}, Content::noEdits,
       "NO EDITS YET"},
      {"syncing", {std::nullopt, false, 0, 0, false, true, 0}, Content::nothing, ""},
      {"syncing with edits", {std::nullopt, false, 0, 0, false, true, 5}, Content::nothing, ""},
      {"synced, no tab", {std::nullopt, false, 0, 0, false, false, 5}, Content::noEdits,
       "NO EDITS YET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(editsTabContent(c.in), c.expected);
    // The caption is looked up from the expected content, so a wrong content choice does not also
    // show up as a caption failure.
    EXPECT_EQ(editsTabCaption(c.expected), c.caption);
  }
}

TEST(EditsTabRulesTest, CatalogRowItemsIdsAndGaps) {
  // This stands for the caller's preset key function. Edit "1" gives "catalog:1", and in section S
  // the card's id becomes "S|catalog:1".
  const auto key = [](const CatalogEdit& e) { return "catalog:" + e.id; };
  const CatalogTabSection s{"S", "Warm", {edit("1"), edit("2"), edit("3")}};
  const CatalogTabSection t{"T", std::nullopt, {edit("4"), edit("5")}};
  const CatalogTabSection empty{"E", "Empty", {}};
  struct Case {
    const char* name;
    std::vector<CatalogTabSection> sections;
    bool headers;
    std::vector<std::string> ids;
    std::vector<double> gaps;
  };
  // The first item has gap 0, a card after another card of its section has 6, and the other items
  // have 8. With headers, S and T give 0, 8, 6, 6 and then 8, 8, 6. Without headers, card 4 still
  // gets 8 because it starts a new section.
  const Case cases[] = {
      {"one section with a header", {s}, true,
       {"header|S", "S|catalog:1", "S|catalog:2", "S|catalog:3"}, {0, 8, 6, 6}},
      {"two sections without headers", {s, t}, false,
       {"S|catalog:1", "S|catalog:2", "S|catalog:3", "T|catalog:4", "T|catalog:5"},
       {0, 6, 6, 8, 6}},
      {"two sections with headers", {s, t}, true,
       {"header|S", "S|catalog:1", "S|catalog:2", "S|catalog:3", "header|T", "T|catalog:4",
        "T|catalog:5"},
       {0, 8, 6, 6, 8, 8, 6}},
      {"an empty section keeps its header", {empty, t}, true,
       {"header|E", "header|T", "T|catalog:4", "T|catalog:5"}, {0, 8, 8, 6}},
      {"no sections", {}, true, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto items = catalogRowItems(c.sections, c.headers, key);
    std::vector<std::string> ids;
    std::vector<double> gaps;
    // The comma keeps both pushes inside the loop body, so ids and gaps stay parallel.
    for (const auto& i : items) ids.push_back(i.id), gaps.push_back(i.leadingGap);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(gaps, c.gaps);
  }
  // The empty section comes first, so item 0 is its header with count 0, item 1 the header of S
  // with its 3 edits, and item 2 the first card.
  const auto items = catalogRowItems({empty, s}, true, key);
  EXPECT_EQ(items[0].kind, EditsTabRowItem::Kind::header);
  EXPECT_EQ(items[0].count, 0);
  EXPECT_EQ(items[1].count, 3);
  EXPECT_EQ(items[1].title, "Warm");
  EXPECT_EQ(items[2].edit.id, "1");
}

TEST(EditsTabRulesTest, ExplorePreviewTakesFourOfTheFirstTwoRows) {
  const std::vector<CatalogEdit> six{edit("1"), edit("2"), edit("3"), edit("4"), edit("5"), edit("6")};
  const std::vector<CatalogEdit> two{edit("a"), edit("b")};
  const auto ids = [](const std::vector<CatalogEdit>& edits) {
    std::vector<std::string> out;
    for (const auto& e : edits) out.push_back(e.id);
    return out;
  };
  // The second row has only 2 edits and is not topped up from the third, so the result is 4 + 2 =
  // 6 edits.
  EXPECT_EQ(ids(explorePreviewEdits({six, two, six})),
            (std::vector<std::string>{"1", "2", "3", "4", "a", "b"}));
  EXPECT_EQ(ids(explorePreviewEdits({six})), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_TRUE(explorePreviewEdits({}).empty());
}

TEST(EditsTabRulesTest, CoverPrefetchTakesOnlyFetchableAddresses) {
  // The container supplies a real root path. The test writes no cover there, so the expected
  // result does not rely on the image existing.
  fnd::TemporaryContainer container;
  const auto folder = container.root() / "catalog";
  const std::string inside = "file://" + (folder / "cover.jpg").string();
  const std::string outside = "file://" + (container.root() / "secret.jpg").string();
  // The "dotdot" address starts with the folder's own text but resolves to its parent, so
  // comparing plain prefixes would wrongly accept it. The two http rows differ in host: only the
  // loopback one passes.
  const std::vector<CatalogCuration> curations{
      curation("https", "https://cdn.example.com/a.jpg"),
      curation("http", "http://cdn.example.com/a.jpg"),
      curation("loopback", "http://127.0.0.1:8080/b.jpg"),
      curation("bundle", inside),
      curation("outside", outside),
      curation("dotdot", "file://" + (folder / ".." / "secret.jpg").string()),
      curation("empty", ""),
      curation("none"),
      curation("garbage", "::not a url"),
  };
  std::vector<std::string> keys;
  // Passing the folder explicitly keeps the result independent of where the bundle lies.
  for (const auto& r : coverPrefetchRequests(curations, folder)) {
    keys.push_back(r.key);
    EXPECT_EQ(r.key, r.url.absoluteString());
  }
  // The three accepted covers keep the order of their curations.
  EXPECT_EQ(keys, (std::vector<std::string>{"https://cdn.example.com/a.jpg",
                                            "http://127.0.0.1:8080/b.jpg", inside}));
}

TEST(EditsTabRulesTest, TapAppliesFlashesAndResets) {
  // One state runs through the whole test. Timers are played by calling flashEnded and
  // pendingEnded directly, so no clock is involved.
  EditsTabApplyState s;
  // A tap applies: flash and pending on the key.
  EXPECT_TRUE(s.tap("a", std::nullopt));
  EXPECT_EQ(s.flashedKey, "a");
  EXPECT_TRUE(s.isApplied("a", std::nullopt));
  // The host still reports another edit: the pending key wins.
  EXPECT_TRUE(s.isApplied("a", "b"));
  // A pending key replaces the host's key instead of adding to it, so two cells never count as
  // applied at once.
  EXPECT_FALSE(s.isApplied("b", "b"));
  // A second tap within a second moves the flash; the first timer clears nothing.
  EXPECT_TRUE(s.tap("b", std::nullopt));
  // The late clears of "a" arrive after "b" has taken both keys. Each clear compares its key
  // first; without that check the flash of "b" would be cut short.
  s.flashEnded("a");
  EXPECT_EQ(s.flashedKey, "b");
  s.pendingEnded("a");
  EXPECT_EQ(s.pendingKey, "b");
  s.flashEnded("b");
  EXPECT_FALSE(s.flashedKey);
  // The host catches up.
  s.hostKeyChanged();
  EXPECT_TRUE(s.isApplied("b", "b"));
  // Tapping the applied edit resets; nothing counts as applied although the host still says b.
  EXPECT_FALSE(s.tap("b", "b"));
  // A reset leaves pendingKey set to a value that is not the cell's key. Clearing it to nullopt
  // would let the host's "b" count as applied again.
  EXPECT_EQ(s.pendingKey, "");
  EXPECT_FALSE(s.flashedKey);
  EXPECT_FALSE(s.isApplied("b", "b"));
  // The clear for "b" does not match the pending value, so the reset stays in force until the
  // host's key changes.
  s.pendingEnded("b");
  EXPECT_FALSE(s.isApplied("b", "b"));
  // Until the host's key changes.
  s.hostKeyChanged();
  EXPECT_TRUE(s.isApplied("b", "b"));
}

TEST(EditsTabRulesTest, CountUpScheduleEasesOutOverOnePointTwoSeconds) {
  // The 24 steps are 1.2 / 24 = 0.05 s apart and the first comes one step after the delay: 0.6 +
  // 0.05 = 0.65 s. The last lands at 0.6 + 1.2 = 1.8 s.
  const auto steps = exploreCountSteps(100, 0, 0.6);
  ASSERT_EQ(steps.size(), 24u);
  EXPECT_NEAR(steps.front().delay, 0.65, 1e-9);
  EXPECT_EQ(steps.front().value, 8);  // (1 - (23/24)^2) * 100 = 8.16
  EXPECT_NEAR(steps.back().delay, 1.8, 1e-9);
  EXPECT_EQ(steps.back().value, 100);
  for (size_t k = 1; k < steps.size(); ++k) {
    EXPECT_NEAR(steps[k].delay - steps[k - 1].delay, 0.05, 1e-9);
    // Neighbouring values may repeat near the end: step 23 gives 99.83, which rounds to 100, the
    // same as step 24.
    EXPECT_GE(steps[k].value, steps[k - 1].value);
  }
  // A total of 1 stays 0 until the eased fraction reaches one half.
  const auto one = exploreCountSteps(1, 0, 0);
  // The count tells rounding from truncation. Step 7 gives 0.498 and rounds to 0, step 8 gives
  // 0.556 and rounds to 1; truncating would keep 23 zeros.
  size_t zeros = 0;
  for (const auto& s : one) zeros += s.value == 0;
  EXPECT_EQ(zeros, 7u);  // 1 - (1 - k/24)^2 < 0.5 for k <= 7
  EXPECT_EQ(one.back().value, 1);
  // A target of 0 from a start of 0 schedules no steps, so callers must accept an empty list.
  EXPECT_TRUE(exploreCountSteps(0, 0, 0).empty());
  // From a start value.
  EXPECT_EQ(exploreCountSteps(10, 4, 0).back().value, 10);

  struct Delay {
    std::optional<double> appeared;
    double now, expected;
  };
  // The time already passed is taken off 0.6: at 5.25 after appearing at 5, 0.35 remains. At 6 the
  // difference would be -0.4, so it is held at 0. Without an appearance, now has no effect.
  for (const auto& d : {Delay{std::nullopt, 5, 0.6}, Delay{5, 5, 0.6}, Delay{5, 5.25, 0.35},
                        Delay{5, 6, 0}}) {
    EXPECT_NEAR(exploreCountDelay(d.appeared, d.now), d.expected, 1e-9);
  }
}

TEST(EditsTabRulesTest, CountTitleTexts) {
  // The number is the running value 3, not the total of 12. The total decides whether there is a
  // number at all; at 0 the noun moves into the prefix.
  const auto photo = exploreCountTitleText(3, 12, EditMedia::photo);
  EXPECT_EQ(photo.prefix, "EXPLORE ALL ");
  EXPECT_EQ(photo.number, "3");
  EXPECT_EQ(photo.suffix, " PHOTO EDITS");
  const auto none = exploreCountTitleText(0, 0, EditMedia::video);
  EXPECT_EQ(none.prefix, "EXPLORE ALL VIDEO EDITS");
  EXPECT_FALSE(none.number);
}

TEST(EditsTabRulesTest, SavedEditMenuVisibility) {
  using I = SavedEditMenuItem;
  struct Case {
    const char* name;
    bool folder, catalog, current;
    std::vector<I> expected;
  };
  // The flags are folder, catalog and current settings. The folder flag picks which remove item
  // appears, a catalog edit has neither rename nor update, and update also needs current settings.
  const Case cases[] = {
      {"own edit in ALL SAVED", false, false, true,
       {I::save, I::share, I::removeFromSaved, I::rename, I::update}},
      {"own edit in a collection", true, false, true,
       {I::save, I::share, I::removeFromCollection, I::rename, I::update}},
      {"no current settings", false, false, false, {I::save, I::share, I::removeFromSaved, I::rename}},
      {"catalog edit", true, true, true, {I::save, I::share, I::removeFromCollection}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(savedEditMenuItems(c.folder, c.catalog, c.current), c.expected);
  }
  EXPECT_EQ(savedEditMenuTitle(I::update), "Update to current settings");
}

TEST(EditsTabRulesTest, SavedThumbnailQueueTakesFourOfEachCollection) {
  std::vector<LightweightPreset> six, open;
  // Both lists are longer than 4, which makes the limit visible: s4 and s5 drop out, while the
  // open collection keeps o4.
  for (int i = 0; i < 6; ++i) six.push_back(preset("s" + std::to_string(i)));
  for (int i = 0; i < 5; ++i) open.push_back(preset("o" + std::to_string(i)));
  std::vector<std::string> names;
  // The same six presets serve as ALL SAVED and as a collection, so s0 to s3 are expected twice:
  // the queue does not remove duplicates. The total is 5 + 4 + 4 + 1 = 14.
  for (const auto& p : savedThumbnailQueue(open, six, {six, {preset("x")}})) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"o0", "o1", "o2", "o3", "o4", "s0", "s1", "s2", "s3",
                                             "s0", "s1", "s2", "s3", "x"}));
}

TEST(EditsTabRulesTest, CellStylesAndTitles) {
  // The two styles differ in all four metrics, so mixing them up fails on each.
  const auto standard = editCellMetrics(EditCellStyle::standard);
  EXPECT_EQ(standard.size, (cg::Size{86, 110}));
  EXPECT_EQ(standard.titleFontSize, 14);
  EXPECT_TRUE(standard.titleCentred);
  EXPECT_EQ(standard.titleLeadingPadding, 2);
  const auto medium = editCellMetrics(EditCellStyle::medium);
  EXPECT_EQ(medium.size, (cg::Size{110, 141}));
  EXPECT_EQ(medium.titleFontSize, 20);
  EXPECT_FALSE(medium.titleCentred);
  EXPECT_EQ(medium.titleLeadingPadding, 8);
  EXPECT_EQ(editCellTitle("Soft glow", false), "SOFT GLOW");
  EXPECT_EQ(editCellTitle("Soft glow", true), "ADDED!");
}

TEST(EditsTabRulesTest, VideoPanelIdsMenusAndTaps) {
  EXPECT_EQ(videoPanelCardID(0, 0), "p-0-0");
  // Section comes before index, and neither number is padded.
  EXPECT_EQ(videoPanelCardID(2, 11), "p-2-11");
  struct Case {
    const char* title;
    bool object, presenter, offered;
  };
  // The menu needs a saved section's title, an object ID and a presenter. Each refused row lacks
  // exactly one of them.
  for (const auto& c : {Case{"My Edits", true, true, true}, Case{"Link Edits", true, true, true},
                        Case{"Warm", true, true, false}, Case{"My Edits", false, true, false},
                        Case{"Link Edits", true, false, false}}) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(videoPanelOffersMenu(c.title, c.object, c.presenter), c.offered);
  }
  using A = VideoPanelAction;
  // The last action moves the edit to the other saved section, so it depends on the title passed
  // in.
  EXPECT_EQ(videoPanelActions("My Edits"),
            (std::vector<A>{A::remove, A::rename, A::update, A::share, A::moveToLink}));
  EXPECT_EQ(videoPanelActions("Link Edits").back(), A::moveToOwn);
  EXPECT_EQ(videoPanelActionTitle(A::moveToOwn), "Move to My Edits");

  // The consumed long press is tested with the applied key, which would otherwise reset, so it
  // must be checked before the keys are compared.
  EXPECT_EQ(videoPanelTap(true, "k", "k"), VideoPanelTap::ignored);
  EXPECT_EQ(videoPanelTap(false, "k", "k"), VideoPanelTap::reset);
  EXPECT_EQ(videoPanelTap(false, "k", "j"), VideoPanelTap::apply);
  EXPECT_EQ(videoPanelTap(false, "k", std::nullopt), VideoPanelTap::apply);
}

}  // namespace
}  // namespace mirvok
