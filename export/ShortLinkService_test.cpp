/*
 * Runs the short-link service against a real document database in a temporary container. Two
 * connections share one file: the client, signed in anonymously and bound by access rules, is the
 * one the service uses, while the owner connection has no rules and plants or inspects documents
 * behind its back. The helpers start an asynchronous call, drain the main run loop and hand back
 * the result, so the tests read as if the calls were synchronous.
 */
#include "export/ShortLinkService.h"

#include <gtest/gtest.h>

#include "Model/ShareLinkCodec.h"
#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

struct Created {
  std::optional<std::string> code;
  std::optional<fnd::Error> error;
};
struct Resolved {
  std::optional<SharedEditParameters> parameters;
  std::optional<fnd::Error> error;
};

class ShortLinkServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = (container_.root() / "links.sqlite").string();
    auth_ = svc::Auth::make(container_.root() / "user.json");
    auth_->signInAnonymously([](const auto&, const auto&) {});
    // Sign-in completes on the run loop, so it is drained before the client opens with this user.
    fnd::RunLoop::main().runUntilIdle();
    openClient(svc::AccessRules::load(std::string(MIRVOK_SOURCE_DIR) +
                                      "/resources/services/access-rules.json"));
    owner_ = svc::DocumentDatabase::open({file_, nullptr, nullptr, true});
  }

  // Also called from a test to swap in stricter rules; it replaces both the client and the
  // service, while the file and the owner connection stay.
  void openClient(svc::AccessRules rules) {
    client_ = svc::DocumentDatabase::open(
        {file_, auth_, std::make_shared<const svc::AccessRules>(std::move(rules)), false});
    service_ = ShortLinkService::make(client_);
  }

  Created create(const std::string& query, const std::string& name) {
    Created out;
    int calls = 0;
    // The lambda writes to locals by reference, so the loop must be drained before returning. The
    // counter catches a completion that runs twice or not at all.
    service_->create(query, name, [&](auto code, auto error) {
      out = {code, error};
      ++calls;
    });
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    return out;
  }

  Resolved resolve(const std::string& code) {
    Resolved out;
    int calls = 0;
    service_->resolve(code, [&](auto parameters, auto error) {
      out = {parameters, error};
      ++calls;
    });
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    return out;
  }

  std::optional<svc::DocumentData> stored(const std::string& code) {
    std::optional<svc::DocumentData> out;
    owner_->document("shortLinks/" + code).getDocument([&](const auto& snapshot, const auto&) {
      if (snapshot && snapshot->exists()) out = snapshot->data();
    });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }

  void plant(const std::string& code, svc::DocumentData data) {
    // Overwrites whatever the code holds, without the create-only check the service makes.
    owner_->document("shortLinks/" + code).setData(std::move(data));
    fnd::RunLoop::main().runUntilIdle();
  }

  static void expectNotFound(const Resolved& r) {
    ASSERT_TRUE(r.error);
    EXPECT_FALSE(r.parameters);
    EXPECT_EQ(r.error->domain(), "ShortLinkService");
    EXPECT_EQ(r.error->code(), 404);
    EXPECT_EQ(r.error->localizedDescription(), "Short link not found");
  }

  fnd::TemporaryContainer container_;
  std::string file_;
  std::shared_ptr<svc::Auth> auth_;
  std::shared_ptr<svc::DocumentDatabase> client_, owner_;
  std::shared_ptr<ShortLinkService> service_;
};

TEST_F(ShortLinkServiceTest, AlphabetAndCode) {
  EXPECT_EQ(ShortLinkService::alphabet().size(), 62u);
  // Pins the derivation to a fixed result: a change to it would give known queries new codes.
  EXPECT_EQ(ShortLinkService::code("abc"), "lfzE2q");
}

TEST_F(ShortLinkServiceTest, SameQueryTwiceGivesOneCodeAndOneWrite) {
  const std::string query = "fid=AB12&fi=0.8&prn=My%20Look";
  const auto first = create(query, "My Look");
  ASSERT_TRUE(first.code) << first.error->localizedDescription();
  EXPECT_EQ(*first.code, shortLinkCode(query));
  auto doc = stored(*first.code);
  ASSERT_TRUE(doc);
  EXPECT_EQ(*doc->at("q").as<std::string>(), query);
  EXPECT_EQ(*doc->at("n").as<std::string>(), "My Look");
  EXPECT_TRUE(doc->at("t").as<svc::Timestamp>());

  // A marker the second create would wipe if it wrote.
  (*doc)["marker"] = 1;
  plant(*first.code, *doc);
  EXPECT_EQ(create(query, "My Look").code, first.code);
  EXPECT_TRUE(stored(*first.code)->count("marker"));

  const auto back = resolve(*first.code);
  ASSERT_TRUE(back.parameters);
  EXPECT_EQ(*back.parameters,
            (SharedEditParameters{{"fid", "AB12"}, {"fi", "0.8"}, {"prn", "My Look"}}));
}

TEST_F(ShortLinkServiceTest, EmptyNameWritesOnlyQueryAndTime) {
  const auto made = create("br=0.5", "");
  ASSERT_TRUE(made.code);
  const auto doc = stored(*made.code);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->size(), 2u);
  EXPECT_FALSE(doc->count("n"));
}

TEST_F(ShortLinkServiceTest, ATakenCodeIsDerivedAgain) {
  const std::string query = "br=0.5";
  const std::string code = shortLinkCode(query);
  // Occupies the salt 0 code with another query, so create has to move on to salt 1 and leave this
  // document as it was.
  plant(code, {{"q", "co=1.05"}});
  const auto made = create(query, "n");
  ASSERT_TRUE(made.code);
  EXPECT_NE(*made.code, code);
  EXPECT_EQ(*made.code, shortLinkCode(query, 1));
  EXPECT_EQ(*stored(code)->at("q").as<std::string>(), "co=1.05");
  EXPECT_EQ(resolve(*made.code).parameters->at("br"), "0.5");
  // Again: the derived code already holds this query.
  EXPECT_EQ(create(query, "n").code, made.code);
}

TEST_F(ShortLinkServiceTest, ReadErrorCompletesWithItAndWritesNothing) {
  // The failure is set on the client connection only, so stored can still look through the owner
  // and confirm that nothing was written.
  client_->injectFailure("shortLinks", svc::DocumentErrorCode::unavailable);
  const auto made = create("br=0.5", "n");
  ASSERT_TRUE(made.error);
  EXPECT_FALSE(made.code);
  EXPECT_EQ(made.error->code(), static_cast<int64_t>(svc::DocumentErrorCode::unavailable));
  EXPECT_FALSE(stored(shortLinkCode("br=0.5")));
  // The code is well formed, so the lookup reaches the database and reports its error, not a 404.
  EXPECT_EQ(resolve("abcdef").error->code(),
            static_cast<int64_t>(svc::DocumentErrorCode::unavailable));
}

TEST_F(ShortLinkServiceTest, WriteErrorCompletesWithIt) {
  // Reading is allowed and creating is not, so the first lookup finds the code free and the error
  // comes from the write.
  openClient(svc::AccessRules::parse(R"({"documents": [{"match": "shortLinks/{code}",
      "read": ["anyone"]}]})", "read-only.json"));
  const auto made = create("br=0.5", "n");
  ASSERT_TRUE(made.error);
  EXPECT_EQ(made.error->code(), static_cast<int64_t>(svc::DocumentErrorCode::permissionDenied));
  EXPECT_FALSE(stored(shortLinkCode("br=0.5")));
}

TEST_F(ShortLinkServiceTest, ResolveRefusesWhatIsNoStoredQuery) {
  plant("onlyNn", {{"n", "name"}});
  // A number in "q" isn't a query, so it resolves like a missing one.
  plant("notStr", {{"q", 5}});
  plant("emptyD", {});
  for (const char* code : {"onlyNn", "notStr", "emptyD", "nohere"}) {
    SCOPED_TRACE(code);
    expectNotFound(resolve(code));
  }
  plant("multiQ", {{"q", "br=0.5&br=0.7&x"}});
  // The first "br" wins over the second, and "x" without a value is dropped.
  EXPECT_EQ(*resolve("multiQ").parameters, (SharedEditParameters{{"br", "0.5"}}));
  plant("badQqq", {{"q", "a=%zz"}});
  const auto bad = resolve("badQqq");
  ASSERT_TRUE(bad.parameters);
  // A stored query whose one pair can't be decoded is still found: the answer is an empty set of
  // parameters, not a 404.
  EXPECT_TRUE(bad.parameters->empty());
}

TEST_F(ShortLinkServiceTest, ABadCodeIsRefusedBeforeAnyRead) {
  // Any read would report this failure instead of the 404.
  client_->injectFailure("shortLinks", svc::DocumentErrorCode::permissionDenied);
  // The list covers a path separator, dots, seven characters, a dash, the empty string and a
  // space; the last and "abc-de" have the right length but a wrong character.
  for (const char* code : {"a/b", "..", "abcdefg", "abc-de", "", "ab cde"}) {
    SCOPED_TRACE(code);
    expectNotFound(resolve(code));
  }
}

}  // namespace
}  // namespace mirvok
