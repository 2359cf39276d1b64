#include "platform/docdb/server/DocumentServer.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/DocumentCodec.h"
#include "platform/docdb/DocumentDatabaseError.h"
#include "platform/docdb/server/testdata/BalancedServices.h"
#include "platform/docdb/server/testdata/ServiceClient.h"
#include "platform/docdb/server/testdata/ServiceLoad.h"
#include "platform/docdb/testdata/DatabaseFixture.h"
#include "platform/docdb/testdata/PostgresCluster.h"

namespace svc {
namespace {

using testing::Answer;
using testing::ChangeStream;
using testing::PostgresCluster;
using testing::ServiceClient;

const AccessRules& rules() { return *testing::projectRules(); }

PostgresCluster::ServedService serve(DocumentServerOptions options = {}) {
  return PostgresCluster::shared().createServedService(rules(), std::move(options));
}

std::string nested(size_t levels) {
  std::string text = "{\"f\":";
  for (size_t i = 0; i < levels; ++i) text += "{\"a\":";
  text += "1";
  for (size_t i = 0; i < levels; ++i) text += "}";
  return text + "}";
}

TEST(DocumentService, SignsUpWritesReadsAndListsUnderTheRules) {
  const auto served = serve();
  ServiceClient a(served.server->url());
  const auto user = a.signUp();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->uid.size(), 28u);

  const std::string mine = "users/" + user->uid;
  EXPECT_EQ(a.writeDocument(mine, "set", R"({"name":"Ada","n":{"int":"1"}})").status, 204);
  EXPECT_EQ(a.writeDocument(mine, "merge", R"({"city":"Oslo"})").status, 204);
  const auto read = a.getDocument(mine);
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(fnd::parseJSON(read.body),
            fnd::parseJSON(R"({"name":"Ada","n":{"int":"1"},"city":"Oslo"})"));

  EXPECT_EQ(a.writeDocument("shortLinks/x1", "create", R"({"to":"a"})").status, 204);
  const auto link = a.getDocument("shortLinks/x1");
  EXPECT_EQ(link.status, 200);
  EXPECT_EQ(fnd::parseJSON(link.body), fnd::parseJSON(R"({"to":"a"})"));

  // Users' documents are never removed; nothing is stored at config/none.
  EXPECT_EQ(a.writeDocument(mine, "remove", std::nullopt).status, 403);
  EXPECT_EQ(a.getDocument(mine).status, 200);
  const auto none = a.getDocument("config/none");
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.code(), "notFound");

  // The realtime tree is the administrators'.
  EXPECT_EQ(
      a.get(std::string(service::kTree) + "?at=" + ServiceClient::escaped(R"(["revenue_by_day"])"))
          .status,
      403);
  EXPECT_EQ(
      a.post(std::string(service::kTree) + "?at=" + ServiceClient::escaped(R"(["x"])"), "1").status,
      403);
}

// A listing comes a page at a time (at most the asked count, at most 4 MiB but one document),
// the client follows the pages, and only where a rule says list: a read is no list.
TEST(DocumentService, ListsInBoundedPagesOnlyWhereARuleSaysList) {
  const auto served = serve();
  ServiceClient admin(served.server->url());
  ASSERT_TRUE(admin.signUp());
  ASSERT_EQ(testing::SqlConnection(served.db.owner)
                .run("INSERT INTO mirvok.documents (path, collection, data) "
                     "VALUES ('admins/' || $1, 'admins', '{}')",
                     {admin.caller->uid}),
            "ok");
  std::vector<std::string> ids;
  const std::string large(900000, 'x');
  for (int i = 0; i < 11; ++i) {
    ids.push_back((i < 6 ? "e" : "s") + std::to_string(i));
    const std::string text = i < 6 ? "{\"blob\":\"" + large + std::to_string(i) + "\"}" : "{}";
    ASSERT_EQ(admin.writeDocument("exports/" + ids.back(), "create", text).status, 204);
  }
  std::sort(ids.begin(), ids.end());
  const auto page = [&](const std::string& query) {
    const auto answer = admin.get(std::string(service::kCollection) + "?path=exports" + query);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return std::make_pair(fnd::parseJSON(answer.body), answer.body.size());
  };
  std::vector<std::string> listed;
  std::string after;
  for (int pages = 0; pages < 11; ++pages) {
    const auto [json, bytes] = page("&limit=4" + (after.empty() ? "" : "&after=" + after));
    EXPECT_LE(json["documents"].size(), 4u);
    for (const auto& d : json["documents"]) listed.push_back(d[0]);
    if (!json.contains("next")) break;
    after = json["next"];
  }
  EXPECT_EQ(listed, ids);
  // Without a count, the bytes bound the page.
  const auto [first, bytes] = page("");
  EXPECT_TRUE(first.contains("next"));
  EXPECT_EQ(first["documents"].size(), 4u);
  EXPECT_LT(bytes, 4u << 20);

  auto client = makeServiceDocumentBackend(served.server->url());
  client->setCaller([&] {
    return std::optional<DocumentBackend::Caller>({admin.caller->uid, admin.caller->secret});
  });
  std::vector<std::string> followed;
  for (const auto& [id, text] : client->readCollection("exports")) followed.push_back(id);
  EXPECT_EQ(followed, ids);

  ServiceClient user(served.server->url());
  ASSERT_TRUE(user.signUp());
  ASSERT_EQ(user.writeDocument("shortLinks/l1", "create", R"({"q":"a"})").status, 204);
  EXPECT_EQ(user.getDocument("shortLinks/l1").status, 200);
  const struct {
    const char* collection;
    long status;
  } lists[] = {
      {"shortLinks", 403}, {"config", 403}, {"exports", 403}, {"edits", 200}, {"curations", 200}};
  for (const auto& l : lists) EXPECT_EQ(user.list(l.collection).status, l.status) << l.collection;
}

TEST(DocumentService, AnswersEachFailureWithItsStatusAndCode) {
  const auto served = serve();
  ServiceClient owner(served.server->url());
  const auto b = owner.signUp();
  ASSERT_TRUE(b);
  ASSERT_EQ(owner.writeDocument("users/" + b->uid, "set", R"({"v":1})").status, 204);
  ServiceClient other(served.server->url());
  ASSERT_TRUE(other.signUp());
  ServiceClient wrongSecret(served.server->url());
  wrongSecret.caller = service::Credentials{b->uid, "not-the-secret"};
  const std::string bs = "users/" + b->uid;
  const std::string doc = std::string(service::kDocument) + "?path=" + ServiceClient::escaped(bs);

  struct Case {
    const char* what;
    Answer answer;
    long status;
    const char* code;
  };
  const Case cases[] = {
      {"malformed Authorization", owner.send("GET", doc, std::nullopt, {"Authorization: Basic x"}),
       401, "unauthenticated"},
      {"wrong secret", wrongSecret.getDocument(bs), 401, "unauthenticated"},
      {"another's document", other.getDocument(bs), 403, "permissionDenied"},
      {"another's write", other.writeDocument(bs, "set", "{}"), 403, "permissionDenied"},
      {"create over a stored one", owner.writeDocument(bs, "create", "{}"), 409, "alreadyExists"},
      {"no mode", owner.post(doc, "{}"), 400, "invalidArgument"},
      {"unknown mode", owner.writeDocument(bs, "replace", "{}"), 400, "invalidArgument"},
      {"a body with a removal", owner.writeDocument(bs, "remove", "{}"), 400, "invalidArgument"},
      {"no path", owner.get(service::kDocument), 400, "invalidArgument"},
      {"NUL in the path", owner.writeDocument(bs + std::string(1, '\0') + "x", "set", "{}"), 400,
       "invalidArgument"},
      {"a collection's path", owner.getDocument("users"), 400, "invalidArgument"},
      {"not JSON", owner.writeDocument(bs, "set", "{nope"), 400, "invalidArgument"},
      {"NUL in the body", owner.writeDocument(bs, "set", std::string("{\"a\":\"\0\"}", 9)), 400,
       "invalidArgument"},
      {"a tree path not of strings", owner.get(std::string(service::kTree) + "?at=%5B1%5D"), 400,
       "invalidArgument"},
      {"an unknown request", owner.get("/v1/nothing"), 404, "notFound"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.status, c.status) << c.what << ": " << c.answer.body;
    EXPECT_EQ(c.answer.code(), c.code) << c.what;
  }
  // Nothing refused changed the document.
  EXPECT_EQ(fnd::parseJSON(owner.getDocument(bs).body), fnd::parseJSON(R"({"v":1})"));
}

// What passes the service's bounds meets the database's document limits.
TEST(DocumentService, KeepsTheDocumentLimits) {
  const auto served = serve();
  ServiceClient a(served.server->url());
  ASSERT_TRUE(a.signUp());
  const std::string mine = "users/" + a.caller->uid;
  auto arrays = [](int levels) {
    return "{\"f\":" + std::string(levels, '[') + "1" + std::string(levels, ']') + "}";
  };
  auto maps = [](int levels) {
    std::string text = "{\"f\":";
    for (int i = 0; i < levels; ++i) text += "{\"map\":{\"k\":";
    text += "1";
    for (int i = 0; i < levels; ++i) text += "}}";
    return text + "}";
  };
  struct Case {
    const char* what;
    std::string text;
    long status;
  };
  const Case cases[] = {
      {"arrays at the depth limit", arrays(20), 204},
      {"arrays past it", arrays(21), 400},
      {"maps at the depth limit", maps(20), 204},
      {"a delete marker in a set", R"({"a":{"delete":true}})", 400},
      {"a delete marker in a map", R"({"a":{"map":{"b":{"delete":true}}}})", 400},
      {"past the size limit", "{\"s\":\"" + std::string(kMaxDocumentBytes, 'x') + "\"}", 400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(a.writeDocument(mine, "set", c.text).status, c.status) << c.what;
}

// With no database connection to be had, the bounds still answer: they come before any call.
TEST(DocumentService, RefusesOversizedBodiesBeforeAnyDatabaseCall) {
  DocumentServerOptions options;
  options.poolSize = 0;
  options.deadlineMs = 300;
  const auto served = serve(options);
  ServiceClient a(served.server->url());
  a.caller = service::Credentials{"someone", "secret"};
  std::string members = "{";
  for (size_t i = 0; i <= service::kMaxMembers; ++i)
    members += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
  members += "}";
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"larger than the bound", std::string(service::kMaxBodyBytes + 1, ' ')},
      {"too many members", members},
      {"nested too deep", nested(2 * 20 + 2)},
  };
  for (const auto& c : cases) {
    const auto answer = a.writeDocument("users/someone", "set", c.body);
    EXPECT_EQ(answer.status, 400) << c.what;
    EXPECT_NE(answer.body.find("request refused"), std::string::npos) << c.what << answer.body;
  }
  // A body within the bounds waits for a connection, which never comes.
  const auto waited = a.writeDocument("users/someone", "set", nested(3));
  EXPECT_EQ(waited.status, 503);
  EXPECT_EQ(waited.code(), "unavailable");
}

TEST(DocumentService, RefusesACallerPastItsRateButNotOthers) {
  DocumentServerOptions options;
  options.requestsPerSecond = 0.01;
  options.burst = 3;
  const auto served = serve(options);
  ServiceClient a(served.server->url());
  ServiceClient b(served.server->url());
  ASSERT_TRUE(a.signUp());  // the sign-up counts against the address's caller, not A's
  ASSERT_TRUE(b.signUp());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.getDocument("config/x").status, 404);
  const auto refused = a.getDocument("config/x");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.code(), "resourceExhausted");
  EXPECT_NE(refused.body.find("too many requests from this user"), std::string::npos);
  EXPECT_EQ(b.getDocument("config/x").status, 404);
}

TEST(DocumentService, StreamsTheDocumentOfAWriteWhereAnyoneSignedInMayReadIt) {
  const auto served = serve();
  ServiceClient writer(served.server->url());
  ASSERT_TRUE(writer.signUp());
  ServiceClient anonymous(served.server->url());
  ChangeStream stream(anonymous);
  ASSERT_TRUE(stream.waitFor(": \n\n"));  // open
  ASSERT_EQ(writer.writeDocument("shortLinks/s1", "create", R"({"to":"x"})").status, 204);
  EXPECT_TRUE(stream.waitFor("data: shortLinks/s1\n\n")) << stream.text();
  // A document not everyone may read, in a collection not everyone may list, is named as "*".
  ASSERT_EQ(writer.writeDocument("users/" + writer.caller->uid, "set", "{}").status, 204);
  EXPECT_TRUE(stream.waitFor("data: *\n\n")) << stream.text();
  EXPECT_EQ(stream.text().find("users"), std::string::npos);
}

// A checked write sends its notice as it commits, as every writer but the service expects; a
// session that sends its notices after its commits gets the notice's place back instead, and
// nothing is sent with the write.
TEST(DocumentService, AWriteHandsBackItsNoticeWhereTheSessionSendsItAfterTheCommit) {
  const auto db = PostgresCluster::shared().createServedDatabase(rules());
  testing::SqlConnection service(db.service);
  std::unique_ptr<PGconn, decltype(&PQfinish)> listener(PQconnectdb(db.service.c_str()), &PQfinish);
  ASSERT_EQ(PQstatus(listener.get()), CONNECTION_OK);
  PQclear(PQexec(listener.get(), "LISTEN mirvok_documents"));
  const auto user =
      service.value("SELECT new_uid || ' ' || new_secret FROM mirvok_api.sign_up('10.4.0.1')");
  ASSERT_NE(user.find(' '), std::string::npos);
  const std::string uid = user.substr(0, user.find(' '));
  const std::string secret = user.substr(user.find(' ') + 1);
  // The notices heard up to a marker sent after the write (notices arrive in commit order).
  const auto heard = [&] {
    EXPECT_EQ(service.run("SELECT pg_notify('mirvok_documents', 'marker')"), "ok");
    std::vector<std::string> out;
    EXPECT_TRUE(fnd::test::pollUntil(
        [&] {
          PQconsumeInput(listener.get());
          while (PGnotify* n = PQnotifies(listener.get())) {
            out.push_back(n->extra);
            PQfreemem(n);
          }
          return !out.empty() && out.back() == "marker";
        },
        "the marker notice", 10));
    if (!out.empty()) out.pop_back();
    return out;
  };
  const struct {
    const char* notices;  // the session's mirvok.notices (none: not set)
    std::string returned;
    std::vector<std::string> sent;
  } cases[] = {
      {nullptr, "", {"shortLinks/a1"}},
      {"after commit", "shortLinks/a2", {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notices ? c.notices : "not set");
    const std::string path = "shortLinks/a" + std::to_string(++n);
    if (c.notices)
      ASSERT_EQ(service.run("SELECT set_config('mirvok.notices', $1, false)", {c.notices}), "ok");
    EXPECT_EQ(service.value("SELECT coalesce(mirvok_api.write_document($1, $2, $3, '{}', "
                            "'create'), '')",
                            {uid, secret, path}),
              c.returned);
    EXPECT_EQ(heard(), c.sent);
  }
}

// Notices the service could not send, their connection lost, reach the streams as "*" once it
// is back, so no stream misses a change.
TEST(DocumentService, StreamsEverythingMayHaveChangedWhereNoticesWereNotSent) {
  const auto served = serve();
  ServiceClient writer(served.server->url());
  ASSERT_TRUE(writer.signUp());
  ServiceClient anonymous(served.server->url());
  ChangeStream stream(anonymous);
  ASSERT_TRUE(stream.waitFor(": \n\n"));
  ASSERT_EQ(writer.writeDocument("shortLinks/n1", "create", "{}").status, 204);
  ASSERT_TRUE(stream.waitFor("data: shortLinks/n1\n\n")) << stream.text();
  testing::SqlConnection superuser(served.db.superuser);
  const std::string sender =
      "SELECT pid FROM pg_stat_activity WHERE usename = $1 AND datname = $2 "
      "AND query LIKE 'SELECT pg_notify(%'";
  ASSERT_EQ(superuser.value("SELECT count(pg_terminate_backend(pid)) FROM (" + sender + ") s",
                            {PostgresCluster::kServiceRole, served.db.name}),
            "1");
  ASSERT_TRUE(fnd::test::pollUntil(
      [&] {
        return superuser.value("SELECT count(*) FROM (" + sender + ") s",
                               {PostgresCluster::kServiceRole, served.db.name}) == "0";
      },
      "the notices' session to end"));
  ASSERT_EQ(writer.writeDocument("shortLinks/n2", "create", "{}").status, 204);
  EXPECT_TRUE(fnd::test::pollUntil(
      [&] {
        const auto text = stream.text();
        return text.find("data: *\n\n") != std::string::npos ||
               text.find("data: shortLinks/n2\n\n") != std::string::npos;
      },
      "the second write's notice", 10))
      << stream.text();
}

// A stream sends its notices at most every 100 ms, each time all those due since, however
// often the writes come: its app reads again on each.
TEST(DocumentService, StreamsNoticesAtMostTenTimesASecond) {
  const auto served = serve();
  ServiceClient writer(served.server->url());
  ASSERT_TRUE(writer.signUp());
  ServiceClient anonymous(served.server->url());
  ChangeStream stream(anonymous);
  ASSERT_TRUE(stream.waitFor(": \n\n"));
  // Each write's notice is "*": the document is its writer's alone.
  const std::string mine = "users/" + writer.caller->uid;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(writer.writeDocument(mine, "set", "{\"n\":" + std::to_string(i) + "}").status, 204);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto sent = [&] {
    const std::string text = stream.text();
    int n = 0;
    for (auto at = text.find("data: *"); at != std::string::npos; at = text.find("data: *", at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(fnd::test::pollUntil([&] { return sent() > 0; }, "a notice", 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last one due
  EXPECT_LE(sent(), int(seconds / 0.1) + 3) << "in " << seconds << " s:\n" << stream.text();
}

// Past its address's share of the pool (here one of four), a quick caller's request with a
// small body goes to the pool at once; a large body waits its turn, and is answered 503 with
// Retry-After once it has waited its longest, or goes once the address's place is free.
TEST(DocumentService, LetsAQuickCallersSmallRequestsPastItsAddresssShare) {
  DocumentServerOptions options;
  options.poolSize = 4;
  options.waitMs = 500;
  const auto served = serve(options);
  constexpr const char* kAddress = "127.0.0.9";
  const auto user = [&] {
    ServiceClient c(served.server->url());
    c.localAddress = kAddress;
    EXPECT_TRUE(c.signUp());
    return c;
  };
  // A write held at the database by a lock of its row holds the address's one place there.
  auto holder = user();
  const std::string held = "users/" + holder.caller->uid;
  ASSERT_EQ(holder.writeDocument(held, "set", "{}").status, 204);
  testing::SqlConnection lock(served.db.superuser);
  ASSERT_EQ(lock.run("BEGIN"), "ok");
  ASSERT_EQ(lock.run("SELECT 1 FROM mirvok.documents WHERE path = $1 FOR UPDATE", {held}), "ok");
  std::thread holding([&] { EXPECT_EQ(holder.writeDocument(held, "set", "{}").status, 204); });
  ASSERT_TRUE(fnd::test::pollUntil([&] { return served.server->mostInFlight(kAddress) == 1; },
                                   "the held write at the pool", 10));
  const auto write = [&](size_t bodyBytes) {
    auto asker = user();
    return asker.writeDocument("users/" + asker.caller->uid, "set",
                               "{\"pad\":\"" + std::string(bodyBytes, 'x') + "\"}");
  };
  const auto small = write(10);
  EXPECT_EQ(small.status, 204) << small.body;
  const auto large = write(100 * 1024);
  EXPECT_EQ(large.status, 503) << large.body;
  EXPECT_EQ(large.retryAfter, "1");
  EXPECT_GE(large.seconds, 0.4);
  // A large body waiting when the place comes free goes then.
  std::thread freeing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(lock.run("ROLLBACK"), "ok");
  });
  const auto waited = write(100 * 1024);
  EXPECT_EQ(waited.status, 204) << waited.body;
  freeing.join();
  holding.join();
  EXPECT_EQ(served.server->mostInFlight(kAddress), 2);
}

TEST(DocumentService, RefusesAStreamOfAWrongSecret) {
  const auto served = serve();
  ServiceClient a(served.server->url());
  const auto user = a.signUp();
  ASSERT_TRUE(user);
  a.caller->secret = "wrong";
  ChangeStream stream(a);
  EXPECT_EQ(stream.waitForEnd(), 401);
}

// Behind no trusted proxy a client's X-Forwarded-For is its own text, not its address.
TEST(DocumentService, CountsSignUpsAgainstThePeerUnlessItIsATrustedProxy) {
  const auto served = serve();
  int accepted = 0;
  for (int i = 0; i < 12; ++i) {
    ServiceClient client(served.server->url(), "10.1.0." + std::to_string(i));
    if (client.signUp()) ++accepted;
  }
  // Ten a minute from one address; the twelve fall within at most two minutes.
  EXPECT_GE(accepted, 10);
  EXPECT_LT(accepted, 12);

  DocumentServerOptions proxied;
  proxied.trustedProxies = {"127.0.0.1"};
  const auto behind = serve(proxied);
  for (int i = 0; i < 12; ++i) {
    // The last hop is the proxy's own word; what the client put before it is not.
    ServiceClient client(behind.server->url(), "10.9.9.9, 10.2.0." + std::to_string(i));
    EXPECT_TRUE(client.signUp()) << i;
  }
}

TEST(DocumentService, RefusesAChunkedBodyOnceItPassesTheBound) {
  DocumentServerOptions options;
  options.poolSize = 0;
  const auto served = serve(options);
  const ServiceClient a(served.server->url());
  const std::string big(service::kMaxBodyBytes + 65536, ' ');
  const auto answer = a.send("POST", std::string(service::kDocument) + "?path=users%2Fx&mode=set",
                             big, {"Transfer-Encoding: chunked"});
  // Answered as refused, or cut off; never waited for a connection.
  EXPECT_TRUE(answer.status == 400 || answer.status == 0) << answer.status << answer.body;
}

// A lost listening connection is made again, and every stream hears that anything may have
// changed meanwhile; a pooled connection lost is made again for the next request.
TEST(DocumentService, ComesBackFromLostDatabaseConnections) {
  const auto served = serve();
  ServiceClient reader(served.server->url());
  ASSERT_EQ(reader.getDocument("config/x").status, 404);
  ChangeStream stream(reader);
  ASSERT_TRUE(stream.waitFor(": \n\n"));
  testing::SqlConnection superuser(served.db.superuser);
  ASSERT_EQ(superuser.value("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                            "WHERE usename = $1 AND datname = $2",
                            {PostgresCluster::kServiceRole, served.db.name}),
            "2");
  EXPECT_TRUE(stream.waitFor("data: *\n\n")) << stream.text();
  EXPECT_EQ(reader.getDocument("config/x").status, 404);
}

// After PostgreSQL crashes (a backend killed: the server ends every session and recovers),
// calls answer as unavailable, to be tried again, never as an internal fault, and then succeed.
TEST(DocumentService, AnswersUnavailableWhileTheDatabaseRecoversFromACrash) {
  const auto served = serve();
  ServiceClient b(served.server->url());
  ASSERT_TRUE(b.signUp());
  const std::string mine = "users/" + b.caller->uid;
  ASSERT_EQ(b.writeDocument(mine, "set", "{}").status, 204);
  const auto pid = testing::SqlConnection(served.db.superuser)
                       .value("SELECT min(pid) FROM pg_stat_activity WHERE usename = $1",
                              {PostgresCluster::kServiceRole});
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(::kill(std::stoi(pid), SIGKILL), 0);
  int unavailable = 0;
  bool back = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int i = 0; !back && std::chrono::steady_clock::now() < until; ++i) {
    for (const auto& answer :
         {b.writeDocument(mine, "set", "{\"n\":" + std::to_string(i) + "}"), b.getDocument(mine)}) {
      EXPECT_TRUE(answer.status / 100 == 2 || answer.status == 503)
          << answer.status << " " << answer.body;
      if (answer.status == 503) {
        ++unavailable;
        EXPECT_EQ(answer.code(), "unavailable");
      }
      // Back once a call met the crash (the first may come before it reaches every session).
      back = unavailable > 0 && answer.status == 200;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(back) << "the service did not come back";
  EXPECT_GT(unavailable, 0) << "no call met the crash";
}

// Wherever PostgreSQL went, or while it takes no connection yet, a call answers 503
// unavailable, to be tried again, never 500: sessions an administrator or a fast stop ended (the
// server names why, 57P01, before it closes them), a crash (an immediate stop: sessions gone
// without a word) and a server starting as a standby (57P03 to every new connection). Once it
// is back, calls succeed.
TEST(DocumentService, AnswersUnavailableWhileTheDatabaseIsGoneOrNotYetThere) {
  const auto cluster = PostgresCluster::makeOwn();
  const auto served = cluster->createServedService(rules());
  const auto endSessions = [&] {
    testing::SqlConnection superuser(served.db.superuser);
    const auto ended = superuser.value(
        "WITH service AS MATERIALIZED (SELECT pid FROM pg_stat_activity WHERE usename = $1) "
        "SELECT string_agg(pid::text, ',') FROM service WHERE pg_terminate_backend(pid)",
        {PostgresCluster::kServiceRole});
    ASSERT_FALSE(ended.empty());
    // (The service's listener connects again at once: only the ended sessions are waited for.)
    ASSERT_TRUE(fnd::test::pollUntil(
        [&] {
          return superuser.value(
                     "SELECT count(*) FROM pg_stat_activity "
                     "WHERE pid = ANY(string_to_array($1, ',')::int[])",
                     {ended}) == "0";
        },
        "the service's sessions to end"));
  };
  struct Case {
    const char* name;
    std::function<void()> away;
    int calls;  // calls while it is away, each answered 503
    std::function<void()> back;
  };
  const Case cases[] = {
      {"sessions ended by an administrator", endSessions, 1, [] {}},
      {"a fast stop", [&] { cluster->stop("fast"); }, 3, [&] { cluster->startAgain(); }},
      {"a crash", [&] { cluster->stop("immediate"); }, 3, [&] { cluster->startAgain(); }},
      {"a server starting",
       [&] {
         cluster->stop("fast");
         cluster->startAgain(true);
       },
       3, [&] { cluster->promote(); }},
  };
  ServiceClient b(served.server->url());
  ASSERT_TRUE(b.signUp());
  const std::string mine = "users/" + b.caller->uid;
  int n = 0;
  const auto write = [&] {
    return b.writeDocument(mine, "set", "{\"n\":" + std::to_string(++n) + "}");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The service holds connections of its pool when it goes.
    ASSERT_EQ(write().status, 204);
    ASSERT_EQ(b.getDocument(mine).status, 200);
    c.away();
    for (int i = 0; i < c.calls; ++i) {
      const auto answer = write();
      EXPECT_EQ(answer.status, 503) << i << ": " << answer.body;
      EXPECT_EQ(answer.code(), "unavailable") << i;
    }
    c.back();
    bool again = false;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(fnd::test::kWaitBound);
    while (!again && std::chrono::steady_clock::now() < until) {
      const auto answer = write();
      EXPECT_TRUE(answer.status == 204 || answer.status == 503) << answer.status << answer.body;
      again = answer.status == 204 && b.getDocument(mine).status == 200;
      if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(again) << "no call succeeded once it was back";
  }
}

// A statement that waits past the request's deadline is cancelled and answered as unavailable.
TEST(DocumentService, EndsAStatementAtTheRequestsDeadline) {
  DocumentServerOptions options;
  options.deadlineMs = 400;
  const auto served = serve(options);
  ServiceClient b(served.server->url());
  ASSERT_TRUE(b.signUp());
  const std::string mine = "users/" + b.caller->uid;
  ASSERT_EQ(b.writeDocument(mine, "set", "{}").status, 204);
  testing::SqlConnection holder(served.db.superuser);
  ASSERT_EQ(holder.run("BEGIN"), "ok");
  ASSERT_EQ(holder.run("SELECT 1 FROM mirvok.documents WHERE path = $1 FOR UPDATE", {mine}), "ok");
  const auto waited = b.writeDocument(mine, "set", R"({"n":1})");
  EXPECT_EQ(waited.status, 503);
  EXPECT_EQ(waited.code(), "unavailable");
  EXPECT_LT(waited.seconds, 2.0);
  ASSERT_EQ(holder.run("ROLLBACK"), "ok");
  EXPECT_EQ(b.writeDocument(mine, "set", R"({"n":2})").status, 204);
}

TEST(DocumentService, SetUpRefusesAPrivilegedServiceRole) {
  auto& cluster = PostgresCluster::shared();
  const auto served = cluster.createServedDatabase(rules());
  for (const char* role : {"postgres", PostgresCluster::kOwnerRole, "nobody_at_all"})
    EXPECT_THROW(setUpDocumentServer(served.superuser, rules(), role), DocumentDatabaseError)
        << role;
  EXPECT_THROW(setUpDocumentServer(cluster.uri(served.name, PostgresCluster::kOwnerRole), rules(),
                                   PostgresCluster::kServiceRole),
               DocumentDatabaseError);
}

// A database set up for users' own logins: the logins and their group go, the sign-up login
// keeps no right, and users and documents stay.
TEST(DocumentService, SetUpDropsTheLoginsOfAnOlderSetUp) {
  auto served = serve();
  ServiceClient b(served.server->url());
  ASSERT_TRUE(b.signUp());
  const std::string mine = "users/" + b.caller->uid;
  ASSERT_EQ(b.writeDocument(mine, "set", R"({"kept":true})").status, 204);
  testing::SqlConnection superuser(served.db.superuser);
  const std::string login = "mirvok_old_" + b.caller->uid;
  for (const std::string& sql :
       {std::string("CREATE ROLE mirvok_old_users NOLOGIN"),
        "CREATE ROLE " + login + " LOGIN IN ROLE mirvok_old_users",
        std::string("CREATE ROLE mirvok_old LOGIN"),
        "GRANT CONNECT ON DATABASE " + served.db.name + " TO mirvok_old, mirvok_old_users",
        std::string("GRANT USAGE ON SCHEMA mirvok_api TO mirvok_old, mirvok_old_users"),
        std::string("GRANT EXECUTE ON FUNCTION mirvok_api.get_document(text, text, text) "
                    "TO mirvok_old, mirvok_old_users"),
        std::string("DELETE FROM mirvok.roles"),
        std::string("INSERT INTO mirvok.roles VALUES ('signUp', 'mirvok_old'), "
                    "('users', 'mirvok_old_users')")})
    ASSERT_EQ(superuser.run(sql), "ok") << sql;
  EXPECT_THROW(setUpDocumentServer(served.db.superuser, rules(), "mirvok_old"),
               DocumentDatabaseError);
  setUpDocumentServer(served.db.superuser, rules(), PostgresCluster::kServiceRole);
  EXPECT_EQ(superuser.value("SELECT count(*) FROM pg_roles WHERE rolname IN ($1, "
                            "'mirvok_old_users')",
                            {login}),
            "0");
  EXPECT_EQ(superuser.value("SELECT has_database_privilege('mirvok_old', $1, 'CONNECT')::text "
                            "|| has_function_privilege('mirvok_old', "
                            "'mirvok_api.get_document(text, text, text)', 'EXECUTE')::text",
                            {served.db.name}),
            "falsefalse");
  EXPECT_EQ(fnd::parseJSON(b.getDocument(mine).body), fnd::parseJSON(R"({"kept":true})"));
  superuser.run("DROP OWNED BY mirvok_old");
  superuser.run("DROP ROLE mirvok_old");
}

// Two services of the shipped binary behind haproxy, users each with a change stream and a kept
// connection from an address of its own; one service killed mid-load. Calls succeed again
// within 5 s, every user's, and every stream opens again on the survivor.
TEST(DocumentService, TwoBehindHaproxyServeOnWhenOneIsKilled) {
  constexpr int kUsers = 50;
  constexpr auto kRecovery = std::chrono::seconds(5);
  const auto db = PostgresCluster::shared().createServedDatabase(rules());
  testing::BalancedServices services(MIRVOK_DOCSERVER, db.service);
  std::vector<std::unique_ptr<testing::HttpUser>> users;
  std::vector<service::Credentials> who;
  std::vector<std::string> headers;
  std::vector<std::string> addresses;
  for (int u = 0; u < kUsers; ++u) {
    addresses.push_back("127.0.0." + std::to_string(2 + u));
    ServiceClient client(services.url());
    client.localAddress = addresses.back();
    const auto made = client.signUp();
    ASSERT_TRUE(made) << services.logs();
    who.push_back(*made);
    users.push_back(std::make_unique<testing::HttpUser>(services.url(), addresses.back()));
    users.back()->signIn(*made);
    headers.push_back("Authorization: " + service::authorization(*made));
  }
  testing::ChangeStreams streams(services.url() + service::kChanges, headers, addresses);
  ASSERT_TRUE(fnd::test::pollUntil([&] { return streams.open() == kUsers; }, "every stream"));

  // Each user's calls, one round after another, until the load ends however the test does.
  struct Load {
    std::atomic<bool> stop{false};
    std::vector<std::vector<testing::RoundCall>> calls;
    std::vector<std::thread> threads;
    ~Load() {
      stop = true;
      for (auto& t : threads) t.join();
    }
  } load;
  load.calls.resize(kUsers);
  for (int u = 0; u < kUsers; ++u)
    load.threads.emplace_back([&, u] {
      for (int round = 1; !load.stop; ++round) {
        for (auto& call : testing::mergeAndRead(*users[u], who[u].uid, round))
          load.calls[u].push_back(std::move(call));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const uint64_t reopenedBefore = streams.reopened();
  const auto killed = std::chrono::steady_clock::now();
  services.kill(0);
  std::this_thread::sleep_for(kRecovery + std::chrono::milliseconds(1500));
  load.stop = true;
  for (auto& t : load.threads) t.join();
  load.threads.clear();

  int failedAtTheKill = 0;
  for (int u = 0; u < kUsers; ++u) {
    SCOPED_TRACE("user " + std::to_string(u));
    int lateSuccesses = 0;
    for (const auto& call : load.calls[u]) {
      if (call.ended < killed) {
        EXPECT_TRUE(call.ok) << "before the kill: " << call.status << " " << call.answer;
      } else if (call.ended > killed + kRecovery) {
        EXPECT_TRUE(call.ok) << "5 s after the kill: " << call.status << " " << call.answer;
        lateSuccesses += call.ok;
      } else {
        failedAtTheKill += !call.ok;
      }
    }
    EXPECT_GT(lateSuccesses, 0);
  }
  // The killed service held streams; each opened again on the survivor.
  EXPECT_GT(streams.reopened(), reopenedBefore);
  EXPECT_TRUE(
      fnd::test::pollUntil([&] { return streams.open() == kUsers; }, "every stream again", 5))
      << streams.open() << " open";
  std::printf("%d calls failed within 5 s of the kill\n", failedAtTheKill);
}

}  // namespace
}  // namespace svc
