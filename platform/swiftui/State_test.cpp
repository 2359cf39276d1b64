/*
 * Drives small views through a ui::Driver to check how the view graph keeps state, observes
 * models, reports changes, runs tasks and stores settings. Each test hosts a view over a model,
 * runs until idle, then taps or writes to the model and reads back what labelOf finds on screen.
 * Some views also record what they did in the shared events vector, so a test that reads it clears
 * it first. A direct write to a model is followed by runUntilIdle before its effect is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"

namespace sui {
namespace {

class Model : public ObservableObject {
 public:
  Published<int64_t> generation{this, 0};
  Published<std::string> title{this, "a"};
};

std::vector<std::string> events;

struct Counter {
  std::string label;
  AnyView body(Context& ctx) const {
    // The factory runs only when the state is first created for an identity, so "initial" entries
    // count identities and not evaluations.
    auto made = ctx.stateWith<int>([] {
      events.push_back("initial");
      return 0;
    });
    auto count = ctx.state(0);
    // The tap closure keeps its own copy of the handle and asks it for the value when the tap
    // comes.
    return Text(label + " " + std::to_string(count()))
        .onTapGesture([count] { count.set(count() + 1); })
        .accessibilityIdentifier("counter");
  }
};

struct Screen {
  std::shared_ptr<Model> model;
  AnyView body(Context& ctx) const {
    const auto& m = ctx.observe(model);
    const int64_t g = m->generation();
    // The generation is the counter's identity: going from "0" to "1" drops its state, while a new
    // title only hands another label to the same counter.
    return VStack({AnyView(Counter{m->title()}).id(std::to_string(g)),
                   Text(m->title()).accessibilityIdentifier("title")});
  }
};

std::string labelOf(ui::Driver& d, const std::string& id) {
  auto v = d.find(id);
  if (!v) return "<none>";
  // The identifier sits on a wrapper; the text is its innermost view.
  while (!v->subviews().empty()) v = v->subviews().front();
  return v->accessibilityLabel();
}

TEST(State, KeptAcrossEvaluationAndResetWithIdentity) {
  events.clear();
  auto model = std::make_shared<Model>();
  ui::Driver d(HostingController::make(Screen{model}));
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "counter"), "a 0");
  d.tap("counter");
  d.tap("counter");
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "counter"), "a 2");
  model->title = "b";  // the parent evaluates again: same identity, state kept
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "counter"), "b 2");
  EXPECT_EQ(labelOf(d, "title"), "b");
  model->generation = 1;  // new identity: fresh state, initial value computed again
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "counter"), "b 0");
  // The taps and the new title added no entry: one initial value for each of the two identities.
  EXPECT_EQ(events, (std::vector<std::string>{"initial", "initial"}));
}

// A model with a property that changes all the time and is left out of its announced changes.
class Clock : public ObservableObject {
 public:
  Published<std::string> name{this, "clock"};
  // Built without `this`, unlike name, so a write here doesn't reach the observers of the whole
  // model; a view has to observe the property itself.
  Published<int64_t> ticks{0};
};

struct TickLabel {
  std::shared_ptr<Clock> clock;
  // Points at a counter in the test, which has to outlive the hosted view.
  int* evaluations;
  AnyView body(Context& ctx) const {
    ++*evaluations;
    return Text(std::to_string(ctx.observe(clock, &Clock::ticks))).accessibilityIdentifier("ticks");
  }
};

struct ClockScreen {
  std::shared_ptr<Clock> clock;
  int* screenEvaluations;
  int* labelEvaluations;
  AnyView body(Context& ctx) const {
    ++*screenEvaluations;
    return VStack({Text(ctx.observe(clock)->name()).accessibilityIdentifier("name"),
                   TickLabel{clock, labelEvaluations}});
  }
};

TEST(State, APropertyObservedOnItsOwnEvaluatesOnlyTheViewsObservingIt) {
  auto clock = std::make_shared<Clock>();
  int screen = 0, label = 0;
  ui::Driver d(HostingController::make(ClockScreen{clock, &screen, &label}));
  d.runUntilIdle();
  // Only differences are checked, so the counts after the first display serve as the baseline.
  const int screenBefore = screen, labelBefore = label;
  clock->ticks = 7;
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "ticks"), "7");
  EXPECT_EQ(screen, screenBefore);
  EXPECT_EQ(label, labelBefore + 1);
  clock->name = "other";  // the model's own changes evaluate its observers and their children
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "name"), "other");
  EXPECT_EQ(labelOf(d, "ticks"), "7");
  EXPECT_EQ(screen, screenBefore + 1);
  // One evaluation came from ticks and one from the parent being evaluated again, hence 2 above
  // the baseline.
  EXPECT_EQ(label, labelBefore + 2);
}

struct Changes {
  std::shared_ptr<Model> model;
  AnyView body(Context& ctx) const {
    const auto& m = ctx.observe(model);
    // Two handlers watch the generation with the title's between them, so running them grouped by
    // value would show up as a different order.
    return Text("x")
        .onChange<int64_t>(m->generation(),
                           [](const int64_t& o, const int64_t& n) {
                             events.push_back("first " + std::to_string(o) + "→" + std::to_string(n));
                           })
        .onChange<std::string>(m->title(),
                               [](const std::string&, const std::string& n) {
                                 events.push_back("second " + n);
                               })
        .onChange<int64_t>(m->generation(), [](const int64_t&, const int64_t&) {
          events.push_back("third");
        });
  }
};

TEST(State, OnChangeRunsInDeclarationOrderAfterTheChange) {
  events.clear();
  auto model = std::make_shared<Model>();
  ui::Driver d(HostingController::make(Changes{model}));
  d.runUntilIdle();
  // The first display isn't a change, so no handler has run yet.
  EXPECT_TRUE(events.empty());
  // Both writes land before the views are brought up to date; the first handler then gets the
  // value from before as the old one, 0→3.
  model->generation = 3;
  model->title = "z";
  d.runUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"first 0→3", "second z", "third"}));
}

struct Tasks {
  std::shared_ptr<Model> model;
  AnyView body(Context& ctx) const {
    const auto& m = ctx.observe(model);
    // Returning another view makes the one with the task disappear, the second way to cancel it.
    if (m->title() == "gone") return Text("empty");
    return Text("t").task<int64_t>(m->generation(), [](Task t) {
      events.push_back("start");
      t.sleep(0.15, [] { events.push_back("done"); });
    });
  }
};

TEST(State, TaskCancelledOnIdChangeAndOnDisappear) {
  events.clear();
  auto model = std::make_shared<Model>();
  ui::Driver d(HostingController::make(Tasks{model}));
  d.runUntilIdle();
  // With 0.1 of its 0.15 seconds gone, the first sleep is still pending when the id changes. The
  // 0.2 seconds below go past the end of both sleeps, yet only the second adds "done".
  d.advance(0.1);
  model->generation = 1;  // the first run's sleep never ends
  d.runUntilIdle();
  d.advance(0.2);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "start", "done"}));
  model->generation = 2;
  d.runUntilIdle();
  model->title = "gone";  // the view leaves before its sleep ends
  d.runUntilIdle();
  d.advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "start", "done", "start"}));
}

struct Crop {
  int64_t width = 4, height = 3;
  bool operator==(const Crop&) const = default;
};

TEST(State, BindingsProjectIntoFieldsAndPublishedProperties) {
  struct View {
    std::shared_ptr<Model> model;
    AnyView body(Context& ctx) const {
      auto crop = ctx.state(Crop{});
      // A write through this binding changes one field of the stored Crop: 4x3 becomes 5x3 and the
      // height stays.
      auto width = crop.binding().member(&Crop::width);
      // Writes go to the model itself, and the view shows them because it also observes the model.
      auto title = bind(model, &Model::title);
      return Text(std::to_string(crop().width) + "x" + std::to_string(crop().height) + " " +
                  ctx.observe(model)->title())
          .onTapGesture([width, title] {
            width.set(width() + 1);
            title.set(title() + "!");
          })
          .accessibilityIdentifier("crop");
    }
  };
  auto model = std::make_shared<Model>();
  ui::Driver d(HostingController::make(View{model}));
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "crop"), "4x3 a");
  d.tap("crop");
  // Read without runUntilIdle in between: the tap alone has to bring the views up to date.
  EXPECT_EQ(labelOf(d, "crop"), "5x3 a!");
  EXPECT_EQ(model->title(), "a!");
}

// An environment key: the type of the value, and what is read where no ancestor has set one.
struct Theme {
  using Value = std::string;
  static std::string defaultValue() { return "plain"; }
};

struct Settings {
  std::shared_ptr<Model> model;
  AnyView body(Context& ctx) const {
    const auto& m = ctx.observe(model);
    auto grain = ctx.appStorage<bool>("grainEnabled", true);
    AnyView themed = ThemeLabel{};
    // "film" holds only inside the modified label; its sibling outside the modifier still reads
    // "plain".
    std::vector<AnyView> rows = {
        Text(grain() ? "grain on" : "grain off")
            .onTapGesture([grain] { grain.set(!grain()); })
            .accessibilityIdentifier("grain"),
        themed.environment([](Environment& e) { e.set<Theme>("film"); }),
        ThemeLabel{}};
    // This row exists only while the title is "a", so changing the title removes it and triggers
    // onDisappear.
    if (m->title() == "a")
      rows.push_back(Text("extra").onAppear([] { events.push_back("appear"); })
                         .onDisappear([] { events.push_back("disappear"); }));
    return VStack(std::move(rows));
  }
  struct ThemeLabel {
    AnyView body(Context& ctx) const {
      events.push_back("theme " + ctx.environment().get<Theme>());
      return Text(ctx.environment().get<Theme>());
    }
  };
};

TEST(State, AppStorageCustomEnvironmentKeysAndAppearance) {
  events.clear();
  // The defaults are shared beyond this test, so a leftover entry would replace the default of
  // true. The key is removed again at the end for the same reason.
  fnd::UserDefaults::standard()->removeObject("grainEnabled");
  auto model = std::make_shared<Model>();
  ui::Driver d(HostingController::make(Settings{model}));
  d.runUntilIdle();
  EXPECT_EQ(labelOf(d, "grain"), "grain on");
  d.tap("grain");
  EXPECT_EQ(labelOf(d, "grain"), "grain off");
  EXPECT_EQ(fnd::UserDefaults::standard()->boolean("grainEnabled"), false);
  // Tells a stored false from a key with no entry.
  EXPECT_TRUE(fnd::UserDefaults::standard()->object("grainEnabled"));
  model->title = "b";
  d.runUntilIdle();
  // The number of times the theme labels are evaluated doesn't matter here, so their entries are
  // left out of the comparison.
  std::vector<std::string> lifeCycle;
  for (const auto& e : events)
    if (!e.starts_with("theme")) lifeCycle.push_back(e);
  EXPECT_EQ(lifeCycle, (std::vector<std::string>{"appear", "disappear"}));
  EXPECT_EQ(events[0], "theme film");
  EXPECT_EQ(events[1], "theme plain");
  fnd::UserDefaults::standard()->removeObject("grainEnabled");
}

}  // namespace
}  // namespace sui
