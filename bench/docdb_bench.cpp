// The document database under load, on each engine: 8 apps, each on its own connection and
// signed in as its own user, add 1,000 documents each at once under the access rules (the
// embedded engine on one SQLite file; PostgreSQL on a throwaway cluster, through the server's
// checked functions). Every write must succeed and every one must be there when counted back.
// Then one user's merge of 40,000 fields on PostgreSQL: into its own document, and refused
// (with the rows it takes) in another user's.
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/testdata/PostgresCluster.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr int kThreads = 8;
constexpr int kWritesPerThread = 1000;

std::shared_ptr<const svc::AccessRules> rules() {
  static const auto loaded = std::make_shared<const svc::AccessRules>(svc::AccessRules::load(
      std::filesystem::path(MIRVOK_SOURCE_DIR) / "resources/services/access-rules.json"));
  return loaded;
}

struct Locations {
  std::string app;
  std::string owner;
};

void writeConcurrently(benchmark::State& state, const Locations& where,
                       const std::filesystem::path& root) {
  // Each app signs in before the clock starts.
  std::vector<std::shared_ptr<svc::DocumentDatabase>> apps;
  for (int t = 0; t < kThreads; ++t) {
    auto auth = svc::Auth::make(root / ("user" + std::to_string(t) + ".json"));
    apps.push_back(svc::DocumentDatabase::open({where.app, auth, rules(), false}));
    auth->signInAnonymously({});
  }
  fnd::RunLoop::main().runUntilIdle();
  auto owner = svc::DocumentDatabase::open({where.owner, nullptr, nullptr, true});

  std::atomic<int> errors{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const auto requests = apps[t]->collection("feature_request");
      for (int i = 0; i < kWritesPerThread; ++i)
        requests.addDocument({{"thread", t}, {"index", i}, {"text", "more film looks"}},
                             [&](const svc::ErrorOrNone& e) {
                               if (e) ++errors;
                             });
    });
  for (auto& t : threads) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fnd::RunLoop::main().runUntilIdle();

  std::optional<std::int64_t> stored;
  owner->collection("feature_request").count([&](const auto& n, const auto&) { stored = n; });
  fnd::RunLoop::main().runUntilIdle();
  const int written = kThreads * kWritesPerThread;
  state.SetIterationTime(seconds);
  state.counters["errors"] = errors.load();
  state.counters["lost"] = double(written - stored.value_or(0));
  state.counters["writes/s"] = written / seconds;
  if (errors != 0 || stored != written)
    state.SkipWithError((std::to_string(errors) + " errors, " +
                         std::to_string(written - stored.value_or(0)) + " writes lost")
                            .c_str());
}

void BM_SQLite8x1000Writes(benchmark::State& state) {
  for (auto _ : state) {
    fnd::TemporaryContainer container;
    const auto file = (container.root() / "documents.sqlite").string();
    writeConcurrently(state, {file, file}, container.root());
  }
}
BENCHMARK(BM_SQLite8x1000Writes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_Postgres8x1000Writes(benchmark::State& state) {
  for (auto _ : state) {
    fnd::TemporaryContainer container;
    const auto served = svc::testing::PostgresCluster::shared().createServedDatabase(*rules());
    writeConcurrently(state, {served.app, served.owner}, container.root());
  }
}
BENCHMARK(BM_Postgres8x1000Writes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A user signed in by the app's own code, and a connection on its own login.
struct SignedIn {
  std::shared_ptr<svc::Auth> auth;
  std::shared_ptr<svc::DocumentDatabase> db;
  svc::Auth::User user;
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn{nullptr, &PQfinish};
};

SignedIn signIn(const std::string& app, const std::filesystem::path& file) {
  SignedIn out;
  out.auth = svc::Auth::make(file);
  out.db = svc::DocumentDatabase::open({app, out.auth, rules(), false});
  out.auth->signInAnonymously([&](const auto& u, const auto&) {
    if (u) out.user = *u;
  });
  fnd::RunLoop::main().runUntilIdle();
  const std::string login =
      std::string(svc::testing::PostgresCluster::kAppRole) + "_" + out.user.uid;
  const char* keys[] = {"dbname", "user", "password", nullptr};
  const char* values[] = {app.c_str(), login.c_str(), out.user.secret.c_str(), nullptr};
  out.conn.reset(PQconnectdbParams(keys, values, 1));
  return out;
}

// The SQLSTATE of a checked merge, "" when it succeeds.
std::string merge(PGconn* conn, const svc::Auth::User& as, const std::string& path,
                  const std::string& text) {
  const char* params[] = {as.uid.c_str(), as.secret.c_str(), path.c_str(), text.c_str(), "merge"};
  std::unique_ptr<PGresult, decltype(&PQclear)> r(
      PQexecParams(conn, "SELECT mirvok_api.write_document($1, $2, $3, $4, $5)", 5, nullptr,
                   params, nullptr, nullptr, 0),
      &PQclear);
  if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) return "";
  const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
  return state ? state : "no state";
}

std::string fortyThousandFields() {
  std::string text = "{";
  for (int i = 0; i < 40000; ++i)
    text += (i ? ", \"f" : "\"f") + std::to_string(i) + R"(": {"int": "1"})";
  return text + "}";
}

// state.range(0): 1 merges into the user's own document, 0 into another user's (refused).
void BM_PostgresMerge40000Fields(benchmark::State& state) {
  fnd::TemporaryContainer container;
  const auto served = svc::testing::PostgresCluster::shared().createServedDatabase(*rules());
  auto a = signIn(served.app, container.root() / "a.json");
  auto b = signIn(served.app, container.root() / "b.json");
  if (PQstatus(a.conn.get()) != CONNECTION_OK) {
    state.SkipWithError(PQerrorMessage(a.conn.get()));
    return;
  }
  const bool own = state.range(0) == 1;
  const std::string path = "users/" + (own ? a.user.uid : b.user.uid);
  const std::string expected = own ? "" : "42501";
  const std::string text = fortyThousandFields();
  for (auto _ : state) {
    const auto answer = merge(a.conn.get(), a.user, path, text);
    if (answer != expected) {
      state.SkipWithError(("merge answered \"" + answer + "\"").c_str());
      break;
    }
  }
}
BENCHMARK(BM_PostgresMerge40000Fields)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
