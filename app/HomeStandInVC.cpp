/*
 * Provides plain home and news screens and registers them in the "Main" storyboard, so that links
 * and segues have somewhere to go. A shared edit reaches the home screen directly through
 * presentSharedEdit(), or waits in the application delegate until viewDidAppear() collects it.
 */
#include "app/HomeStandInVC.h"

#include "app/AppDelegate.h"
#include "app/SceneDelegate.h"
#include "app/StoreUnavailableVC.h"
#include "backoffice/BackOfficeScreens.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Label.h"

namespace mirvok {
namespace {

void addTitle(ui::ViewController& vc, const std::string& text, const std::string& identifier) {
  const auto& view = vc.view();
  view->setBackgroundColor(ui::Color::black());
  auto label = ui::Label::make();
  label->setText(text);
  label->setAccessibilityIdentifier(identifier);
  // The view has no size yet when it loads: the label fills it and follows its size, and
  // draws its line centred.
  label->setFrame(view->bounds());
  label->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  label->setTextAlignment(ui::TextAlignment::center);
  label->setTextColor(ui::Color::whiteColor());
  view->addSubview(label);
}

}  // namespace

std::shared_ptr<HomeStandInVC> HomeStandInVC::make() {
  // make_shared cannot reach the protected constructor, hence the plain new.
  return std::shared_ptr<HomeStandInVC>(new HomeStandInVC());
}

void HomeStandInVC::viewDidLoad() {
  addTitle(*this, "mirvok", "home.standIn");
  // The page is looked up by name when the segue's factory runs, so "NewsVC" must be registered by
  // then.
  registerSegue("news", SegueKind::present,
                [] { return ui::Storyboard::instantiate("Main", "NewsVC"); });
  addDashboardEntry(*this);
}

void HomeStandInVC::viewDidAppear(bool) {
  const auto app = AppDelegate::current();
  // Without an AppDelegate there is nothing to collect. Taking the edit empties the slot, so
  // appearing again does not show it twice.
  if (const auto parameters = app ? app->takePendingSharedEdit() : std::nullopt)
    presentSharedEdit(*parameters);
}

void HomeStandInVC::presentSharedEdit(const SharedEditParameters& parameters) {
  shown_ = parameters;
}

std::shared_ptr<NewsStandInVC> NewsStandInVC::make() {
  return std::shared_ptr<NewsStandInVC>(new NewsStandInVC());
}

void NewsStandInVC::viewDidLoad() { addTitle(*this, "News", "news.standIn"); }

void registerShellScreens() {
  ui::Storyboard::registerScene("Main", "HomeVC", [] { return HomeStandInVC::make(); });
  ui::Storyboard::registerScene("Main", "NewsVC", [] { return NewsStandInVC::make(); });
}

}  // namespace mirvok
