// The document database under load, on each engine: 8 apps, each on its own connection and
// signed in as its own user, add 1,000 documents each at once under the access rules (the
// embedded engine on one SQLite file; PostgreSQL on a throwaway cluster, through a document
// service and the server's checked functions). Every write must succeed and every one must be
// there when counted back. Then one user's merge of 40,000 fields through the service: into its
// own document, and into another user's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentBackend.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/docdb/ServiceProtocol.h"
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

// A service whose rate and concurrency limits stay out of the measurements' way.
svc::testing::PostgresCluster::ServedService servedForLoad() {
  svc::DocumentServerOptions options;
  options.requestsPerSecond = options.addressRequestsPerSecond = 1e9;
  options.burst = options.addressBurst = 1e9;
  options.concurrentPerUser = options.concurrentPerAddress = 1024;
  return svc::testing::PostgresCluster::shared().createServedService(*rules(), std::move(options));
}

void BM_Postgres8x1000Writes(benchmark::State& state) {
  for (auto _ : state) {
    fnd::TemporaryContainer container;
    // The apps go through a document service started in this process.
    const auto served = servedForLoad();
    writeConcurrently(state, {served.server->url(), served.db.owner}, container.root());
  }
}
BENCHMARK(BM_Postgres8x1000Writes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A user signed in by the app's own code.
struct SignedIn {
  std::shared_ptr<svc::Auth> auth;
  std::shared_ptr<svc::DocumentDatabase> db;
  svc::Auth::User user;
};

SignedIn signIn(const std::string& app, const std::filesystem::path& file) {
  SignedIn out;
  out.auth = svc::Auth::make(file);
  out.db = svc::DocumentDatabase::open({app, out.auth, rules(), false});
  out.auth->signInAnonymously([&](const auto& u, const auto&) {
    if (u) out.user = *u;
  });
  fnd::RunLoop::main().runUntilIdle();
  return out;
}

std::string fortyThousandFields() {
  std::string text = "{";
  for (int i = 0; i < 40000; ++i)
    text += (i ? ", \"f" : "\"f") + std::to_string(i) + R"(": {"int": "1"})";
  return text + "}";
}

// state.range(0): 1 merges into the user's own document, 0 into another user's; the label is
// the answer (the service's bounds refuse so many fields before any database call).
void BM_PostgresMerge40000Fields(benchmark::State& state) {
  fnd::TemporaryContainer container;
  const auto served = servedForLoad();
  const std::string url = served.server->url();
  auto a = signIn(url, container.root() / "a.json");
  auto b = signIn(url, container.root() / "b.json");
  auto client = svc::makeServiceDocumentBackend(url);
  client->setCaller([as = a.user] {
    return std::optional<svc::DocumentBackend::Caller>({as.uid, as.secret});
  });
  const bool own = state.range(0) == 1;
  const std::string path = "users/" + (own ? a.user.uid : b.user.uid);
  const std::string text = fortyThousandFields();
  std::string answer;
  for (auto _ : state) {
    try {
      client->writeChecked(path, "users", text, svc::DocumentBackend::WriteMode::merge);
      answer = "merged";
    } catch (const svc::DocumentDatabaseError& e) {
      answer = svc::service::nameOf(e.errorCode());
    }
  }
  state.SetLabel(answer);
}
BENCHMARK(BM_PostgresMerge40000Fields)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
