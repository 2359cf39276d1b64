/*
 * Builds the dashboard's bordered box with a title, a revenue figure and a column of link buttons,
 * and keeps the figure live while the screen shows. viewDidLoad creates the views, registers the
 * segues and fixes dayKey_, which observeTodayRevenue needs for its database path. Appearing
 * starts the observation and disappearing ends it, with observer_ telling whether one is running.
 * Button taps go through perform, which logs a segue that throws fnd::Error instead of letting the
 * error out.
 */
#include "backoffice/DashboardVC.h"

#include "analytics/AnalyticsConsole.h"
#include "backoffice/BackOfficeFigures.h"
#include "backoffice/BackOfficeScreens.h"
#include "platform/docdb/RealtimeDatabase.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Color.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr double kMargin = 20;
constexpr double kTitleHeight = 44;
constexpr double kFigureHeight = 90;
constexpr double kButtonHeight = 48;

// One link button of the dashboard. A null action stands for the exports segue, which has no btn
// method of its own.
struct Entry {
  const char* identifier;
  const char* title;
  void (DashboardVC::*action)();
};

}  // namespace

std::shared_ptr<DashboardVC> DashboardVC::make() {
  return std::shared_ptr<DashboardVC>(new DashboardVC());
}

void DashboardVC::viewDidLoad() {
  keepBackOfficeScreenLight(*this);
  view()->setBackgroundColor(ui::Color::whiteColor());
  mainView = ui::View::make();
  mainView->layer().setBorderColor(ui::Color::black());
  mainView->layer().setBorderWidth(1);
  mainView->layer().setCornerRadius(16);
  mainView->setClipsToBounds(true);
  mainView->setAccessibilityIdentifier("dashboard.main");
  view()->addSubview(mainView);

  auto title = ZLLabel::make<ZLabelLogo>();
  title->setText("Dashboard");
  mainView->addSubview(title);
  titleLabel = title;
  auto figure = ZLLabel::make<ZLabelBigData>();
  // Stays until showRevenue puts in the first amount, so it also remains when there is no database
  // or no total for the day.
  figure->setText("$–");
  figure->setTextColor(ui::Color::named("ColorText").value_or(ui::Color::black()));
  figure->setAccessibilityIdentifier("dashboard.revenue");
  mainView->addSubview(figure);
  exportLabel = figure;

  // The identifiers must match the strings passed to perform by the buttons and btn1 to btn3. Each
  // closure builds its destination, so no detail screen is created here.
  registerSegue("exportsDetail", SegueKind::present,
                [] { return ui::Storyboard::instantiate("Main", "DashExportsDetailVC"); });
  registerSegue("funnelSegue", SegueKind::present,
                [] { return ui::Storyboard::instantiate("Main", "FunnelVC"); });
  registerSegue("featureRequests", SegueKind::present,
                [] { return ui::Storyboard::instantiate("Main", "FeatureRequestsVC"); });
  registerSegue("npsDetail", SegueKind::present,
                [] { return ui::Storyboard::instantiate("Main", "DashNpsDetailVC"); });

  // The order here is the order on screen, since viewDidLayoutSubviews stacks the subviews as they
  // were added.
  const Entry entries[] = {{"dashboard.exports", "Exports", nullptr},
                           {"dashboard.funnel", "Funnel", &DashboardVC::btn1},
                           {"dashboard.featureRequests", "Feature requests", &DashboardVC::btn2},
                           {"dashboard.nps", "NPS answers", &DashboardVC::btn3}};
  for (const auto& entry : entries) {
    auto button = MirvokButton::make<ZButtonLink>();
    button->setTitle(std::string(entry.title));
    button->setAccessibilityIdentifier(entry.identifier);
    // The button sits in a view this controller owns, so a strong capture would form a cycle and
    // keep both alive. The action is copied because entries is a local array that is gone by the
    // time of a tap.
    button->addAction(ui::controlEvent::touchUpInside,
                      [weak = std::weak_ptr<DashboardVC>(std::static_pointer_cast<DashboardVC>(
                           shared_from_this())),
                       action = entry.action](ui::Control&) {
                        const auto self = weak.lock();
                        if (!self) return;
                        // shared_ptr has no ->* operator, hence the raw pointer from get().
                        if (action) (self.get()->*action)();
                        else self->perform("exportsDetail");  // the storyboard's own segue
                      });
    mainView->addSubview(button);
  }
  addBackOfficeCloseButton(*this, "dashboard.close");

  // The day is the one the screen opened on.
  dayKey_ = revenueDayKey(fnd::Date::now());
  fnd::print(console::kTodayString + dayKey_);
}

void DashboardVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  // The inset is 20 at the sides and 60 at top and bottom: bounds of 390 by 800 give a box of 350
  // by 680, and w becomes 310.
  const cg::Rect box = b.insetBy(kMargin, kMargin * 3);
  mainView->setFrame(box);
  const double w = box.width() - 2 * kMargin;
  double y = kMargin;
  // Anything that is neither the figure nor the title gets the button height. With gaps of 10, the
  // title starts at 20, the figure at 74 and the buttons at 174, 232, 290 and 348.
  for (const auto& child : mainView->subviews()) {
    const double h = child == exportLabel.lock() ? kFigureHeight
                     : child == titleLabel.lock() ? kTitleHeight
                                                  : kButtonHeight;
    child->setFrame(cg::Rect(kMargin, y, w, h));
    y += h + kMargin / 2;
  }
}

void DashboardVC::viewWillAppear(bool) { observeTodayRevenue(); }

void DashboardVC::viewDidDisappear(bool) {
  if (observer_) observer_->remove();
  // The reset matters as much as the removal: observeTodayRevenue returns early while observer_ is
  // set, so the next appearance would otherwise observe nothing.
  observer_.reset();
}

void DashboardVC::observeTodayRevenue() {
  if (observer_) return;  // one observation while the screen shows
  const auto db = svc::RealtimeDatabase::shared();
  // observer_ stays null here, so the next appearance tries again.
  if (!db) return;
  const auto node = db->reference().child("revenue_by_day").child(dayKey_).child("total");
  std::weak_ptr<DashboardVC> weak = std::static_pointer_cast<DashboardVC>(shared_from_this());
  observer_ = node.observeValue([weak](const fnd::Json* value,
                                       const svc::DocumentDatabaseError* error) {
    if (error) {
      fnd::print(console::kErrorFetchingDocument + error->localizedDescription());
      return;
    }
    // A missing value and one that revenueText cannot turn into text end the same way: a log line,
    // with the label left as it was.
    const auto text = value ? revenueText(*value) : std::nullopt;
    if (!text) {
      fnd::print(console::kNoRevenueToday);
      return;
    }
    // value cannot be null here, because text is only set when there was a value.
    fnd::print(console::kTodayRevenue + value->dump());
    if (const auto self = weak.lock()) self->showRevenue(*text);
  });
}

void DashboardVC::showRevenue(const std::string& text) {
  if (const auto label = exportLabel.lock()) label->setText(text);
}

void DashboardVC::btn1() { perform("funnelSegue"); }
void DashboardVC::btn2() { perform("featureRequests"); }
void DashboardVC::btn3() { perform("npsDetail"); }

void DashboardVC::perform(const std::string& segue) {
  try {
    // Only fnd::Error is caught; an exception of another type still reaches the caller.
    performSegue(segue);
  } catch (const fnd::Error& error) {
    // A detail screen that is not part of the app yet.
    fnd::print(error.localizedDescription());
  }
}

void DashboardVC::prepareForSegue(const Segue& segue) {
  // No data is handed to any destination. The two lists named here pass silently, while the other
  // segues leave a log line.
  if (segue.identifier == "exportsDetail" || segue.identifier == "npsDetail") return;
  fnd::print(console::kNothingToPrepare);
}

}  // namespace mirvok
