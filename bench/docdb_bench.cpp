// The document database under load, on each engine: 8 apps, each on its own connection and
// signed in as its own user, add 1,000 documents each at once under the access rules (the
// embedded engine on one SQLite file; PostgreSQL on a throwaway cluster, through the server's
// checked functions). Every write must succeed and every one must be there when counted back.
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

}  // namespace

BENCHMARK_MAIN();
