/*
 * Describes a page as view values and wraps it in a controller that the demo screen can present.
 * The page itself holds no data: body() reads its state from the context, builds the whole tree
 * from it, and hands the buttons closures that set that state, after which the tree shows the new
 * values. Helpers build the grid of looks, and one close button type serves both the page and the
 * sheet it opens.
 */
#include "tools/demo/SwiftUIDemoPage.h"

#include <string>
#include <vector>

#include "platform/swiftui/Controls.h"
#include "platform/swiftui/Presentation.h"
#include "platform/swiftui/SwiftUI.h"

namespace demo {

namespace {
using namespace sui;

constexpr double kMargin = 24;

enum class GrainSize { fine, medium, coarse };

struct Look {
  std::string name;
  ui::Color color;
};

// Built on first use and kept for the whole run. A name is at once the caption, the selection
// value and part of the accessibility identifier, so names must be unique.
const std::vector<Look>& looks() {
  static const std::vector<Look> all = {
      {"Portra", ui::Color(0.93, 0.67, 0.52)}, {"Ektar", ui::Color(0.85, 0.33, 0.28)},
      {"Gold", ui::Color(0.95, 0.76, 0.36)},   {"Velvia", ui::Color(0.36, 0.62, 0.44)},
      {"Tri-X", ui::Color(0.55, 0.55, 0.55)},  {"Cine", ui::Color(0.32, 0.48, 0.72)},
  };
  return all;
}

// Selection shows only as a border, 2 points wide or 0, so choosing a look leaves the cell's size
// alone. The cell keeps no state; a tap calls choose.
AnyView lookCell(const Look& look, bool selected, std::function<void()> choose) {
  const ui::Color white(1, 1, 1);
  return Button(
             VStack({RoundedRectangle(12)
                         .fill(LinearGradient{{look.color, look.color.withAlphaComponent(0.4)}})
                         .frame(std::nullopt, 64)
                         .overlay(RoundedRectangle(12).strokeBorder(white, selected ? 2 : 0)),
                     Text(look.name).font(customFont("Geist-Medium", 13)).foregroundColor(white)}),
             std::move(choose))
      .accessibilityIdentifier("look-" + look.name);
}

// Six looks in three flexible columns make two rows. The mask uses only the colours' alpha: it
// ends at 0.5, so the bottom edge keeps half its strength.
AnyView lookCells(std::vector<AnyView> cells) {
  // The grid fades out towards its bottom edge.
  return mask(buttonStyle(LazyVGrid({GridItem::flexible(), GridItem::flexible(), GridItem::flexible()},
                                    std::move(cells), 12),
                          ButtonStyle::plain()),
              LinearGradient{{ui::Color(0, 0, 0, 1), ui::Color(0, 0, 0, 1), ui::Color(0, 0, 0, 0.5)}});
}

struct DemoPage {
  AnyView body(Context& ctx) const {
    const ui::Color white(1, 1, 1), dim(1, 1, 1, 0.6);
    // The arguments are starting values only; the calls below, such as count(), read the current
    // ones. The starting look must be a name in looks(), or no cell has a border.
    auto count = ctx.state(int64_t{0});
    auto grain = ctx.state(true);
    auto chosen = ctx.state(std::string("Portra"));
    auto showSheet = ctx.state(false);
    auto size = ctx.state(GrainSize::medium);
    std::vector<AnyView> cells;
    // Each closure copies the state handle and the name, since it runs on a tap, long after this
    // loop has ended.
    for (const auto& look : looks())
      cells.push_back(lookCell(look, chosen() == look.name, [chosen, name = look.name] { chosen.set(name); }));

    // The progress bar shows the last digit of the tap count in tenths: 7 taps give 0.7, 10 give 0
    // and 13 give 0.3. The cast to double comes before the division, which in whole numbers would
    // always give 0.
    AnyView content = VStack(HorizontalAlignment::leading, 16.0, {
        Text("SwiftUI").font(customFont("InstrumentSerif-Regular", 44)).foregroundColor(white)
            .accessibilityIdentifier("swiftUITitle"),
        Text("Views as values, laid out by proposal and response")
            .font(customFont("Geist-Regular", 15)).foregroundColor(dim),
        HStack({Text("Taps: " + std::to_string(count())).monospacedDigit()
                    .font(customFont("Geist-Medium", 17)).foregroundColor(white)
                    .accessibilityIdentifier("tapCount"),
                Spacer(),
                Button(Text("Tap").padding(EdgeInsets{8, 20, 8, 20})
                           .background(Capsule().fill(white)).foregroundColor(ui::Color(0, 0, 0)),
                       [count] { count.set(count() + 1); })
                    .accessibilityIdentifier("tapButton")}),
        Toggle(HStack({AnyView(Image::system("checkmark")).foregroundColor(white),
                       Text("Grain").foregroundColor(white)}),
               grain.binding())
            .accessibilityIdentifier("grainToggle"),
        Picker<GrainSize>("Size", size.binding(),
                          {{GrainSize::fine, "Fine"}, {GrainSize::medium, "Medium"}, {GrainSize::coarse, "Coarse"}})
            .foregroundColor(white)
            .accessibilityIdentifier("grainSize"),
        ProgressView(double(count() % 10) / 10),
        Text("Look: " + chosen()).foregroundColor(dim).accessibilityIdentifier("chosenLook"),
        lookCells(std::move(cells)),
        HStack({Button("Open a sheet", [showSheet] { showSheet.set(true); })
                    .accessibilityIdentifier("swiftUISheetButton"),
                Spacer(), CloseButton{}}),
    });
    // Only the background ignores the safe area, so the colour fills the screen while the content
    // stays clear of its edges. The grey is the fallback for a colour missing from the bundle.
    content = ScrollView(content.padding(kMargin), {.showsIndicators = false, .bounceBasedOnSize = true})
                  .background(ignoresSafeArea(Color::named("demoBackground", ui::Color::white(0.06))));
    // The binding ties the sheet to showSheet: the button above sets it to true, and the sheet
    // appears.
    return sheet(content, showSheet.binding(), [] {
      return VStack({Text("A sheet from a view value").accessibilityIdentifier("swiftUISheetText"),
                     CloseButton{}}).padding(kMargin);
    }, SheetOptions{{ui::Detent::medium()}, true});
  }

  // Takes dismiss from the environment it is placed in, so the same button closes the page when in
  // the page and only the sheet when in the sheet.
  struct CloseButton {
    AnyView body(Context& ctx) const {
      return Button("Close", ctx.environment().dismiss).accessibilityIdentifier("swiftUICloseButton");
    }
  };
};
}  // namespace

// Only builds the controller; the caller presents it. The style is set here because it must be
// known before that.
std::shared_ptr<ui::ViewController> makeSwiftUIDemoPage() {
  auto vc = HostingController::make(DemoPage{});
  vc->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  return vc;
}

}  // namespace demo
