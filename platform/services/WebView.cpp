/*
 * Hands each allowed navigation that has a URL to Application::open() and shows a status message,
 * the address and a retry button where the page would be. load() and activateLink() meet in
 * navigate(), which asks the delegate, appends to history_, calls openInBrowser() and queues
 * didFinishNavigation(). The button bypasses navigate(): it reopens the last history_ entry
 * without a policy check or a new entry. Deferred callbacks hold the view weakly and do nothing
 * once it is gone.
 */
#include "platform/services/WebView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/Application.h"

namespace svc {

namespace {

constexpr double kInset = 20;
constexpr double kGap = 12;
constexpr double kButtonHeight = 44;

}  // namespace

// Two steps, because buildStandIn() calls shared_from_this(), which throws std::bad_weak_ptr until
// a shared_ptr owns the view; the constructor is too early for it.
std::shared_ptr<WebView> WebView::make(const cg::Rect& frame) {
  auto view = std::shared_ptr<WebView>(new WebView(frame));
  view->buildStandIn();
  return view;
}

void WebView::buildStandIn() {
  opened_ = ui::Label::make();
  opened_->setText(kOpenedMessage);
  opened_->setFont(ui::Font::systemFont(17, ui::Font::Weight::semibold));
  opened_->setNumberOfLines(0);
  opened_->setTextAlignment(ui::TextAlignment::center);
  opened_->setAccessibilityIdentifier("web.opened");
  address_ = ui::Label::make();
  address_->setFont(ui::Font::systemFont(13));
  // The address reads like the rest of the page: a person may want to copy it.
  address_->setTextColor(*ui::Color::named("label"));
  address_->setNumberOfLines(0);
  address_->setLineBreakMode(ui::LineBreakMode::byCharWrapping);
  address_->setTextAlignment(ui::TextAlignment::center);
  address_->setAccessibilityIdentifier("web.address");
  openAgain_ = ui::Button::make();
  openAgain_->setTitle(std::string(kOpenAgainTitle));
  // The system blue is too pale on a light page for a title this small; dark keeps it.
  const ui::RGBA darkBlue =
      ui::Color::named("systemBlue")->resolved({ui::UserInterfaceStyle::dark});
  openAgain_->setTitleColor(ui::Color({0, 0.4, 0.85, 1}, darkBlue));
  openAgain_->setAccessibilityIdentifier("web.openAgain");
  // The view owns the button and the button its action, so a strong capture would form a cycle
  // that keeps the view alive.
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  openAgain_->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (const auto self = weak.lock()) self->openAgain();
  });
  for (const auto& v : standIn()) {
    v->setHidden(true);
    addSubview(v);
  }
}

std::array<std::shared_ptr<ui::View>, 3> WebView::standIn() const {
  return {opened_, address_, openAgain_};
}

// Stacks message, address and button. In bounds 320 wide each gets 280; with labels 21 and 16 high
// they start at y 20 and 53, and the button at 81. Bounds narrower than 40 give width 0, not a
// negative one.
void WebView::layoutSubviews() {
  const double width = std::max(0.0, bounds().width() - 2 * kInset);
  double y = kInset;
  for (const auto& label : {opened_, address_}) {
    const double height = std::ceil(label->sizeThatFits({width, 0}).height);
    label->setFrame(cg::Rect(kInset, y, width, height));
    y += height + kGap;
  }
  openAgain_->setFrame(cg::Rect(kInset, y, width, kButtonHeight));
}

void WebView::openAgain() {
  if (const auto page = url()) openInBrowser(*page);
}

void WebView::openInBrowser(const fnd::URL& page) {
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
  // Set before open(), so that a result arriving during that call is not overwritten.
  opened_->setText(kOpeningMessage);
  ui::Application::shared().open(page.absoluteString(), [weak](bool opened) {
    if (const auto self = weak.lock()) {
      self->opened_->setText(opened ? kOpenedMessage : kNotOpenedMessage);
      // The new message may wrap to another height, which moves the address and the button.
      self->setNeedsLayout();
    }
  });
  address_->setText(page.absoluteString());
  for (const auto& v : standIn()) v->setHidden(false);
  setNeedsLayout();
}

void WebView::load(const fnd::URL& url) { navigate({url, NavigationAction::Type::other}); }

void WebView::activateLink(const fnd::URL& url) {
  navigate({url, NavigationAction::Type::linkActivated});
}

void WebView::requestNewWindow(const fnd::URL& url) {
  if (auto delegate = uiDelegate.lock())
    delegate->createWebView(*this, {url, NavigationAction::Type::linkActivated});
}

std::optional<fnd::URL> WebView::url() const {
  if (history_.empty()) return std::nullopt;
  return history_.back();
}

void WebView::navigate(NavigationAction action) {
  // Asked even when the action has no URL; without a delegate the navigation goes ahead.
  if (auto delegate = navigationDelegate.lock())
    if (delegate->decidePolicy(*this, action) == NavigationActionPolicy::cancel) return;
  if (!action.url) return;
  history_.push_back(*action.url);
  openInBrowser(*action.url);
  // Queued, so a caller on the main thread gets control back before the delegate hears of the
  // finish. It does not wait for the browser's answer, and the delegate is looked up when the
  // block runs.
  fnd::DispatchQueue::main()->async(
      [weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()))] {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->navigationDelegate.lock()) delegate->didFinishNavigation(*self);
      });
}

}  // namespace svc
