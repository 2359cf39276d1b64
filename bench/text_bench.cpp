// A click in a field, a text view or a text layer's in-place editor holding 100 KB of text, and
// a paste of 100 KB into one, each through the window as a person does it, with the frame drawn
// after it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "editor/photo/InlineTextEditOverlay.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace {

// Words of mixed lengths, as prose: `bytes` of them.
std::string longText(size_t bytes) {
  static const char* words[] = {"film ", "grain ", "halation ", "a ", "look ", "of ", "light, "};
  std::string s;
  for (size_t i = 0; s.size() < bytes; ++i) s += words[i % 7];
  s.resize(bytes);
  return s;
}

enum Input { field, view, layer };

// A field, a multi-line view or a text layer's editor (its view in the overlay over the photo
// editor, at the layer font's size) alone on a screen, editing.
struct Screen {
  explicit Screen(int64_t kind) {
    mirvok::bench::pinToCores();
    if (kind == field) {
      input = ui::TextField::make(cg::Rect(20, 100, 350, 34));
      root->view()->addSubview(input);
    } else if (kind == view) {
      input = ui::TextView::make(cg::Rect(20, 100, 350, 600));
      root->view()->addSubview(input);
    } else {
      static const bool loaded = (ui::Host::loadBundleResources(), true);
      (void)loaded;
      mirvok::InlineTextEditOverlay::Configuration c;
      c.fontName = "Geist-Regular";
      c.styleId = "minimal";
      overlay = mirvok::InlineTextEditOverlay::make(c);
      overlay->present(*root->view());
      input = overlay->textView;
    }
    driver.advance(1);
    input->becomeFirstResponder();
  }
  void setText(const std::string& text) {
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(input))
      field->setText(text);
    else
      std::static_pointer_cast<ui::TextView>(input)->setText(text);
  }
  void frame() { benchmark::DoNotOptimize(ui::Renderer::render(driver.window(), 1)); }
  std::shared_ptr<ui::ViewController> root = ui::ViewController::make();
  ui::Driver driver{root};
  std::shared_ptr<ui::View> input;
  std::shared_ptr<mirvok::InlineTextEditOverlay> overlay;
};

// Each click follows a change of the text, so it lays out again what the change touched, as
// the first click after typing or a paste does.
void BM_ClickInLongText(benchmark::State& state) {
  Screen screen(state.range(0));
  const std::string a = longText(size_t(state.range(1))), b = "x" + a;
  const cg::Point at = screen.input->convert(cg::Point{120, 16}, nullptr);
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    screen.setText((flip = !flip) ? a : b);
    state.ResumeTiming();
    screen.driver.tap(at);
    screen.frame();
  }
}
// A field (input 0), a multi-line view (1) and a text layer's editor (2), with 25 KB and 100 KB
// of text; a set number of runs, as the untimed change of text before each click lays out too.
void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"input", "bytes"})->Unit(benchmark::kMillisecond)->Iterations(20);
  for (int input : {field, view, layer})
    for (int bytes : {25 * 1024, 100 * 1024}) b->Args({input, bytes});
}
BENCHMARK(BM_ClickInLongText)->Apply(sizes);

void BM_PasteLongText(benchmark::State& state) {
  Screen screen(state.range(0));
  ui::Pasteboard::general().setString(longText(size_t(state.range(1))));
  for (auto _ : state) {
    state.PauseTiming();
    screen.setText("");
    state.ResumeTiming();
    screen.driver.press(ui::Key::v, ui::keyModifier::control);
    screen.frame();
  }
}
BENCHMARK(BM_PasteLongText)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
