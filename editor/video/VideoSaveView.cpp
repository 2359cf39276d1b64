/*
 * Builds the views of the video save sheet and holds almost no state of its own. Each body reads
 * the coordinator or row model it is given, turns what it finds into a view tree, and sends taps
 * and switch changes back to that same object. The sheet is the bottom layer of a stack, and the
 * export overlay is laid over it whenever the coordinator's export state is not idle. The row for
 * keeping the edit comes in two forms, chosen by whether the coordinator's inputs carry a
 * save-edit model. The rename alert runs apart from drawing and writes its result back to the
 * coordinator when Save is chosen.
 */
#include "editor/video/VideoSaveView.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "editor/video/VideoSaveCoordinator.h"
#include "export/SaveEditRowModel.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/swiftui/Controls.h"
#include "platform/swiftui/SafeArea.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/TextField.h"
#include "ui/NoTapEffectButtonStyle.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

using namespace sui;
using Kind = VideoSaveCoordinator::ExportState::Kind;

// As a maximum width or height this lets a frame grow to all the room its parent offers.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The top gap below is part of this height, so the caption gets 71 - 28 = 43 points for its two
// lines of 12-point text.
constexpr double kHeaderHeight = 71;
constexpr double kHeaderTop = 28;
constexpr double kRowInset = 20;
constexpr double kRowVertical = 19;
constexpr double kButtonHeight = 60;
constexpr double kButtonInset = 8;
// A decimal gigabyte, not 2^30: with 1,050,000,000 bytes free, which is under 1,073,741,824, no
// warning shows.
constexpr int64_t kLowSpaceBytes = 1'000'000'000;

// The fallback is used when no colour of that name is found, so every colour below has a value
// even without the asset.
ui::Color asset(std::string_view name, ui::Color fallback) {
  return ui::Color::named(name).value_or(fallback);
}
ui::Color textColor() { return asset("ColorText", ui::Color::black()); }
ui::Color mutedColor() { return asset("ColorMuted", ui::Color(0.5, 0.5, 0.5, 1)); }
ui::Color backgroundColor() { return asset("ColorBackground", ui::Color::white(1)); }
ui::Color neonColor() { return asset("ColorNEON", ui::Color(0, 1, 0, 1)); }
ui::Color warningColor() { return asset("ColorWarning", ui::Color(1, 0.58, 0, 1)); }

// Works byte by byte. The lambda takes unsigned char because toupper is undefined for negative
// values, which a plain char above 127 may be. In the default C locale only a to z change, so the
// bytes of an accented UTF-8 letter pass through as they are.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

AnyView divider() {
  return AnyView(Rectangle().fill(mutedColor()))
      .frame(std::nullopt, 1)
      .padding(edges::horizontal, kRowInset);
}

// The id names the whole row, and the id with "Switch" added names the toggle inside it. The
// binding is used twice: read here to choose the title's colour, then handed to the toggle, which
// writes through it.
AnyView switchRow(const std::string& id, const std::string& title,
                  const std::optional<std::string>& subtitle, Binding<bool> isOn) {
  std::vector<AnyView> column = {Text(title)
                                     .font(customFont("InstrumentSerif-Regular", 20))
                                     .foregroundColor(isOn() ? textColor() : mutedColor())};
  if (subtitle)
    column.push_back(
        Text(*subtitle).font(customFont("Geist-Regular", 12)).foregroundColor(mutedColor()));
  // The text column takes all spare width and so pushes the toggle to the trailing edge, while
  // fixedSize keeps the toggle at its own size.
  return HStack(VerticalAlignment::center, 12,
                {VStack(HorizontalAlignment::leading, 0, std::move(column))
                     .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                 Toggle(EmptyView(), isOn).fixedSize().accessibilityIdentifier(id + "Switch")})
      .padding(edges::horizontal, kRowInset)
      .padding(edges::vertical, kRowVertical)
      .accessibilityIdentifier(id);
}

// Shared by the sheet's main button and the overlay's retry button, which add their own outer
// padding.
AnyView mainButton(const std::string& id, const std::string& title, ui::Color fill,
                   ui::Color ink, std::function<void()> action) {
  // The order of the modifiers matters: the label is first stretched to full width and 60 points
  // of height, and only then filled. With the background first, the colour would sit just behind
  // the text. All of it is inside the button's label, so the filled area is what gets tapped.
  return Button(AnyView(Text(title).font(customFont("Geist-Regular", 16)).foregroundColor(ink))
                    .frame(FlexibleFrame{.maxWidth = kInfinity})
                    .frame(std::nullopt, kButtonHeight)
                    .background(Rectangle().fill(fill)),
                std::move(action))
      .accessibilityIdentifier(id);
}

}  // namespace

std::optional<std::string> lowSpaceWarning(std::optional<int64_t> freeBytes) {
  if (!freeBytes || *freeBytes >= kLowSpaceBytes) return std::nullopt;
  return "LESS THAN 1 GB OF STORAGE LEFT\nEXPORT MAY FAIL OR CRASH. FREE UP SPACE FIRST";
}

// Draws the sheet from top to bottom: caption, library switch, Stories switch, the edit or preset
// row, then the main button, held at the bottom by the spacer before it.
AnyView VideoSaveView::body(Context& ctx) const {
  const auto& c = ctx.observe(coordinator);
  // An empty freeSpace function counts as unknown space, since calling an empty std::function
  // would throw. As the result is kept as view state, the warning does not follow space freed
  // while the sheet stays open.
  auto warning = ctx.stateWith<std::optional<std::string>>(
      [this] { return lowSpaceWarning(freeSpace ? freeSpace() : std::nullopt); });

  AnyView caption =
      warning() ? Text(*warning()).foregroundColor(warningColor())
                : Text("SHOW YOUR WORK TO INSPIRE OTHERS\nTAG @MIRVOK.APP OR USE #SHOTONMIRVOK")
                      .foregroundColor(textColor());
  AnyView header = VStack(HorizontalAlignment::center, 0,
                          {Spacer().frame(std::nullopt, kHeaderTop),
                           AnyView(caption)
                               .font(customFont("Geist-Medium", 12))
                               .multilineTextAlignment(ui::TextAlignment::center)
                               .frame(FlexibleFrame{.maxWidth = kInfinity})
                               .padding(edges::horizontal, kRowInset)
                               .accessibilityIdentifier("videoSave.header"),
                           Spacer()})
                       .frame(std::nullopt, kHeaderHeight);

  // The preset's name shows whether or not the switch is on; RENAME joins it on the same line only
  // while the preset is going to be kept.
  std::vector<AnyView> presetLine = {Text(c->presetName())
                                         .font(customFont("Geist-Regular", 12))
                                         .foregroundColor(mutedColor())
                                         .accessibilityIdentifier("videoSave.presetName")};
  // The button's action captures a copy of this view, not a pointer to it, because the tap comes
  // after body has returned and the view value may be gone by then. The copy shares the same
  // coordinator.
  if (c->presetOn())
    presetLine.push_back(Button(Text("RENAME")
                                    .font(customFont("Geist-Regular", 12))
                                    .underline()
                                    .foregroundColor(textColor()),
                                [view = *this] { view.presentRenameAlert(); })
                             .accessibilityIdentifier("videoSave.rename"));
  // Laid out like switchRow, but written out here because its second line is a row of name and
  // button and not a plain subtitle.
  AnyView presetRow =
      HStack(VerticalAlignment::center, 12,
             {VStack(HorizontalAlignment::leading, 0,
                     {Text("Save in Edits")
                          .font(customFont("InstrumentSerif-Regular", 20))
                          .foregroundColor(c->presetOn() ? textColor() : mutedColor()),
                      HStack(VerticalAlignment::center, 8, std::move(presetLine))})
                  .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
              Toggle(EmptyView(), bind(c, &VideoSaveCoordinator::presetOn))
                  .fixedSize()
                  .accessibilityIdentifier("videoSave.presetSwitch")})
          .padding(edges::horizontal, kRowInset)
          .padding(edges::vertical, kRowVertical)
          .accessibilityIdentifier("videoSave.presetRow");

  // One row or the other, never both: a save-edit model in the inputs puts the preset switch and
  // its rename out of reach on this sheet.
  AnyView saveRow = c->inputs().saveEdit ? AnyView(ExportSaveEditRow{c->inputs().saveEdit}) : presetRow;
  // The main button's title comes from the coordinator, so flipping a switch above can change it
  // on the next draw. Its action captures the shared pointer by value, which keeps the coordinator
  // alive for as long as the button exists.
  AnyView sheet = VStack(
      HorizontalAlignment::center, 0,
      {header,
       switchRow("videoSave.cameraRoll", "Export to your photo library",
                 std::string("Saves to your photo library folder"),
                 bind(c, &VideoSaveCoordinator::cameraRollOn)),
       divider(),
       switchRow("videoSave.story", "Share on Instagram Stories", std::nullopt,
                 bind(c, &VideoSaveCoordinator::storyOn)),
       divider(), saveRow, Spacer(),
       mainButton("videoSave.primary", c->primaryButtonTitle(), neonColor(), ui::Color::black(),
                  [c] { c->performPrimaryAction(); })
           .padding(edges::horizontal | edges::bottom, kButtonInset)});

  std::vector<AnyView> layers = {ignoresSafeArea(sui::Color(backgroundColor())), sheet};
  // Later layers are drawn over earlier ones, so the overlay must come last. It is added for a
  // failure too, not just for a running export, and the sheet stays in the tree beneath it.
  if (!c->exportState().isIdle()) layers.push_back(VideoExportOverlayView{c});
  return ZStack(std::move(layers));
}

AnyView ExportSaveEditRow::body(Context& ctx) const {
  // The model tells of changes through its callback; each one draws the row again.
  auto revision = ctx.state<int64_t>(0);
  // The number is not shown anywhere. Adding one makes each set differ from the last, 0, 1, 2 and
  // so on, so a change still counts when the previous one has already been drawn.
  model->setOnChange([revision] { revision.set(revision() + 1); });
  // Read once, so the title, its colour and the presence of RENAME agree within one draw.
  const bool saved = model->isSaved();
  std::vector<AnyView> line = {Text(model->savedSummary())
                                   .font(customFont("Geist-Regular", 12))
                                   .foregroundColor(mutedColor())
                                   .lineLimit(1)
                                   .accessibilityIdentifier("videoSave.editSummary")};
  // The name can be changed only before saving. The button lies inside a row that has a tap action
  // of its own; a tap on RENAME opens the name alert and not the collection sheet.
  if (!saved)
    line.push_back(buttonStyle(Button(Text("RENAME")
                                          .font(customFont("Geist-Regular", 12))
                                          .underline()
                                          .foregroundColor(textColor()),
                                      [m = model] { m->presentNameAlert(); }),
                               NoTapEffectButtonStyle::make())
                       .accessibilityIdentifier("videoSave.editRename"));
  // contentShape comes before the tap gesture so that the empty gap between the text and the
  // chevron takes taps as well. Without it only the drawn parts would respond.
  AnyView row =
      HStack(VerticalAlignment::center, 12,
             {VStack(HorizontalAlignment::leading, 0,
                     {Text(saved ? "Edit saved" : "Save this Edit")
                          .font(customFont("InstrumentSerif-Regular", 20))
                          .foregroundColor(saved ? textColor() : mutedColor())
                          .accessibilityIdentifier("videoSave.editTitle"),
                      HStack(VerticalAlignment::center, 8, std::move(line))}),
              Spacer(0),
              AnyView(Image::system("chevron.right"))
                  .font(ui::Font::systemFont(17, ui::Font::Weight::light))
                  .foregroundColor(textColor())})
          .padding(edges::horizontal, kRowInset)
          .padding(edges::vertical, kRowVertical)
          .contentShape()
          .onTapGesture([m = model] { m->presentSaveSheet(); });
  return row.accessibilityIdentifier("videoSave.editRow");
}

void VideoSaveView::presentRenameAlert() const {
  // With no way to present, nothing is built and the name stays as it was.
  if (!presentAlert) return;
  // The name used when the field is left empty. The counter is only read here, not raised, so
  // opening the alert several times offers the same number. A missing key reads as 0, which gives
  // number 1.
  const std::string fallback = "MIRVOK#" + std::to_string(
      fnd::UserDefaults::standard()->integer("presetCounter") + 1);
  auto alert = ui::AlertController::make(std::string("Name your Edit"), std::string(),
                                         ui::AlertController::Style::alert);
  // The current name is copied when the alert is built and fills the field, so pressing Save at
  // once keeps it, apart from the change to upper case.
  alert->addTextField([name = coordinator->presetName()](ui::TextField& field) {
    field.setText(name);
  });
  // Cancel has no handler, so whatever was typed is dropped with the alert.
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::defaultStyle));
  // The alert owns its actions, so a Save action holding the alert strongly would be a cycle that
  // is never freed. The coordinator is held weakly as well, and if either is gone by the time Save
  // is chosen, nothing is stored.
  std::weak_ptr<VideoSaveCoordinator> weak = coordinator;
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle, [weak, weakAlert, fallback](auto&) {
        auto c = weak.lock();
        auto a = weakAlert.lock();
        if (!c || !a) return;
        const std::string typed = a->textFields().empty() ? "" : a->textFields()[0]->text();
        // Only a truly empty field takes the fallback. Nothing is trimmed, so two spaces are kept
        // as a name, and "golden hour" is stored as "GOLDEN HOUR".
        c->presetName = typed.empty() ? fallback : upper(typed);
      }));
  applyAppTint(*alert);
  presentAlert(alert);
}

// Chooses the middle part by whether the export failed and keeps the title, status, note and close
// button around it the same.
AnyView VideoExportOverlayView::body(Context& ctx) const {
  const auto& c = ctx.observe(coordinator);
  const auto state = c->exportState();
  const bool failed = state.kind == Kind::error;
  // Held to 0 through 1 once, here, so that the percentage and the bar below work from the same
  // bounded number.
  const double progress = std::clamp(c->currentProgress(), 0.0, 1.0);
  const std::string keepOpen = "KEEP MIRVOK OPEN UNTIL IT'S DONE.";
  // The sentence about a large file is left out after a failure, when no export is running for it
  // to explain.
  const std::string note =
      !failed && c->isLargeSourceFile()
          ? "THIS IS A LARGE FILE, SO EXPORT MAY TAKE A BIT LONGER. " + keepOpen
          : keepOpen;

  AnyView middle;
  if (failed) {
    // Only the title depends on whether library access is needed. Both forms call retry, so it is
    // the coordinator that decides what the tap leads to.
    middle = VStack(HorizontalAlignment::center, 0,
                    {Spacer().frame(std::nullopt, 24),
                     mainButton("videoExport.retry",
                                state.needsLibraryAccess ? "OPEN SETTINGS" : "TRY AGAIN",
                                asset("ColorButton", ui::Color::black()),
                                asset("ColorButtonText", ui::Color::white(1)),
                                [c] { c->retry(); })
                         .padding(edges::horizontal, 8)});
  } else {
    // The bar's width is known only at layout, so the fill is sized inside the reader: at progress
    // 0.5 in a 300-point bar it is 150 points wide. The border is the last layer so that the fill
    // does not cover it.
    AnyView bar = GeometryReader([progress](const GeometryProxy& g) -> AnyView {
      return ZStack(Alignment::leading(),
                    {AnyView(Rectangle().fill(backgroundColor())),
                     AnyView(Rectangle().fill(neonColor()))
                         .frame(std::max(0.0, g.size().width * progress), 12)
                         .animation(Animation::linear(0.2), progress)
                         .accessibilityIdentifier("videoExport.barFill"),
                     AnyView(Rectangle().strokeBorder(ui::Color::black(), 1))});
    });
    // Digits of equal width in a fixed 140-point frame keep the number from shifting as it counts.
    // The outer 12-point frame on the bar is needed because a geometry reader otherwise takes all
    // the height it is offered.
    middle = VStack(
        HorizontalAlignment::center, 0,
        {Spacer().frame(std::nullopt, 28),
         VStack(HorizontalAlignment::center, 12,
                {Text(exportPercentText(progress))
                     .font(customFont("InstrumentSerif-Regular", 48))
                     .foregroundColor(textColor())
                     .monospacedDigit()
                     .transition(Transition::numericText())
                     .frame(140, std::nullopt)
                     .accessibilityIdentifier("videoExport.percent"),
                 AnyView(bar).frame(std::nullopt, 12)})
             .padding(edges::horizontal, 20)});
  }

  AnyView column = VStack(
      HorizontalAlignment::center, 0,
      {Spacer().frame(std::nullopt, 90),
       Text("Exporting your video")
           .font(customFont("InstrumentSerif-Regular", 32))
           .foregroundColor(textColor()),
       Spacer().frame(std::nullopt, 16),
       Text(exportStatusText(state))
           .font(customFont("Geist-Medium", 12))
           .tracking(0.5)
           .foregroundColor(failed ? warningColor() : textColor())
           .multilineTextAlignment(ui::TextAlignment::center)
           .accessibilityIdentifier("videoExport.status"),
       middle, Spacer(),
       Text(note)
           .font(customFont("Geist-Regular", 12))
           .foregroundColor(mutedColor())
           .multilineTextAlignment(ui::TextAlignment::center)
           .padding(edges::horizontal, 20)
           .padding(edges::bottom, 24)
           .accessibilityIdentifier("videoExport.note")});

  // Template rendering drops the icon's own colours so that it takes the text colour, in light and
  // in dark. The button calls cancelExport after a failure as well, where it serves as the way
  // out.
  AnyView close = Button(AnyView(Image::named("icon-cross").renderingModeTemplate().resizable())
                             .frame(34, 34)
                             .foregroundColor(textColor()),
                         [c] { c->cancelExport(); })
                      .padding(edges::leading | edges::top, 20)
                      .accessibilityIdentifier("videoExport.close");

  // The column fills the whole stack while top-leading alignment puts the close button in the
  // corner. The button is the last layer, so the column does not lie over it.
  return ZStack(Alignment::topLeading(),
                {ignoresSafeArea(sui::Color(backgroundColor())),
                 column.frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity}),
                 close})
      .transition(Transition::opacity())
      .accessibilityIdentifier("videoExport.overlay");
}

}  // namespace mirvok
