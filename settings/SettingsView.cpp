/*
 * Builds the settings sheet from stored defaults and two models, and keeps the mappings behind it
 * as free functions that need no view. Small builders give the rows one look; body() binds each
 * control to its defaults key or model, stacks the rows and wraps them in a scroll view, title,
 * alert and storage sheet. A change goes through a binding into the defaults or a model, while the
 * measured content height travels out through a preference to onContentHeightChange.
 */
#include "settings/SettingsView.h"

#include <array>
#include <vector>

#include "Model/UserDefaultsFlags.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Application.h"
#include "settings/ManageStorageView.h"
#include "settings/NotificationsModel.h"
#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

using namespace sui;

// An index in this array is a segment number: the titles, appearanceSegment and appearanceModeAt
// all go through it, so a reordering moves them together. The defaults hold the mode's own raw
// value, not the index.
constexpr std::array<AppearanceMode, 3> kModes{AppearanceMode::automatic, AppearanceMode::light,
                                               AppearanceMode::dark};
constexpr double kRowInset = 20;
constexpr double kRowVertical = 16;
constexpr double kSegmentWidth = 170;
constexpr double kBoxHeight = 28;

ui::Color asset(const char* name, ui::Color fallback = ui::Color::black()) {
  return ui::Color::named(name).value_or(fallback);
}

AnyView title(const std::string& text) {
  return Text(text).font(customFont("InstrumentSerif-Regular", 22)).foregroundColor(asset("ColorText"));
}

AnyView subtitle(const std::string& text, const char* color = "ColorMuted") {
  return Text(text).font(customFont("Geist-Regular", 12)).foregroundColor(asset(color));
}

AnyView titled(const std::string& heading, AnyView sub) {
  return VStack(HorizontalAlignment::leading, 2, {title(heading), std::move(sub)});
}

AnyView row(const std::string& identifier, std::vector<AnyView> parts) {
  return HStack(VerticalAlignment::center, 12, std::move(parts))
      .padding(edges::horizontal, kRowInset)
      .padding(edges::vertical, kRowVertical)
      .accessibilityIdentifier(identifier);
}

AnyView divider() {
  return Rectangle()
      .fill(asset("ColorMuted"))
      .frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity()})
      .frame(std::nullopt, 1)
      .padding(edges::horizontal, kRowInset);
}

// The label is empty because the row draws its own heading, and fixedSize keeps the toggle at its
// natural width so that the Spacer before it takes the rest.
AnyView switchControl(const std::string& identifier, Binding<bool> isOn) {
  return Toggle(EmptyView(), std::move(isOn)).fixedSize().accessibilityIdentifier(identifier);
}

AnyView boxButton(const std::string& identifier, const std::string& text,
                  std::function<void()> action) {
  // The fixed horizontal size keeps the button as wide as its text needs, while its height comes
  // from the frame. The border lies on top of the button, so it has to let touches through or it
  // would take the taps.
  return AnyView(ZButtonMenuBoxView{text, false, std::move(action)})
      .fixedSize(true, false)
      .frame(std::nullopt, kBoxHeight)
      .overlay(Rectangle().strokeBorder(asset("ColorText"), 1).allowsHitTesting(false))
      .accessibilityIdentifier(identifier);
}

}  // namespace

std::string appearanceTitle(AppearanceMode mode) {
  switch (mode) {
    case AppearanceMode::light:
      return "LIGHT";
    case AppearanceMode::dark:
      return "DARK";
    default:
      return "AUTO";
  }
}

// Goes through the mode instead of using the stored number as an index, so an unknown value can't
// select a missing segment: 2 finds dark at index 2, while 7 or -1 becomes automatic and gives 0.
int64_t appearanceSegment(int64_t storedMode) {
  const AppearanceMode mode = storedMode == 2   ? AppearanceMode::dark
                              : storedMode == 1 ? AppearanceMode::light
                                                : AppearanceMode::automatic;
  for (size_t i = 0; i < kModes.size(); ++i)
    if (kModes[i] == mode) return static_cast<int64_t>(i);
  return 0;
}

AppearanceMode appearanceModeAt(int64_t segment) {
  // The sign is tested before the cast to size_t, where -1 would turn into a huge index. With
  // three modes, segment 3 is the first one too many.
  if (segment < 0 || segment >= static_cast<int64_t>(kModes.size())) return AppearanceMode::automatic;
  return kModes[static_cast<size_t>(segment)];
}

PhotosAccessSubtitle photosAccessSubtitle(PhotosAccessModel::Access access) {
  switch (access) {
    case PhotosAccessModel::Access::notDetermined:
      return {"You haven't given access to your photos yet", "ColorMuted"};
    case PhotosAccessModel::Access::full:
      return {"Full access granted", "ColorMuted"};
    case PhotosAccessModel::Access::limited:
      return {"Limited access can make the app heavy — we recommend switching to Full Access",
              "ColorWarning"};
    case PhotosAccessModel::Access::denied:
      break;
  }
  // Denied leaves the switch and ends here, so a value outside the enumerators gets a text too.
  return {"No access — Mirvok can't reach your photo library", "ColorMuted"};
}

AnyView SettingsView::body(Context& ctx) const {
  auto appearanceModeRaw = ctx.appStorage<int64_t>("appearanceMode", 0);
  auto hdrExportEnabled = ctx.appStorage<bool>("hdrExportEnabled", false);
  auto preserveDateCaptured = ctx.appStorage<bool>("preserveDateCaptured", false);
  auto allowImportFromFiles = ctx.appStorage<bool>("allowImportFromFiles", false);
  const auto notifications = ctx.stateObject<NotificationsModel>([] {
    return std::make_shared<NotificationsModel>();
  });
  const auto photosAccess = ctx.stateObject<PhotosAccessModel>([] {
    return std::make_shared<PhotosAccessModel>();
  });
  auto showManageStorage = ctx.state(false);
  auto path = ctx.state(std::vector<std::string>{});

  std::vector<std::string> titles;
  for (const AppearanceMode mode : kModes) titles.push_back(appearanceTitle(mode));
  // Reading only translates the stored number, so an unknown one stays in the defaults until a
  // segment is chosen. Choosing one stores the mode's raw value and then applies the mode.
  Binding<int64_t> segment(
      [appearanceModeRaw] { return appearanceSegment(appearanceModeRaw.get()); },
      [appearanceModeRaw](int64_t index) {
        const AppearanceMode mode = appearanceModeAt(index);
        appearanceModeRaw.set(static_cast<int64_t>(mode));
        applyAppearanceMode(mode);
      });
  // The switch shows the model's isOn and a tap only asks for a change, so it may stay where it
  // was, for instance while the system refuses permission.
  Binding<bool> notificationsOn([notifications] { return notifications->isOn.get(); },
                                [notifications](bool value) { notifications->requestChange(value); });

  const PhotosAccessModel::Access access = photosAccess->access.get();
  const PhotosAccessSubtitle photosSub = photosAccessSubtitle(access);
  const bool undecided = access == PhotosAccessModel::Access::notDetermined;

  std::vector<AnyView> rows = {
      row("settings.appearance",
          {title("Appearance"), Spacer(8),
           AnyView(LSegmentedControlView{titles, segment}).frame(kSegmentWidth, std::nullopt)}),
      divider(),
      row("settings.notificationsRow",
          {titled("Notifications", subtitle("New effects & tips, a few times a month")), Spacer(),
           switchControl("settings.notifications", notificationsOn)}),
      divider(),
      row("settings.hdrRow",
          {titled("Keep HDR look", subtitle("Preserve the original HDR look of your photos")),
           Spacer(), switchControl("settings.hdr", hdrExportEnabled)}),
      divider(),
      row("settings.captureDateRow",
          {titled("Keep capture date", subtitle("Preserve the original capture date when exporting")),
           Spacer(), switchControl("settings.captureDate", preserveDateCaptured)}),
      divider(),
      row("settings.importFilesRow",
          {titled("Import from Files",
                  subtitle("Be able to also import photos & videos from Files")),
           Spacer(), switchControl("settings.importFiles", allowImportFromFiles)}),
      divider(),
      row("settings.photosRow",
          {titled("Photos access", subtitle(photosSub.text, photosSub.color)
                                       .fixedSize(false, true)
                                       .accessibilityIdentifier("settings.photosSubtitle")),
           Spacer(8),
           boxButton("settings.photos", undecided ? "ALLOW" : "MANAGE", [photosAccess, undecided] {
             // The captured value is the one the title was chosen by, so ALLOW asks for access and
             // MANAGE opens the system settings, where a decision already made can be changed.
             if (undecided) photosAccess->requestAccess();
             else ui::Application::shared().open(kAppSettingsURL);
           })}),
      divider(),
  };
  // The flag is read while body runs, and the row brings its own divider, so the list ends in a
  // line with or without it.
  if (userDefaultsBool("manageStorage", false)) {
    rows.push_back(row("settings.storageRow",
                       {titled("Manage storage", subtitle("See what takes up space and free some up")),
                        Spacer(8),
                        boxButton("settings.storage", "MANAGE",
                                  [showManageStorage] { showManageStorage.set(true); })}));
    rows.push_back(divider());
  }

  // The clear colour in the background takes the size of the stack, top padding included, and
  // paints nothing. Measuring inside the scroll view yields the full content height rather than
  // the visible part.
  AnyView content =
      VStack(HorizontalAlignment::center, 0, std::move(rows))
          .padding(edges::top, 8)
          .background(GeometryReader([](const GeometryProxy& proxy) {
            return AnyView(sui::Color(ui::Color::clear()))
                .preference<SettingsContentHeightKey>(proxy.size().height);
          }))
          .onPreferenceChange<SettingsContentHeightKey>(
              [onChange = onContentHeightChange](const double& height) {
                if (onChange) onChange(height);
              });
  AnyView scroll = ignoresSafeArea(
      ScrollView(content).background(sui::Color(asset("ColorBackground", ui::Color::whiteColor()))));
  scroll = toolbarPrincipal(scroll, Text("Settings")
                                        .font(customFont("Geist-Light", 24))
                                        .foregroundColor(asset("ColorText")));
  // Title and message are empty strings while the model has none. The binding lets the closing
  // alert write false back to showAlert.
  scroll = alert(
      scroll, notifications->alertTitle.get().value_or(""),
      Binding<bool>([notifications] { return notifications->showAlert.get(); },
                    [notifications](bool shown) { notifications->showAlert = shown; }),
      {{"Open Settings", ButtonRole::none, [notifications] { notifications->openNotificationSettings(); }},
       {"Cancel", ButtonRole::cancel, [notifications] { notifications->cancelAlert(); }}},
      notifications->alertMessage.get().value_or(""));
  scroll = sheet(scroll, showManageStorage.binding(), [] { return AnyView(ManageStorageView{}); },
                 SheetOptions{{ui::Detent::large()}});

  return NavigationStack(path.binding(), scroll, [](const std::string&) { return EmptyView(); })
      .onAppear([notifications, photosAccess] {
        // Both permissions can change outside the app, so they are refreshed whenever the sheet
        // appears.
        notifications->refresh();
        photosAccess->refresh();
      });
}

}  // namespace mirvok
