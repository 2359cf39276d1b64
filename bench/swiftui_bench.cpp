// One published change on a screen of about 500 nodes: evaluation of the observing view,
// layout, and the update of the hosted views, on the main thread.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/View.h"

namespace {
using namespace sui;

class Model : public ObservableObject {
 public:
  Published<int64_t> revision{this, 0};
};

constexpr int kRows = 42;  // about 500 nodes

// The revision reaches only the text of row 0, so a new one changes a single label and leaves the
// content of rows 1 to 41 equal.
AnyView row(int64_t i, int64_t revision) {
  return HStack({Circle().fill(ui::Color(0.9, 0.5, 0.3)).frame(24, 24),
                 VStack(HorizontalAlignment::leading, 2.0,
                        {Text("Edit " + std::to_string(i)).font(ui::Font::systemFont(15)),
                         Text(i == 0 ? "revision " + std::to_string(revision) : "Portra · grain")
                             .font(ui::Font::systemFont(12))}),
                 Spacer(),
                 Text("›")})
      .padding(EdgeInsets{6, 16, 6, 16})
      .accessibilityIdentifier("row" + std::to_string(i));
}

struct Screen {
  std::shared_ptr<Model> model;
  AnyView body(Context& ctx) const {
    const auto& m = ctx.observe(model);
    const int64_t revision = m->revision();
    return ScrollView(LazyVStack({ForEach(kRows, [revision](int64_t i) { return row(i, revision); })}, 0))
        .onChange<int64_t>(revision, [](const int64_t&, const int64_t&) {});
  }
};

size_t countNodes(const Node& n) {
  size_t c = 1;
  // A leaf counts 1 and a node with two leaves counts 3.
  for (const auto& k : n.children()) c += countNodes(*k);
  return c;
}

void BM_PublishedChange(benchmark::State& state) {
  auto model = std::make_shared<Model>();
  Graph graph(Screen{model});
  // For 42 rows, a height of 4000 leaves about 95 points each.
  graph.setHost(ui::View::make({{0, 0}, {390, 4000}}), nullptr);
  graph.setBounds({{0, 0}, {390, 4000}});
  // The first build and the work it queues run before the loop, so the timing covers changes
  // alone.
  graph.update();
  fnd::RunLoop::main().runUntilIdle();
  int64_t revision = 0;
  for (auto _ : state) {
    // Counting up before the write makes the first value 1, unlike the model's initial 0, so each
    // pass publishes a new value.
    model->revision = ++revision;
    // Drains the main run loop inside the timed pass, so work the change has queued there is
    // measured too.
    fnd::RunLoop::main().runUntilIdle();
  }
  state.counters["nodes"] = double(countNodes(graph.root()));
}
BENCHMARK(BM_PublishedChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
