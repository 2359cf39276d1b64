/*
 * Connects the back-office screens to the app: it registers their scenes, gives a home screen a
 * way in, and supplies the look and close button they share. On a tap, the entry from
 * addDashboardEntry reads admins/<uid> and, if that document exists, hands the id to
 * openDashboardIfAdmin, which compares it with the stored id and performs the "dashboard" segue.
 * The segue's closure finds the dashboard by scene name, so registerBackOfficeScreens has to run
 * before the segue is performed. The button actions hold their screen weakly and do nothing once
 * it is gone.
 */
#include "backoffice/BackOfficeScreens.h"

#include <algorithm>

#include "backoffice/DashExportsDetailVC.h"
#include "backoffice/DashNpsDetailVC.h"
#include "backoffice/DashboardVC.h"
#include "backoffice/FunnelVC.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ViewController.h"
#include "ui/MirvokButton.h"

namespace mirvok {
namespace {

constexpr double kCloseSize = 44;
constexpr double kCloseMargin = 12;

}  // namespace

void registerBackOfficeScreens() {
  ui::Storyboard::registerScene("Main", DashboardVC::kIdentifier, [] { return DashboardVC::make(); });
  ui::Storyboard::registerScene("Main", DashExportsDetailVC::kIdentifier,
                                [] { return DashExportsDetailVC::make(); });
  ui::Storyboard::registerScene("Main", FunnelVC::kIdentifier, [] { return FunnelVC::make(); });
  ui::Storyboard::registerScene("Main", DashNpsDetailVC::kIdentifier,
                                [] { return DashNpsDetailVC::make(); });
}

void registerDashboardSegue(ui::ViewController& home) {
  home.registerSegue("dashboard", ui::ViewController::SegueKind::present, [] {
    auto dashboard = ui::Storyboard::instantiate("Main", DashboardVC::kIdentifier);
    dashboard->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    return dashboard;
  });
}

// The match is by case and full length: a stored "aB1" is not found in {"ab1", "aB1x"}.
void openDashboardIfAdmin(ui::ViewController& home, const std::vector<std::string>& admins) {
  const std::string id = fnd::UserDefaults::standard()->string("uuidFirebase").value_or("None");
  if (std::find(admins.begin(), admins.end(), id) != admins.end()) home.performSegue("dashboard");
}

void addDashboardEntry(ui::ViewController& home) {
  // Registered before the button exists, since a tap ends in performing this segue.
  registerDashboardSegue(home);
  auto entry = ui::Button::make(ui::Button::Type::custom,
                                cg::Rect(0, kCloseMargin, kCloseSize, kCloseSize));
  entry->setAccessibilityIdentifier("home.dashboard");
  // The button lives in this screen's view, so a strong capture would keep the screen alive
  // through its own button. shared_from_this also requires that a shared_ptr already owns `home`.
  std::weak_ptr<ui::ViewController> weak = home.shared_from_this();
  entry->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    const auto db = svc::DocumentDatabase::shared();
    // Read at each tap, not when the button is made, so a later sign-in counts.
    const auto uid = fnd::UserDefaults::standard()->string("uuidFirebase");
    if (!db || !uid || uid->empty()) return;
    // Only an administrator's own entry can be read; anyone else gets nothing.
    db->collection("admins").document(*uid).getDocument(
        [weak, uid = *uid](const std::optional<svc::DocumentSnapshot>& snapshot,
                           const svc::ErrorOrNone&) {
          // The answer arrives later, when the screen may be gone. A failed read and a missing
          // entry end alike: nothing opens.
          const auto screen = weak.lock();
          if (!screen || !snapshot || !snapshot->exists()) return;
          // `uid` is the id as it was at the tap. The stored id is read again inside, so if the
          // user changed while the read was under way, the two differ and nothing opens.
          openDashboardIfAdmin(*screen, {uid});
        });
  });
  home.view()->addSubview(entry);
}

void keepBackOfficeScreenLight(ui::ViewController& screen) {
  screen.view()->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::light);
}

std::shared_ptr<ui::Button> addBackOfficeCloseButton(ui::ViewController& screen,
                                                     const std::string& identifier) {
  auto close = MirvokButton::make<ZButtonLink>();
  close->setTitle(std::string("Close"));
  // The back-office screens keep a light ground in both appearances; a dark one sets its own.
  close->setTitleColor(ui::Color::black());
  close->setAccessibilityIdentifier(identifier);
  const auto& view = screen.view();
  // In a view 390 wide, x is 390 - 88 - 12 = 290, so the 88 wide button ends 12 short of the right
  // edge.
  close->setFrame(cg::Rect(view->bounds().width() - kCloseSize * 2 - kCloseMargin, kCloseMargin,
                           kCloseSize * 2, kCloseSize));
  // The frame is worked out once, from the present width; the flexible left margin keeps the gap
  // on the right when the width changes.
  close->setAutoresizingMask(ui::autoresizing::flexibleLeftMargin);
  std::weak_ptr<ui::ViewController> weak = screen.shared_from_this();
  close->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (const auto s = weak.lock()) s->dismiss(true);
  });
  view->addSubview(close);
  return close;
}

}  // namespace mirvok
