/*
 * Tests catalog seeding from the source tree's real catalog: the documents built from it, their
 * writes and read-back in a database, the errors for spoilt catalogs, and the covers and clips
 * made from the sample photos. The typed suite repeats its test for each engine in the fixture's
 * list, while the plain tests need no database and put what they write in temporary folders.
 * Expected ids, counts and field values are those of the real catalog, so changing an entry there
 * can mean changing it here too.
 */
#include "tools/seed-catalog/CatalogSeed.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/docdb/testdata/DatabaseFixture.h"
#include "platform/foundation/FileManager.h"
#include "platform/services/URLSession.h"
#include "platform/services/testdata/LoopbackServer.h"
#include "platform/foundation/testdata/Waiting.h"

namespace seed {
namespace {

namespace fs = std::filesystem;

const fs::path kCatalog = fs::path(MIRVOK_SOURCE_DIR) / "resources/catalog/catalog.json";

// The base depends on Engine, so the tests reach its members through this->; a bare name would not
// be looked up there.
template <class Engine>
class CatalogSeedTest : public svc::testing::DatabaseFixture<Engine> {};
TYPED_TEST_SUITE(CatalogSeedTest, svc::testing::Engines, svc::testing::EngineNames);

// Every seeded document reads back, as a signed-out user would read the catalog, field for field.
TYPED_TEST(CatalogSeedTest, EveryDocumentReadsBackAndReseedingChangesNothing) {
  const auto catalog = CatalogSeed::load(kCatalog);
  const std::string base = "https://media.mirvok.example/catalog";
  const auto expected = catalog.documents(base);
  ASSERT_EQ(catalog.seed(*this->owner_, base), expected.size());
  // The second pass returns the same number because writes are counted, not changes. The read-back
  // below runs after both passes, so it also shows what the second one left.
  ASSERT_EQ(catalog.seed(*this->owner_, base), expected.size());
  for (const auto& [path, data] : expected) {
    SCOPED_TRACE(path);
    const auto read = this->get(this->db_->document(path));
    ASSERT_FALSE(read.error) << read.error->what();
    ASSERT_TRUE(read.snapshot->exists());
    EXPECT_EQ(*read.snapshot->data(), data);
  }
  for (const char* collection : {"edits", "curations"}) {
    size_t count = 0;
    // Adds 1 for each path under the collection. The slash matters: "edits/golden-hour" counts for
    // "edits", while a path that merely begins with the same letters does not. Equal sizes show
    // that seeding left no extra documents, which reading back the expected paths alone would
    // miss.
    for (const auto& [path, data] : expected) count += path.starts_with(std::string(collection) + "/");
    EXPECT_EQ(this->list(this->db_->collection(collection)).ids().size(), count);
  }
  EXPECT_TRUE(CatalogSeed::isSeeded(*this->db_));
  // Signed-in users still cannot change the catalog.
  this->signIn();
  // This path was written through owner_ above. Through db_ the same kind of write must be
  // refused, so the refusal depends on who writes and not on the path.
  EXPECT_EQ(this->errorCode(this->set(this->db_->document("edits/golden-hour"), {{"name", "x"}})), 7);
}

TEST(CatalogSeedDocuments, CarryTheCatalogRecordFields) {
  const auto docs = CatalogSeed::load(kCatalog).documents("https://m.example/c");
  // Lookups by at() throw for a missing path and so fail the test. Should a path occur twice, the
  // map keeps the first document.
  std::map<std::string, svc::DocumentData> byPath(docs.begin(), docs.end());
  const auto& edit = byPath.at("edits/golden-hour");
  EXPECT_EQ(edit.at("media"), svc::FieldValue("photo"));
  EXPECT_EQ(edit.at("thumbnailUrl"), svc::FieldValue("https://m.example/c/covers/golden-hour.jpg"));
  EXPECT_EQ(edit.at("saveCount"), svc::FieldValue(int64_t{12840}));
  const auto& params = *edit.at("editParams").as<std::string>();
  EXPECT_FALSE(params.empty());
  EXPECT_EQ(params.find("mt="), std::string::npos);
  EXPECT_EQ(params.find("prn="), std::string::npos);
  const auto& tags = *edit.at("tags").as<svc::FieldValue::Map>();
  EXPECT_EQ(tags.at("tone"), svc::FieldValue(svc::FieldValue::Array{"warm"}));
  ASSERT_TRUE(edit.at("updatedAt").as<svc::Timestamp>());

  const auto& hero = byPath.at("curations/moving-film");
  EXPECT_EQ(hero.at("coverVideo"), svc::FieldValue("https://m.example/c/clips/moving-film.mov"));
  // A curation without a clip has to leave the field out altogether; an empty value would still
  // make count return 1.
  EXPECT_FALSE(byPath.at("curations/print-room").count("coverVideo"));
  EXPECT_TRUE(byPath.at("curations/film-classics").count("sections"));

  const auto& meta = byPath.at("config/catalogMeta");
  EXPECT_TRUE(meta.at("editsUpdatedAt").as<svc::Timestamp>());
  EXPECT_EQ(meta.at("saveCounts").as<svc::FieldValue::Map>()->at("punchy-slide"),
            svc::FieldValue(int64_t{1250000}));
  const auto& facets = *byPath.at("config/editTags-video").at("facets").as<svc::FieldValue::Array>();
  EXPECT_EQ(facets.size(), 2u);
}

TEST(CatalogSeedFile, BadCatalogsAreClearErrors) {
  fnd::TemporaryContainer container;
  auto json = fnd::readJSONFile(kCatalog);
  // One fault: spoil plants it in a good catalog, and mentions is text the error message must
  // contain.
  struct Case {
    const char* name;
    std::function<void(fnd::Json&)> spoil;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {"unknown preset", [](fnd::Json& j) { j["edits"][0]["preset"] = "Nope"; }, "preset"},
      {"id with a slash", [](fnd::Json& j) { j["edits"][0]["id"] = "a/b"; }, "a/b"},
      {"photo outside the folder", [](fnd::Json& j) { j["edits"][0]["photo"] = "../x.png"; }, ".."},
      {"twice the same id", [](fnd::Json& j) { j["edits"][1]["id"] = j["edits"][0]["id"]; }, "twice"},
      {"missing edit", [](fnd::Json& j) { j["curations"][0]["cover"] = "none"; }, "none"},
      {"bad media", [](fnd::Json& j) { j["curations"][0]["media"] = "audio"; }, "media"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy. If the faults piled up, the unknown preset of the first
    // case could be what gets reported in all the later ones.
    auto spoilt = json;
    c.spoil(spoilt);
    const auto file = container.root() / "catalog.json";
    fnd::writeJSONFile(file, spoilt);
    try {
      CatalogSeed::load(file);
      ADD_FAILURE() << "accepted";
    } catch (const CatalogError& e) {
      // Checking the message, not just the type, shows that the planted fault was the one found.
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(checkedBaseURL("ftp://host/x"), CatalogError);
  EXPECT_EQ(checkedBaseURL("https://host/catalog/"), "https://host/catalog");
}

// Two first starts making the media into one folder at once both succeed, and every file is
// whole: each is written under a name of its own and moved into place.
TEST(CatalogSeedMedia, TwoMakersAtOnceBothSucceed) {
  fnd::TemporaryContainer container;
  const auto catalog = CatalogSeed::load(kCatalog);
  const auto folder = container.root() / "catalog";
  const auto photos = fs::path(MIRVOK_SOURCE_DIR) / "resources/photos";
  std::atomic<int> failures{0};
  // Exceptions are caught inside the lambda because one leaving a std::thread's function would end
  // the whole process. The counter is atomic since both threads may raise it.
  const auto make = [&] {
    try {
      catalog.makeMedia(photos, folder);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      ++failures;
    }
  };
  std::thread other(make);
  make();
  other.join();
  EXPECT_EQ(failures, 0);
  // A JPEG file begins with the bytes FF D8.
  EXPECT_EQ(fnd::readString(folder / CatalogSeed::coverName("golden-hour")).substr(0, 2),
            "\xFF\xD8");
  EXPECT_GT(fnd::FileManager::fileSize(folder / CatalogSeed::clipName("moving-film")), 1000u);
  for (const auto& sub : {"covers", "clips"})
    for (const auto& entry : fs::directory_iterator(folder / sub))
      EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos)
          << entry.path();
}

// The media are made once, served on loopback http, and fetched under the seeded addresses.
TEST(CatalogSeedMedia, CoversAndClipAreMadeOnceAndServed) {
  fnd::TemporaryContainer container;
  const auto catalog = CatalogSeed::load(kCatalog);
  const auto folder = container.root() / "catalog";
  const auto photos = fs::path(MIRVOK_SOURCE_DIR) / "resources/photos";
  const size_t made = catalog.makeMedia(photos, folder);
  // The folder starts out empty, so the count is one cover per edit plus one clip: 10 edits would
  // give 11. A further curation with a clip would raise the added 1.
  EXPECT_EQ(made, fnd::readJSONFile(kCatalog)["edits"].size() + 1);
  // What a first start stopped half way left is cleared; what a running one writes is not.
  const int gone = [] {
    // The child exits at once and is then reaped, which leaves an id whose process is gone.
    // Without waitpid it would stay a zombie and its id would still be in use. _exit skips the
    // exit handlers and buffered output copied from the parent.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return int(child);
  }();
  const fs::path stale = folder / ("covers/a.partial-" + std::to_string(gone) + "-0.jpg");
  const fs::path running = folder / ("clips/b.partial-" + std::to_string(getpid()) + "-7.mov");
  fnd::writeAtomically(stale, "half");
  fnd::writeAtomically(running, "half");
  // Nothing is missing any more, so 0 files are made, yet the stale partial is still cleared. The
  // other partial carries this test's own process id, which is running, so it must survive.
  EXPECT_EQ(catalog.makeMedia(photos, folder), 0u);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running));
  const std::string cover = fnd::readString(folder / CatalogSeed::coverName("golden-hour"));
  ASSERT_GT(cover.size(), 1000u);
  EXPECT_EQ(cover.substr(0, 2), "\xFF\xD8");
  EXPECT_GT(fnd::FileManager::fileSize(folder / CatalogSeed::clipName("moving-film")), 1000u);

  svc::testing::LoopbackServer server({{"/catalog/covers/golden-hour.jpg", cover}});
  // The documents append "/covers/golden-hour.jpg" to this base, which gives the one path the
  // server was set up with.
  const auto docs = catalog.documents(checkedBaseURL(server.url("/catalog")));
  std::map<std::string, svc::DocumentData> byPath(docs.begin(), docs.end());
  const auto url = *byPath.at("edits/golden-hour").at("thumbnailUrl").as<std::string>();
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<std::string> body;
  svc::URLSession::make({})->dataTask(*fnd::URL::fromString(url), [&](const auto& data, const auto&,
                                                                   const auto&) {
    std::lock_guard lock(mutex);
    // A reply without data stores an empty string, not nothing, so the wait below ends and the
    // comparison with the cover fails.
    body = data ? std::string(data->begin(), data->end()) : "";
    ready.notify_all();
  })->resume();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(fnd::test::waitOn(ready, lock, [&] { return body.has_value(); }, "the cover's body"));
  EXPECT_EQ(*body, cover);
  // On the embedded default the documents point at the files themselves.
  const auto local = catalog.documents(mediaBaseFor(folder));
  // The temporary map lasts until the end of this statement, so the string is copied out of it,
  // not referenced.
  const auto localURL = *std::map<std::string, svc::DocumentData>(local.begin(), local.end())
                             .at("edits/golden-hour").at("thumbnailUrl").template as<std::string>();
  EXPECT_TRUE(fnd::FileManager::fileExists(fnd::URL::fromString(localURL)->path()));
}

}  // namespace
}  // namespace seed
