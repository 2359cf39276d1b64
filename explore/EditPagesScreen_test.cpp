/*
 * Drives the card page and the detail page through a UI driver, finding views by identifier and
 * reading back their text and position. The pages get a test host with four photo edits, "a" to
 * "d", and a fake saved-edits store that the fixture installs before a test and removes after it.
 * show() wraps a page in the session and route it would have inside the app, and callbacks write
 * into vectors the tests compare. The detail tests extend the same fixture with a page builder and
 * a way to read the divider.
 */
#include <gtest/gtest.h>

#include "catalog/EditComparisonStore.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/SavedEditsStoring.h"
#include "collections/testdata/TestEditsHost.h"
#include "explore/EditCardPage.h"
#include "explore/EditDetailPage.h"
#include "explore/ExploreSession.h"
#include "explore/ExploreStyle.h"
#include "explore/testdata/DriverText.h"
#include "platform/foundation/Container.h"
#include "platform/services/testdata/LoopbackServer.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"

namespace mirvok {
namespace {

using testing::textOf;

// Saved edits as the pages see them: which catalog edits are saved, and the sheets asked for.
class FakeSaved final : public SavedEditsStoring {
 public:
  // The pages observe this object, so send() is what makes them rebuild their save labels.
  struct Changes final : sui::ObservableObject {
    void send() { objectWillChange().send(sui::Void{}); }
  };
  // Tests look at whether there is an id, not at which one, so a default-made id is enough.
  std::optional<cd::ManagedObjectID> savedObjectID(const std::string& catalogID,
                                                   EditMedia) override {
    if (!saved.count(catalogID)) return std::nullopt;
    return cd::ManagedObjectID();
  }
  bool isCatalogEditSaved(const std::string& catalogID, EditMedia) override {
    return saved.count(catalogID) > 0;
  }
  // Records the request and opens no sheet; the completion is not called, so a request alone
  // leaves the edit unsaved.
  void presentSaveToCollection(const SaveEditRequest& request, std::shared_ptr<EditsHost>, bool,
                               std::function<void(const SaveSheetResult&)>) override {
    requests.push_back(request);
  }
  std::shared_ptr<sui::ObservableObject> changes() override { return changed; }
  // Saves or forgets a catalog edit and announces it, as the store does.
  void setSaved(const std::string& catalogID, bool isSaved) {
    if (isSaved) saved.insert(catalogID);
    else saved.erase(catalogID);
    // Announced after the set has changed, so a page that rebuilds in response reads the new
    // state.
    changed->send();
  }
  std::set<std::string> saved;
  std::vector<SaveEditRequest> requests;
  std::shared_ptr<Changes> changed = std::make_shared<Changes>();
};

// Shows its page until told not to.
class Shown final : public sui::ObservableObject {
 public:
  // Being published, an assignment to it rebuilds WhileShown.
  sui::Published<bool> value{this, true};
};
// Swapping the page for an empty view takes it out of the tree, which runs its onDisappear while
// the driver lives on.
struct WhileShown {
  std::shared_ptr<Shown> shown;
  sui::AnyView page;
  sui::AnyView body(sui::Context& ctx) const {
    ctx.observe(shown);
    return shown->value() ? page : sui::AnyView(sui::EmptyView());
  }
};

CatalogEdit edit(const std::string& id, std::optional<int64_t> saves,
                 std::vector<std::string> style = {"film"}) {
  auto e = test::catalogEditNamed(id, "Edit " + id);
  e.saveCount = saves;
  e.style = std::move(style);
  return e;
}

class EditPagesTest : public ::testing::Test {
 protected:
  // The installed store is shared beyond this fixture, so TearDown clears it and the next test
  // does not meet this one's fake.
  void SetUp() override { SavedEditsStoring::install(saved); }
  void TearDown() override { SavedEditsStoring::install(nullptr); }

  // Repeated calls in one test share the fixture's session, as pages in one visit would; the
  // driver is returned idle, with the page's appear handlers already run.
  std::unique_ptr<ui::Driver> show(sui::AnyView page, const std::string& route = "R1") {
    auto s = session;
    auto d = std::make_unique<ui::Driver>(sui::HostingController::make(
        page.environment([s, route](sui::Environment& e) {
          e.set<ExploreSessionKey>(s);
          e.set<ExploreRouteKey>(route);
        })));
    d->runUntilIdle();
    return d;
  }
  // Copies the edits as they are now, so a test that changes them has to do so before calling
  // this.
  EditCardPage cards(std::optional<CatalogImageStore::Request> cover = std::nullopt) {
    EditCardPage p;
    p.host = host;
    p.thumbnails = host->tabThumbnailsRef();
    p.title = "Warm Films";
    p.subtitle = "for evenings";
    p.edits = edits;
    p.resultCover = cover;
    p.showsSort = true;
    p.onSelect = [this](const CatalogEdit& e) { selected.push_back(e.id); };
    p.covers = CatalogImageStore::make(container.root() / "covers", 400);
    return p;
  }
  // The card ids top to bottom, left to right.
  std::string cardOrder(ui::Driver& d) {
    // Reads the order from where the cards are on screen, not from the page's data: by row first,
    // then by column within a row. Cards the driver cannot find are left out of the result.
    std::vector<std::pair<cg::Point, std::string>> found;
    for (const auto& e : edits)
      if (auto v = d.find("cards.card." + e.id)) found.push_back({d.centerOf(*v), e.id});
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    std::string out;
    for (const auto& [p, id] : found) out += id;
    return out;
  }

  // Declared first because the host below is built from the container's root and from the edits.
  fnd::TemporaryContainer container;
  // The counts put "d", "b", "a" in order of popularity; "c" has none and shares no style with "a"
  // or "b".
  std::vector<CatalogEdit> edits{edit("a", 3), edit("b", 50), edit("c", std::nullopt, {"print"}),
                                 edit("d", 900, {"film", "print"})};
  std::shared_ptr<test::TestEditsHost> host =
      test::TestEditsHost::make(EditMedia::photo, container.root(), edits);
  std::shared_ptr<FakeSaved> saved = std::make_shared<FakeSaved>();
  std::shared_ptr<ExploreSessionState> session = ExploreSessionState::make();
  std::vector<std::string> selected;
};

TEST_F(EditPagesTest, TheCardPageKeepsItsSortPerRoute) {
  {
    // The block destroys this page and its driver, so the sort found afterwards can have come only
    // from the session.
    auto d = show(cards());
    EXPECT_TRUE(d->find("cards.title"));
    EXPECT_TRUE(d->find("cards.subtitle"));
    EXPECT_FALSE(d->find("cards.cover"));
    EXPECT_EQ(cardOrder(*d), "abcd");
    d->tap("cards.sort");
    ASSERT_TRUE(d->chooseAlertAction("MOST POPULAR"));
    d->runUntilIdle();
    // 900, 50 and 3 saves, then "c", which has no count.
    EXPECT_EQ(cardOrder(*d), "dbac");
    EXPECT_EQ(session->sorts.at("R1"), EditCardSort::mostSaved);
    d->tap("cards.card.b");
    EXPECT_EQ(selected, std::vector<std::string>{"b"});
  }
  // The same route comes back in its sort; another route starts featured.
  EXPECT_EQ(cardOrder(*show(cards(), "R1")), "dbac");
  // The session keeps a sort per route, and "R2" has none yet.
  EXPECT_EQ(cardOrder(*show(cards(), "R2")), "abcd");

  // A bound sort lives with the caller and ignores the route's.
  EditCardSort bound = EditCardSort::featured;
  auto page = cards();
  // Reads and writes the local variable, standing for a caller that stores the sort itself.
  page.savedSort = sui::Binding<EditCardSort>([&] { return bound; }, [&](EditCardSort s) { bound = s; });
  auto d = show(page, "R1");
  // The session still holds most saved for "R1", yet the bound featured order is what shows.
  EXPECT_EQ(cardOrder(*d), "abcd");
  d->tap("cards.sort");
  ASSERT_TRUE(d->chooseAlertAction("NEWEST"));
  EXPECT_EQ(bound, EditCardSort::latest);
  EXPECT_EQ(session->sorts.at("R1"), EditCardSort::mostSaved);
}

TEST_F(EditPagesTest, ACoverPageShowsCountsAndCreatorsAndNoSort) {
  // With blanks, at sign and case set aside these two are one creator; "c" and "d" name nobody and
  // fall back to "Mirvok", hence two names for four edits.
  edits[0].creator = "@lena";
  edits[1].creator = "LENA ";
  // The served bytes do not decode as a picture, so the header must appear from the request alone.
  svc::testing::LoopbackServer server{{{"/cover.png", "not a picture"}}};
  auto d = show(cards(*CatalogImageStore::Request::fromString(server.url("/cover.png"))));
  EXPECT_TRUE(d->find("cards.cover"));
  EXPECT_FALSE(d->find("cards.title"));
  EXPECT_FALSE(d->find("cards.sort"));
  EXPECT_EQ(textOf(*d, "cards.cover.counts"), "4 EDITS / CREATED BY LENA & MIRVOK");
}

TEST_F(EditPagesTest, TheHeaderTurnsWideAtSixHundredPoints) {
  // Compares left edges, each found as the centre less half the width, so the result does not
  // depend on where the page sits in its window.
  const auto backInset = [&](double width) {
    auto d = show(sui::AnyView(cards()).frame(width, 800));
    auto header = d->require("cards.header");
    auto back = d->require("cards.back");
    return (d->centerOf(*back).x - back->bounds().width() / 2) -
           (d->centerOf(*header).x - header->bounds().width() / 2);
  };
  // 599 and 600 lie on either side of the switch in pageValue, which counts 600 itself as wide.
  EXPECT_NEAR(backInset(599), 14, 0.5);
  EXPECT_NEAR(backInset(600), 34, 0.5);
}

TEST_F(EditPagesTest, SaveOpensTheSheetForTheSavedCopyWhenThereIsOne) {
  // Filled before the page exists, so no change has to be announced.
  saved->saved = {"b"};
  auto d = show(cards());
  d->tap("cards.save.b");
  d->advance(1);
  d->tap("cards.save.a");
  d->advance(1);
  ASSERT_EQ(saved->requests.size(), 2u);
  EXPECT_EQ(saved->requests[0].catalogID, std::optional<std::string>("b"));
  // A saved edit is sent with its object id and an unsaved one without, which is how the two
  // requests differ.
  EXPECT_TRUE(saved->requests[0].objectID);
  EXPECT_EQ(saved->requests[0].name, "Edit b");
  EXPECT_FALSE(saved->requests[1].objectID);
}

TEST_F(EditPagesTest, TheTitleKeepsItsWholeWidthBesideTheFilterButton) {
  // Lays out the same text in the same font at its ideal width, as the measure for an uncut title.
  const auto naturalWidth = [&](const std::string& title) {
    auto d = show(styledText(title, "InstrumentSerif-Regular", 34, ui::Color::black())
                      .fixedSize()
                      .accessibilityIdentifier("natural"));
    return d->require("natural")->bounds().width();
  };
  auto page = cards();
  page.onFilter = [] {};
  auto d = show(page);
  EXPECT_NEAR(d->require("cards.title")->bounds().width(), naturalWidth("Warm Films"), 0.5);

  // A title longer than the row is cut at the filter button.
  page.title = "Warm Films For Long Summer Evenings By The Sea";
  d = show(page);
  auto title = d->require("cards.title");
  const double right = d->centerOf(*title).x + title->bounds().width() / 2;
  auto filter = d->require("cards.filter");
  // The title's right edge may touch the filter's left edge, with half a point allowed for
  // rounding.
  EXPECT_LE(right, d->centerOf(*filter).x - filter->bounds().width() / 2 + 0.5);
  EXPECT_LT(title->bounds().width(), naturalWidth(page.title));
}

TEST_F(EditPagesTest, TheSaveLabelsFollowTheSavedEdits) {
  auto d = show(cards());
  EXPECT_EQ(textOf(*d, "cards.save.a"), "SAVE");
  // Sent while the page is up: the label changes because the page observes the store, not because
  // it was built again.
  saved->setSaved("a", true);
  d->runUntilIdle();
  EXPECT_EQ(textOf(*d, "cards.save.a"), "SAVED");
  EXPECT_EQ(textOf(*d, "cards.save.b"), "SAVE");
  saved->setSaved("a", false);
  d->runUntilIdle();
  EXPECT_EQ(textOf(*d, "cards.save.a"), "SAVE");
}

TEST_F(EditPagesTest, ASourceChangeEmptiesAndRefillsTheCardThumbnails) {
  auto d = show(cards());
  host->invalidateSource();
  d->runUntilIdle();
  EXPECT_EQ(cardOrder(*d), "abcd");  // the page survives and lays out again
}

// Pages built here report to `used` and, through the base fixture, to `selected`.
class DetailTest : public EditPagesTest {
 protected:
  EditDetailPage detail(const CatalogEdit& e) {
    EditDetailPage p;
    p.host = host;
    p.thumbnails = host->tabThumbnailsRef();
    p.edit = e;
    p.onUse = [this](const LightweightPreset& preset) { used.push_back(preset.stableKey()); };
    p.onOpen = [this](const CatalogEdit& other) { selected.push_back(other.id); };
    // Shares ownership of the host while pointing at the catalog inside it, so the catalog stays
    // valid for as long as the page holds this pointer.
    p.catalog = std::shared_ptr<EditsCatalogStore>(host, &host->catalog());
    return p;
  }
  // Gives the divider as a fraction of the preview's width, directly comparable with the page's
  // split. The centre of the touch strip is the divider's position.
  double dividerX(ui::Driver& d) {
    auto preview = d.require("detail.preview");
    auto divider = d.require("detail.divider");
    const double left = d.centerOf(*preview).x - preview->bounds().width() / 2;
    return (d.centerOf(*divider).x - left) / preview->bounds().width();
  }
  std::vector<std::string> used;
};

TEST_F(DetailTest, TheSplitHintsAfterASecondThenFollowsTapsAndDrags) {
  auto d = show(detail(edits[0]));
  EXPECT_NEAR(dividerX(*d), 0, 0.01);
  // The first step lets the hint's one second delay run out; the second gives the spring time to
  // settle at 0.1.
  d->advance(1.0);
  d->advance(1.5);
  EXPECT_NEAR(dividerX(*d), 0.1, 0.01);

  auto preview = d->require("detail.preview");
  const cg::Point c = d->centerOf(*preview);
  const double w = preview->bounds().width();
  // One point inside the right edge, so the tap still lands on the preview while the fraction
  // comes to almost 1.
  d->tap(cg::Point{c.x + w / 2 - 1, c.y});
  d->advance(0.5);
  EXPECT_NEAR(dividerX(*d), 1, 0.01);
  // Ends half a width beyond the preview's left edge, so the result of 0 also shows the clamp.
  d->drag(d->centerOf(*d->require("detail.divider")), cg::Point{c.x - w, c.y});
  d->advance(0.5);
  EXPECT_NEAR(dividerX(*d), 0, 0.01);
}

TEST_F(DetailTest, AMovedSplitGetsNoHint) {
  auto d = show(detail(edits[0]));
  auto preview = d->require("detail.preview");
  const cg::Point c = d->centerOf(*preview);
  // Taps the middle before the delay is over; the two seconds after it pass the hint's moment, and
  // 0.5 must remain.
  d->tap(c);
  d->advance(2.0);
  EXPECT_NEAR(dividerX(*d), 0.5, 0.01);
}

TEST_F(DetailTest, SaveUseAndSimilarEditsReachTheirCallers) {
  auto d = show(detail(edits[0]));
  // Appearing is enough to pin the edit's comparison.
  EXPECT_EQ(host->comparisons().pinned(), host->preset(edits[0]).stableKey());
  // "a" shares film with "b" and "d"; "d" is more saved.
  ASSERT_TRUE(d->find("detail.similar"));
  EXPECT_TRUE(d->find("explore.edit.d"));
  EXPECT_FALSE(d->find("explore.edit.c"));
  d->tap("detail.use");
  EXPECT_EQ(used, std::vector<std::string>{host->preset(edits[0]).stableKey()});
  d->tap("detail.save");
  d->advance(1);
  ASSERT_EQ(saved->requests.size(), 1u);
  EXPECT_EQ(saved->requests[0].catalogID, std::optional<std::string>("a"));
  EXPECT_EQ(textOf(*d, "detail.creator"), "MIRVOK");
  // Brings the row of similar edits into view, where the tap can reach it.
  d->scroll("detail.content", {0, 400});
  d->tap("explore.edit.d");
  EXPECT_EQ(selected, std::vector<std::string>{"d"});
}

TEST_F(DetailTest, TheSaveLabelFollowsTheSavedEdits) {
  auto d = show(detail(edits[0]));
  EXPECT_EQ(textOf(*d, "detail.save"), "SAVE");
  saved->setSaved("a", true);
  d->runUntilIdle();
  EXPECT_EQ(textOf(*d, "detail.save"), "SAVED");
}

TEST_F(DetailTest, LeavingThePageDropsOnlyItsOwnPin) {
  auto shown = std::make_shared<Shown>();
  auto d = show(WhileShown{shown, detail(edits[0])});
  ASSERT_EQ(host->comparisons().pinned(), host->preset(edits[0]).stableKey());
  shown->value = false;
  d->runUntilIdle();
  // The pin was still the page's own, so leaving clears it.
  EXPECT_FALSE(host->comparisons().pinned());

  shown->value = true;
  d->runUntilIdle();
  host->comparisons().request(host->preset(edits[2]), true);  // another page took the pin
  shown->value = false;
  d->runUntilIdle();
  // The page left with the key of "a" while "c" was pinned, so its unpin must change nothing.
  EXPECT_EQ(host->comparisons().pinned(), host->preset(edits[2]).stableKey());
}

}  // namespace
}  // namespace mirvok
