/*
 * Checks a managed object context against a store file in a temporary folder: values, predicates,
 * sorting, relationships, delete rules, rollback, failed saves and child contexts. A typical test
 * inserts objects through the fixture's helpers, saves, calls `open` to replace coordinator and
 * context, and then fetches, so that what it compares has been through the file. Checks made
 * before a save look at the context's in-memory state instead. Child contexts sit on top of the
 * fixture's context, and their changes need a second save there to reach the file.
 */
#include "platform/coredata/ManagedObjectContext.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/coredata/testdata/TestModel.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"

namespace cd {
namespace {

namespace fs = std::filesystem;

// Gives each test its own store file with a coordinator and a context over it. Tests share no
// rows, so counts and primary keys start afresh in each one.
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = container_.root() / "store.sqlite";
    open();
  }

  // Also called in the middle of a test to act as a restart: unsaved changes are dropped and only
  // what was saved to `path_` comes back. Objects obtained earlier belong to the old context, so
  // tests fetch new ones afterwards.
  void open(int version = 2) {
    // This resets the shared pointer and is not `ManagedObjectContext::reset`. The context goes
    // before the coordinator it uses, and both go before the same file is opened again.
    context_.reset();
    coordinator_.reset();
    coordinator_ = std::make_shared<PersistentStoreCoordinator>(testing::makeTestModel(version));
    coordinator_->addPersistentStore(path_.string());
    context_ = ManagedObjectContext::make(ConcurrencyType::MainQueue);
    context_->setPersistentStoreCoordinator(coordinator_);
  }

  // The object is inserted but not saved. `created` counts seconds from the reference date, and
  // tests that sort or compare by date pass distinct values.
  std::shared_ptr<ManagedObject> photo(const std::string& name, double created = 0) {
    auto p = context_->insertNewObject("Photo");
    p->setString("name", name);
    p->setDate("created", fnd::Date(created));
    return p;
  }

  // A missing value becomes "<nil>", so expected lists can tell it from an empty string, which
  // stays "".
  std::vector<std::string> names(const std::vector<std::shared_ptr<ManagedObject>>& objects,
                                 const char* key = "name") {
    std::vector<std::string> out;
    for (auto& o : objects) out.push_back(o->stringValue(key).value_or("<nil>"));
    return out;
  }

  // Sorting by name gives expected lists a fixed order, whatever order the rows were inserted in:
  // a nil name first, then "", then the letters.
  FetchRequest photos(std::optional<Predicate> predicate = std::nullopt) {
    FetchRequest r("Photo");
    r.predicate = std::move(predicate);
    r.sortDescriptors = {{"name", true}};
    return r;
  }

  // Declared first and therefore destroyed last, after the context and the coordinator that work
  // on the file below its root.
  fnd::TemporaryContainer container_;
  fs::path path_;
  std::shared_ptr<PersistentStoreCoordinator> coordinator_;
  std::shared_ptr<ManagedObjectContext> context_;
};

TEST_F(ContextTest, NewObjectHoldsModelDefaults) {
  auto p = context_->insertNewObject("Photo");
  EXPECT_FLOAT_EQ(p->floatValue("exposure"), 1.0f);
  EXPECT_EQ(p->integerValue("grain"), 1);
  EXPECT_EQ(p->integerValue("width"), 0);
  EXPECT_FALSE(p->boolValue("flagged"));
  // `name` has no default, so it reads as an empty optional, unlike the number and flag attributes
  // above.
  EXPECT_FALSE(p->stringValue("name"));
  EXPECT_TRUE(p->isInserted());
  EXPECT_TRUE(p->objectID().isTemporaryID());
  EXPECT_THROW(p->value("nope"), CoreDataError);
  // A value of the wrong type is refused when it is set, whereas a number outside the attribute's
  // range is refused only by `save`.
  EXPECT_THROW(p->setValue("name", Value(int64_t(3))), CoreDataError);
  EXPECT_THROW(context_->insertNewObject("Nope"), CoreDataError);
}

TEST_F(ContextTest, SavedValuesSurviveReopening) {
  auto p = photo("a", 12.5);
  p->setFloat("exposure", 0.1f);
  p->setInteger("grain", -7);
  p->setInteger("width", 4000);
  // A third has no exact binary form, so the exact comparison after reopening fails if the value
  // loses digits on the way through the store.
  p->setDouble("duration", 1.0 / 3.0);
  p->setBool("flagged", true);
  fnd::UUID u;
  p->setUuid("identity", u);
  // The leading zero byte and the 255 show that the data is kept by length and not cut or altered
  // as text would be.
  p->setData("pixels", Bytes{0, 1, 2, 255});
  context_->save();
  EXPECT_FALSE(context_->hasChanges());
  open();
  auto all = context_->fetch(photos());
  ASSERT_EQ(all.size(), 1u);
  auto q = all[0];
  EXPECT_EQ(q->stringValue("name"), "a");
  EXPECT_EQ(q->dateValue("created")->timeIntervalSinceReferenceDate(), 12.5);
  EXPECT_EQ(q->floatValue("exposure"), 0.1f);  // 32-bit value kept exactly
  EXPECT_EQ(q->integerValue("grain"), -7);
  EXPECT_EQ(q->integerValue("width"), 4000);
  EXPECT_EQ(q->doubleValue("duration"), 1.0 / 3.0);
  EXPECT_TRUE(q->boolValue("flagged"));
  EXPECT_EQ(q->uuidValue("identity"), u);
  EXPECT_EQ(q->dataValue("pixels"), (Bytes{0, 1, 2, 255}));
  // Reading values from the store must not count as changing the object.
  EXPECT_FALSE(q->isUpdated());
}

TEST_F(ContextTest, PredicateFormsSelectTheRightRows) {
  struct Row {
    const char* name;
    int64_t grain;
    float exposure;
    bool flagged;
  };
  // The post-decrement gives a, b, c and "" the dates 3, 2, 1 and 0. The case `created < 2`
  // therefore selects c and "", while b, at exactly 2, stays out.
  double created = 3;
  for (Row r : {Row{"a", 1, 0.5f, false}, Row{"b", 2, 1.0f, true}, Row{"c", 3, 1.5f, false},
                Row{"", 4, 2.0f, true}}) {
    auto p = photo(r.name, created--);
    p->setInteger("grain", r.grain);
    p->setFloat("exposure", r.exposure);
    p->setBool("flagged", r.flagged);
  }
  // Has no name and no date and keeps the defaults exposure 1.0 and flagged false. That is why
  // "<nil>" turns up in the `exposure <= 1.0` and `flagged == NO` cases but not in the date case.
  auto unnamed = context_->insertNewObject("Photo");
  unnamed->setInteger("grain", 5);
  context_->save();
  // Fetched after the save so that the SELF cases compare with a permanent ID.
  auto b = context_->fetch(photos(Predicate::format("name == %@", "b")))[0];

  struct Case {
    const char* label;
    Predicate predicate;
    std::vector<std::string> expected;
  };
  // Expected names follow the order set by `photos`. A nil name satisfies `!=` and `NOT`, unlike
  // in plain SQL, where a comparison with NULL is neither true nor false.
  std::vector<Case> cases = {
      {"==", Predicate::format("name == %@", "a"), {"a"}},
      {"=", Predicate::format("name = %@", "c"), {"c"}},
      {"!= keeps nil", Predicate::format("name != %@", "a"), {"<nil>", "", "b", "c"}},
      {"<", Predicate::format("grain < %d", 3), {"a", "b"}},
      {">", Predicate::format("grain > 3"), {"<nil>", ""}},
      {"<=", Predicate::format("exposure <= %@", 1.0), {"<nil>", "a", "b"}},
      {">=", Predicate::format("exposure >= 1.5"), {"", "c"}},
      {"AND", Predicate::format("grain >= 2 AND flagged == YES"), {"", "b"}},
      {"&&", Predicate::format("grain >= 2 && flagged == NO"), {"<nil>", "c"}},
      {"OR", Predicate::format("name == 'a' OR name == \"c\""), {"a", "c"}},
      {"||", Predicate::format("grain == 1 || grain == 4"), {"", "a"}},
      {"NOT", Predicate::format("NOT (name == 'a')"), {"<nil>", "", "b", "c"}},
      {"nil", Predicate::format("name == nil"), {"<nil>"}},
      {"not nil, not empty", Predicate::format("name != nil AND name != ''"), {"a", "b", "c"}},
      {"IN values",
       Predicate::format("name IN %@", std::vector<Value>{Value("a"), Value("c")}),
       {"a", "c"}},
      {"IN literal", Predicate::format("grain IN {2, 3}"), {"b", "c"}},
      {"SELF ==", Predicate::format("SELF == %@", b->objectID()), {"b"}},
      {"NOT SELF IN",
       Predicate::format("NOT (SELF IN %@)", std::vector{b->objectID()}),
       {"<nil>", "", "a", "c"}},
      {"%K", Predicate::format("%K == %@", "name", "b"), {"b"}},
      {"date", Predicate::format("created < %@", fnd::Date(2)), {"", "c"}},
      {"size_t", Predicate::format("grain == %d", size_t(2)), {"b"}},
      {"TRUEPREDICATE", Predicate::format("TRUEPREDICATE"), {"<nil>", "", "a", "b", "c"}},
      {"FALSEPREDICATE", Predicate::format("FALSEPREDICATE"), {}},
      {"or of predicates",
       Predicate::orPredicate(
           {Predicate::format("name == %@", "a"), Predicate::format("name == nil")}),
       {"<nil>", "a"}},
      {"constant on the left", Predicate::format("2 < grain AND 'c' == name"), {"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(names(context_->fetch(photos(c.predicate))), c.expected);
    // The count must agree with the fetch for the same predicate, including zero for
    // FALSEPREDICATE.
    EXPECT_EQ(context_->count(photos(c.predicate)), c.expected.size());
    // The same predicate evaluated in memory, over unsaved changes, agrees with the store.
    auto child = ManagedObjectContext::make(ConcurrencyType::PrivateQueue);
    child->setParent(context_);
    // Changing `width` gives every photo an unsaved change in the child without affecting a
    // result, since no predicate here reads that attribute. The child is dropped unsaved at the
    // end of the pass, so `context_` stays as it was for the next case.
    for (auto& o : child->fetch(photos())) o->setInteger("width", 1);
    std::vector<std::string> inMemory;
    for (auto& o : child->fetch(photos(c.predicate)))
      inMemory.push_back(o->stringValue("name").value_or("<nil>"));
    EXPECT_EQ(inMemory, c.expected);
  }
}

TEST_F(ContextTest, MalformedPredicatesAreRefused) {
  // Covers a missing operand on either side, an unclosed quote or bracket, an unknown operator, a
  // placeholder without an argument and a dangling AND.
  for (const char* format : {"name ==", "name == 'x", "(name == 'a'", "== 'a'", "name ~ 'a'",
                             "name == %@", "a == 1 AND"}) {
    SCOPED_TRACE(format);
    EXPECT_THROW(Predicate::parse(format), CoreDataError);
  }
  // Arguments must fit the format in type and number: a string is no match for %d, and a surplus
  // argument is an error too.
  EXPECT_THROW(Predicate::format("grain == %d", "x"), CoreDataError);
  EXPECT_THROW(Predicate::format("name == 'a'", "extra"), CoreDataError);
  // The syntax is fine here. The key can be checked only once the request names an entity, so the
  // fetch is what refuses it.
  EXPECT_THROW(context_->fetch(photos(Predicate::format("nope == 1"))), CoreDataError);
  // `layers` is a to-many relationship, which cannot be compared with nil, while the to-one `tone`
  // can.
  EXPECT_THROW(context_->fetch(photos(Predicate::format("layers == nil"))), CoreDataError);
}

TEST_F(ContextTest, ArgumentsAreBoundNotSpliced) {
  photo("a");
  photo("x' OR '1'='1");
  context_->save();
  // The quotes inside the argument are part of the name. Spliced into the query text, they would
  // close the string early and let the OR match both photos.
  auto found = context_->fetch(photos(Predicate::format("name == %@", "x' OR '1'='1")));
  EXPECT_EQ(names(found), std::vector<std::string>{"x' OR '1'='1"});
  EXPECT_TRUE(context_->fetch(photos(Predicate::format("name == %@", "a' OR 1=1 --"))).empty());
}

TEST_F(ContextTest, SortLimitAndOffset) {
  // Grain repeats 0, 1, 2: p0, p3, p6 and p9 have 0, p1, p4 and p7 have 1, and p2, p5 and p8 have
  // 2.
  for (int i = 0; i < 10; ++i) photo("p" + std::to_string(i), i)->setInteger("grain", i % 3);
  context_->save();
  FetchRequest r("Photo");
  r.sortDescriptors = {{"created", false}};
  r.fetchLimit = 3;
  r.fetchOffset = 2;
  // Newest first, the offset skips p9 and p8, and the limit takes the next three.
  EXPECT_EQ(names(context_->fetch(r)), (std::vector<std::string>{"p7", "p6", "p5"}));
  r.sortDescriptors = {{"grain", true}, {"created", false}};
  r.fetchLimit = 4;
  r.fetchOffset = 0;
  // The second descriptor orders photos of equal grain, so the four with grain 0 come newest
  // first.
  EXPECT_EQ(names(context_->fetch(r)), (std::vector<std::string>{"p9", "p6", "p3", "p0"}));
  // The count obeys the limit: 4, although ten photos match.
  EXPECT_EQ(context_->count(r), 4u);
  r.fetchOffset = 8;
  // The full order is p9 p6 p3 p0, p7 p4 p1, p8 p5 p2. Skipping eight leaves two, fewer than the
  // limit of four, which is no error.
  EXPECT_EQ(names(context_->fetch(r)), (std::vector<std::string>{"p5", "p2"}));
  // Unsaved objects take their place in the order and the window.
  photo("new", 100);
  r.sortDescriptors = {{"created", false}};
  r.fetchOffset = 0;
  r.fetchLimit = 2;
  // The window is cut after the unsaved photo is merged in, so "new" pushes p8 out of the first
  // two.
  EXPECT_EQ(names(context_->fetch(r)), (std::vector<std::string>{"new", "p9"}));
  FetchRequest bad("Photo");
  bad.sortDescriptors = {{"nope", true}};
  EXPECT_THROW(context_->fetch(bad), CoreDataError);
}

TEST_F(ContextTest, FetchSeesUnsavedChanges) {
  photo("a");
  auto b = photo("b");
  context_->save();
  photo("c");
  b->setString("name", "bb");
  EXPECT_EQ(names(context_->fetch(photos())), (std::vector<std::string>{"a", "bb", "c"}));
  // The stored row is still named "b", but the unsaved value decides, so the photo no longer
  // matches.
  EXPECT_EQ(names(context_->fetch(photos(Predicate::format("name == 'b'")))),
            std::vector<std::string>{});
  // The photo already carries an unsaved rename. The delete must win over both that change and the
  // stored row.
  context_->deleteObject(b);
  EXPECT_EQ(names(context_->fetch(photos())), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(context_->count(photos()), 2u);
}

TEST_F(ContextTest, DictionaryResults) {
  photo("a")->setInteger("grain", 7);
  photo("b");
  context_->save();
  FetchRequest r = photos(Predicate::format("grain == 7"));
  // The predicate filters on `grain`, which is not among the properties asked for, so filtering
  // does not depend on what is returned.
  r.propertiesToFetch = {"name"};
  auto rows = context_->fetchDictionaries(r);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size(), 1u);
  EXPECT_TRUE(valuesEqual(rows[0]["name"], Value("a")));
  r.propertiesToFetch = {"nope"};
  EXPECT_THROW(context_->fetchDictionaries(r), CoreDataError);
}

TEST_F(ContextTest, TemporaryIDsBecomePermanentAndURIsStayStable) {
  auto p = photo("a");
  // A copy taken before the save, because the save replaces the object's own ID with a permanent
  // one.
  auto temp = p->objectID();
  EXPECT_TRUE(temp.isTemporaryID());
  EXPECT_EQ(temp.uriRepresentation().scheme(), "x-coredata");
  context_->save();
  auto id = p->objectID();
  EXPECT_FALSE(id.isTemporaryID());
  std::string uri = id.uriRepresentation().absoluteString();
  // The first photo saved in a new store gets primary key 1.
  EXPECT_EQ(uri, "x-coredata://" + coordinator_->storeIdentifier() + "/Photo/p1");
  // The length of a UUID written with its hyphens.
  EXPECT_EQ(coordinator_->storeIdentifier().size(), 36u);
  EXPECT_EQ(context_->existingObject(temp), p);  // the old ID still finds the object
  std::string store = coordinator_->storeIdentifier();
  open();
  EXPECT_EQ(coordinator_->storeIdentifier(), store);
  // Looks the URI up through the new coordinator, as a program would with one it had kept from an
  // earlier run.
  auto again = coordinator_->managedObjectID(*fnd::URL::fromString(uri));
  ASSERT_TRUE(again);
  auto q = context_->existingObject(*again);
  EXPECT_EQ(q->stringValue("name"), "a");
  EXPECT_EQ(q->objectID().uriRepresentation().absoluteString(), uri);
  // Deleted keys are not reused.
  context_->deleteObject(q);
  context_->save();
  // Gets p2 although row p1 is gone. If the key were used again, a kept URI for the deleted photo
  // would lead to this one.
  auto r = photo("b");
  context_->save();
  EXPECT_EQ(r->objectID().uriRepresentation().absoluteString(),
            "x-coredata://" + store + "/Photo/p2");
  EXPECT_THROW(context_->existingObject(*again), CoreDataError);
  // Each URI has one thing wrong: another store, an unknown entity, no number, no "p" before the
  // number, trailing text, or another scheme. All parse as URLs, and the lookup answers with an
  // empty result instead of throwing.
  for (std::string bad :
       {std::string("x-coredata://other/Photo/p1"), "x-coredata://" + store + "/Nope/p1",
        "x-coredata://" + store + "/Photo/p", "x-coredata://" + store + "/Photo/1",
        "x-coredata://" + store + "/Photo/p1x", std::string("file:///x")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(coordinator_->managedObjectID(*fnd::URL::fromString(bad)));
  }
}

TEST_F(ContextTest, OrderedRelationshipKeepsOrderAcrossRestart) {
  auto album = context_->insertNewObject("Album");
  album->setString("title", "trip");
  auto a = photo("a"), b = photo("b"), c = photo("c");
  album->addObject("photos", b);
  album->addObject("photos", c);
  album->insertObject("photos", a, 0);  // a, b, c
  // With the first order stored, the edits below must update existing links and not just write new
  // ones.
  context_->save();
  // Inserting an object that is already in the relationship moves it, so no duplicate appears.
  album->insertObject("photos", c, 0);  // move: c, a, b
  auto d = photo("d");
  album->insertObject("photos", d, 2);  // c, a, d, b
  album->removeObject("photos", a);     // c, d, b
  // Only the album's side was edited, and the photo's inverse must follow before any save.
  EXPECT_EQ(a->objectCount("albums"), 0u);
  EXPECT_EQ(d->objects("albums")[0], album);
  context_->save();
  open();
  auto albums = context_->fetch(FetchRequest("Album"));
  ASSERT_EQ(albums.size(), 1u);
  EXPECT_EQ(names(albums[0]->objects("photos")), (std::vector<std::string>{"c", "d", "b"}));
  auto dd = context_->fetch(photos(Predicate::format("name == 'd'")))[0];
  EXPECT_EQ(dd->objects("albums")[0], albums[0]);
}

TEST_F(ContextTest, InversesFollowEveryChange) {
  auto p = photo("p"), q = photo("q");
  auto tone = context_->insertNewObject("Tone");
  p->setObject("tone", tone);
  EXPECT_EQ(tone->object("photo"), p);
  q->setObject("tone", tone);  // a one-to-one moves
  EXPECT_EQ(p->object("tone"), nullptr);
  EXPECT_EQ(tone->object("photo"), q);
  auto layer = context_->insertNewObject("Layer");
  layer->setObject("photo", p);  // set from the to-one side
  EXPECT_EQ(p->objects("layers").size(), 1u);
  // Adding the layer on q's side must also take it away from p, since a layer belongs to one
  // photo.
  q->addObject("layers", layer);  // moved to another owner
  EXPECT_EQ(p->objectCount("layers"), 0u);
  EXPECT_EQ(layer->object("photo"), q);
  context_->save();
  open();
  auto qq = context_->fetch(photos(Predicate::format("name == 'q'")))[0];
  EXPECT_EQ(qq->objectCount("layers"), 1u);
  EXPECT_NE(qq->object("tone"), nullptr);
  // The move must not leave a second copy of the layer behind.
  EXPECT_EQ(context_->count(FetchRequest("Layer")), 1u);
  auto layers = context_->fetch(FetchRequest("Layer"));
  EXPECT_EQ(context_->count(photos(Predicate::format("tone == nil"))), 1u);
  EXPECT_EQ(names(context_->fetch(photos(Predicate::format("tone != nil")))),
            std::vector<std::string>{"q"});
  // A Layer is not a Tone, so the relationship refuses it as its target.
  EXPECT_THROW(qq->setObject("tone", layers[0]), CoreDataError);
}

TEST_F(ContextTest, DeleteCascadesAndNullifies) {
  auto album = context_->insertNewObject("Album");
  auto p = photo("p"), keep = photo("keep");
  auto tone = context_->insertNewObject("Tone");
  p->setObject("tone", tone);
  for (int i = 0; i < 2; ++i) context_->insertNewObject("Layer")->setObject("photo", p);
  album->addObject("photos", keep);
  album->addObject("photos", p);
  context_->save();
  // Reopening first means that the delete starts from an object whose relationships this context
  // has not yet used, so the rules have to find tone, layers and album through the store.
  open();
  auto pp = context_->fetch(photos(Predicate::format("name == 'p'")))[0];
  context_->deleteObject(pp);
  EXPECT_TRUE(pp->isDeleted());
  context_->save();
  open();
  // The tone and both layers go with their photo, without being deleted by name.
  EXPECT_EQ(context_->count(FetchRequest("Tone")), 0u);
  EXPECT_EQ(context_->count(FetchRequest("Layer")), 0u);
  auto albums = context_->fetch(FetchRequest("Album"));
  ASSERT_EQ(albums.size(), 1u);  // nullify keeps the album, without the deleted photo
  EXPECT_EQ(names(albums[0]->objects("photos")), std::vector<std::string>{"keep"});
  // Deleting the album nullifies the photos' side.
  context_->deleteObject(albums[0]);
  context_->save();
  open();
  EXPECT_EQ(context_->fetch(photos())[0]->objectCount("albums"), 0u);
}

TEST_F(ContextTest, RollbackForgetsUnsavedChanges) {
  auto p = photo("p");
  auto album = context_->insertNewObject("Album");
  album->addObject("photos", p);
  context_->save();
  p->setString("name", "changed");
  // Never saved, so the rollback has no earlier state to return it to. The object survives through
  // this pointer but leaves the context.
  auto q = photo("q");
  album->removeObject("photos", p);
  // Stacks a delete on top of the unsaved removal. The rollback must undo both, giving back the
  // album with its one photo.
  context_->deleteObject(album);
  EXPECT_TRUE(context_->hasChanges());
  context_->rollback();
  EXPECT_FALSE(context_->hasChanges());
  EXPECT_EQ(p->stringValue("name"), "p");
  EXPECT_FALSE(album->isDeleted());
  EXPECT_EQ(album->objects("photos").size(), 1u);
  EXPECT_EQ(q->managedObjectContext(), nullptr);
  EXPECT_EQ(names(context_->fetch(photos())), std::vector<std::string>{"p"});
  // Reset forgets every object; fetching again reads the store.
  p->setString("name", "unsaved");
  context_->reset();
  EXPECT_FALSE(context_->hasChanges());
  EXPECT_EQ(names(context_->fetch(photos())), std::vector<std::string>{"p"});
}

TEST_F(ContextTest, FailedSaveLeavesStoreAndContextAsTheyWere) {
  context_->insertNewObject("Tag")->setString("label", "one");
  photo("before");
  context_->save();
  // The whole file is kept for comparison, so that any write by the failed save shows.
  auto bytes = fnd::readData(path_);
  // Valid by itself, but it shares a transaction with the duplicate tag and must not be stored
  // without it.
  photo("during");
  context_->insertNewObject("Tag")->setString("label", "two");
  context_->insertNewObject("Tag")->setString("label", "one");  // violates uniqueness
  EXPECT_THROW(context_->save(), CoreDataError);
  EXPECT_TRUE(context_->hasChanges());
  // Still temporary after the failure: the new photo must not keep a permanent ID for a row that
  // was never written. Either position in the result is accepted.
  EXPECT_TRUE(context_->fetch(photos())[0]->objectID().isTemporaryID() ||
              context_->fetch(photos())[1]->objectID().isTemporaryID());
  EXPECT_EQ(fnd::readData(path_), bytes);
  // Drops the changes left over from the failed save, which would otherwise make the saves below
  // fail too.
  open();
  EXPECT_EQ(names(context_->fetch(photos())), std::vector<std::string>{"before"});
  EXPECT_EQ(context_->count(FetchRequest("Tag")), 1u);

  struct Case {
    const char* label;
    std::function<void(ManagedObjectContext&)> change;
  };
  // The setters accept these values, and `save` is what refuses them. The 16-bit maximum is 32767,
  // so 32768 is the first value too large. The 32-bit minimum is widened to 64 bits before 1 is
  // taken off, because the subtraction would overflow in 32 bits.
  std::vector<Case> refused = {
      {"required value missing", [](ManagedObjectContext& c) { c.insertNewObject("Tag"); }},
      {"Integer 16 overflow",
       [](ManagedObjectContext& c) { c.insertNewObject("Photo")->setInteger("grain", 32768); }},
      {"Integer 32 underflow",
       [](ManagedObjectContext& c) {
         c.insertNewObject("Photo")->setInteger("width", int64_t(INT32_MIN) - 1);
       }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    c.change(*context_);
    EXPECT_THROW(context_->save(), ValidationError);
    // Without this the refused object would stay in the context and make the next case throw
    // whatever its own change was.
    context_->rollback();
  }
  open();
  EXPECT_EQ(context_->count(photos()), 1u);
}

TEST_F(ContextTest, ChildContextSavesReachTheStore) {
  auto existing = photo("existing");
  context_->save();
  auto child = ManagedObjectContext::make(ConcurrencyType::PrivateQueue);
  child->setParent(context_);
  // Capturing by reference is sound because the call returns only when the block has run.
  child->performAndWait([&] {
    auto mine = child->existingObject(existing->objectID());
    mine->setString("name", "renamed");
    auto fresh = child->insertNewObject("Photo");
    fresh->setString("name", "fresh");
    auto album = child->insertNewObject("Album");
    // Links two objects that both still have temporary IDs. The link has to survive the child's
    // save and then the parent's, where permanent IDs replace them.
    album->addObject("photos", fresh);
    album->addObject("photos", mine);
    child->save();
  });
  EXPECT_FALSE(child->hasChanges());
  // The child's save ends in the parent, which now holds the changes as its own unsaved ones.
  // Nothing is in the store until `context_` saves.
  EXPECT_TRUE(context_->hasChanges());
  EXPECT_EQ(existing->stringValue("name"), "renamed");  // merged into the parent's object
  EXPECT_EQ(names(context_->fetch(photos())), (std::vector<std::string>{"fresh", "renamed"}));
  context_->save();
  open();
  EXPECT_EQ(names(context_->fetch(photos())), (std::vector<std::string>{"fresh", "renamed"}));
  auto albums = context_->fetch(FetchRequest("Album"));
  ASSERT_EQ(albums.size(), 1u);
  EXPECT_EQ(names(albums[0]->objects("photos")), (std::vector<std::string>{"fresh", "renamed"}));
}

TEST_F(ContextTest, ChildSaveKeepsTheParentsOwnChanges) {
  auto p = photo("p");
  context_->save();
  auto child = ManagedObjectContext::make(ConcurrencyType::PrivateQueue);
  child->setParent(context_);
  // The child gets its object before the parent sets `grain`, and it never sets that attribute
  // itself.
  auto mine = child->existingObject(p->objectID());
  p->setInteger("grain", 9);  // unsaved in the parent
  mine->setString("name", "renamed");
  child->save();
  EXPECT_EQ(p->stringValue("name"), "renamed");
  // Only what the child changed may be merged. Handing over all of its values could put the
  // default grain of 1 back over the parent's 9.
  EXPECT_EQ(p->integerValue("grain"), 9);
}

TEST_F(ContextTest, ChildSeesParentChangesAndDeletesThroughIt) {
  auto a = photo("a");
  context_->save();
  photo("unsaved");
  auto child = ManagedObjectContext::make(ConcurrencyType::PrivateQueue);
  child->setParent(context_);
  // One photo from the store and one that exists only as an unsaved insert in the parent.
  EXPECT_EQ(child->count(photos()), 2u);
  auto mine = child->existingObject(a->objectID());
  child->deleteObject(mine);
  child->save();
  // The child's save marks the parent's own object deleted, and the parent's save then removes the
  // row.
  EXPECT_TRUE(a->isDeleted());
  context_->save();
  open();
  EXPECT_EQ(names(context_->fetch(photos())), std::vector<std::string>{"unsaved"});
}

TEST_F(ContextTest, ObjectsInNoContextHoldDefaults) {
  const auto& entity = coordinator_->managedObjectModel().entityNamed("Photo");
  // The instance is made from the entity alone, so it gets the model's defaults but is registered
  // with no context.
  auto loose = entity.makeInstance();
  EXPECT_FLOAT_EQ(loose->floatValue("exposure"), 1.0f);
  loose->setFloat("exposure", 2.0f);
  EXPECT_FLOAT_EQ(loose->floatValue("exposure"), 2.0f);
  EXPECT_EQ(loose->managedObjectContext(), nullptr);
  // Relationships need a context to keep their inverses in step, so even setting nil is refused,
  // while plain attributes work.
  EXPECT_THROW(loose->setObject("tone", nullptr), CoreDataError);
  EXPECT_FALSE(context_->hasChanges());
}

}  // namespace
}  // namespace cd
