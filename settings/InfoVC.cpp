/*
 * Builds the info screen: a promo picture with title, description and version, then a column of
 * tappable rows, all in one scroll view with a fixed close button above it. viewDidLoad creates
 * the views first and styles them afterwards, and viewDidLayoutSubviews places them by hand. Each
 * row calls a member function that presents a sheet, opens a link or starts a segue. The settings
 * row also carries a dot that is shown while photo access is limited; its state is refreshed when
 * the screen appears and when the app becomes active.
 */
#include "settings/InfoVC.h"

#include <algorithm>

#include "Model/AppConfiguration.h"
#include "analytics/LAnalytics.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Window.h"
#include "settings/HelpCenterVC.h"
#include "settings/SettingsView.h"
#include "settings/SuggestionAlert.h"
#include "settings/WebPages.h"
#include "ui/MirvokButton.h"
#include "ui/UIKitHelpers.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr double kMargin = 24;
constexpr double kCloseTop = 16;
constexpr double kCloseHeight = 30;
constexpr double kRowHeight = 40;
constexpr double kVersionHeight = 20;
constexpr double kSheetBottomAllowance = 44;
constexpr double kDotGap = 6;

const char* const kDescription =
    "This is where your images get their feel. Grain, warmth, light that lingers. Every choice "
    "is yours, and nothing is generated.";

ui::Color white() { return ui::Color::whiteColor(); }

// Turns the label's current font and colour into text attributes, so attributed text set later
// looks like the label's plain text. Call it after the label has been styled.
cg::TextAttributes attributesOf(const ui::Label& label) {
  cg::TextAttributes attributes(cg::Font::namedOrSystem(label.font().name, label.font().pointSize));
  const ui::RGBA c = label.textColor().rgba();
  attributes.foregroundColor = cg::Color{c.r, c.g, c.b, c.a, nullptr};
  return attributes;
}

// Without a URL the tap does nothing.
void openURL(const std::optional<fnd::URL>& url, ui::ViewController& from) {
  if (url) openInBrowser(url->absoluteString(), from.weak_from_this());
}

}  // namespace

// Adds the round warning dot, either inside the control's top-right corner (10 points wide) or
// beside it in its superview (8 points). The corner radius of 5 or 4 is half that size, which
// makes the square a circle. The tag is how later code finds the dot again, and touches pass
// through it to the control. Each call adds a new dot, so look for the tag first.
std::shared_ptr<ui::View> addLimitedAccessDot(const std::shared_ptr<ui::View>& control,
                                              bool onSuperview) {
  auto dot = ui::View::make();
  dot->setTag(kLimitedAccessDotTag);
  dot->setBackgroundColor(ui::Color::named("ColorWarning"));
  dot->layer().setCornerRadius(onSuperview ? 4 : 5);
  dot->setClipsToBounds(true);
  dot->setUserInteractionEnabled(false);
  if (onSuperview) {
    // A control that has no superview yet takes the dot as its own subview.
    const auto parent = control->superview();
    (parent ? parent : control)->addSubview(dot);
  } else {
    // The dot lies in the corner, where a clipping control with rounded corners would cut it.
    control->setClipsToBounds(false);
    control->addSubview(dot);
  }
  placeLimitedAccessDot(*dot, *control, onSuperview);
  return dot;
}

// Only sets the frame, so it can be repeated after each layout. Inside a control 44 wide the dot
// goes to x 34, y 0. Beside a control with frame (0, 0, 90, 40) it goes to x 96, y 16, which
// centres it vertically.
void placeLimitedAccessDot(ui::View& dot, const ui::View& control, bool onSuperview) {
  if (!onSuperview) {
    dot.setFrame(cg::Rect(control.bounds().width() - 10, 0, 10, 10));
    return;
  }
  // In the superview's space (the control's own when the dot sits inside it).
  const cg::Rect f = dot.superview().get() == &control ? control.bounds() : control.frame();
  dot.setFrame(cg::Rect(f.maxX() + kDotGap, f.midY() - 4, 8, 8));
}

// "2.3" gives "MIRVOK VERSION 2.3"; a bundle without a version gives "MIRVOK VERSION 1.0".
std::string infoVersionLine(const std::optional<std::string>& shortVersion) {
  return "MIRVOK VERSION " + shortVersion.value_or("1.0");
}

// Content of 500 with a bottom inset of 34 gives a sheet height of 500 + 44 + 34 = 578.
double settingsSheetHeight(double contentHeight, double bottomInset) {
  return contentHeight + kSheetBottomAllowance + bottomInset;
}

std::shared_ptr<InfoVC> InfoVC::make() { return std::shared_ptr<InfoVC>(new InfoVC()); }

InfoVC::~InfoVC() = default;

void InfoVC::viewDidLoad() {
  // Must come first: the label and button references below are locked and used without a null
  // check, and buildViews is what fills them.
  buildViews();
  std::weak_ptr<InfoVC> weak = std::static_pointer_cast<InfoVC>(shared_from_this());
  // Photo access can be changed while the app is in the background, and coming back to the app
  // does not call viewWillAppear.
  activeObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidBecomeActiveNotification, nullptr, nullptr, [weak](const fnd::Notification&) {
        if (const auto self = weak.lock()) self->refreshPhotosLimitedDot();
      });

  const auto close = closeButton.lock();
  close->setTitleColor(white());
  close->underlineTitle();
  const auto desc = descLabel.lock();
  desc->setTextColor(white());
  const auto version = versionLabel.lock();
  version->setText(infoVersionLine(fnd::Bundle::main().shortVersion()));
  version->setTextColor(ui::Color::named("ColorMuted").value_or(ui::Color(0.56, 0.56, 0.58)));
  // It stands on the dark promo picture in either appearance: its colour is the dark one.
  version->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  const auto title = titleLabel.lock();
  title->setFont(ui::Font::named("InstrumentSerif-Regular", 42).value_or(ui::Font::systemFont(42)));
  title->setTextColor(white());
  // The picture's height is also the base for the version line and the first row in
  // viewDidLayoutSubviews.
  promoHeigh = 460;
  desc->setFont(ui::Font::named("InstrumentSerif-Regular", 26).value_or(ui::Font::systemFont(26)));
  desc->setTextColor(white());
  title->applyKernedTitle();
  title->setTextColor(white());
  title->setText("MADE BY YOU. NOT GENERATED.");
  infoBgImageView.lock()->setImage(ui::Image::named("INFO-BG2"));

  // Taken after the font and colour are set, since the attributed text carries its own copies of
  // both. The tighter line height can only be given through a paragraph style, which is why the
  // text is not set as a plain string.
  cg::TextAttributes attributes = attributesOf(*desc);
  cg::ParagraphStyle paragraph;
  paragraph.lineSpacing = 0;
  paragraph.lineHeightMultiple = 0.85;
  attributes.paragraphStyle = paragraph;
  desc->setAttributedText(cg::AttributedString(kDescription, attributes));

  registerSegue("whatsnew", SegueKind::present,
                [] { return ui::Storyboard::instantiate("Main", "WhatsnewVC"); });
}

// Creates the view tree without frames. Most members are weak references, so each view has to be
// added to its parent before its local pointer ends.
void InfoVC::buildViews() {
  const auto& root = view();
  root->setBackgroundColor(ui::Color::named("ColorBackground").value_or(ui::Color::black()));
  scroll_ = ui::ScrollView::make();
  scroll_->setAccessibilityIdentifier("info.scroll");
  root->addSubview(scroll_);

  auto background = ui::ImageView::make();
  background->setContentMode(ui::ContentMode::scaleAspectFill);
  background->setClipsToBounds(true);
  background->setAccessibilityIdentifier("info.background");
  scroll_->addSubview(background);
  infoBgImageView = background;

  auto title = ZLLabel::make<ZLabelHeader1>();
  title->setNumberOfLines(0);
  title->setAccessibilityIdentifier("info.title");
  scroll_->addSubview(title);
  titleLabel = title;
  auto desc = ZLLabel::make<ZLabelBody>();
  desc->setNumberOfLines(0);
  desc->setAccessibilityIdentifier("info.description");
  scroll_->addSubview(desc);
  descLabel = desc;
  auto version = ZLLabel::make<ZLabelSubHeader>();
  version->setAccessibilityIdentifier("info.version");
  scroll_->addSubview(version);
  versionLabel = version;

  // The order of these calls is the order on screen, as layout walks rows_ from first to last.
  // Only the rows whose label is needed later keep the returned pointer.
  settingsLabel = addRow("SETTINGS", "info.settings", &InfoVC::openSettings);
  menuLabel1 = addRow("HELP CENTER", "info.support", &InfoVC::support);
  menuLabel2 = addRow("WHAT'S NEW", "info.whatsNew", &InfoVC::whatsNew);
  addRow("SHARE WITH A FRIEND", "info.share", &InfoVC::shareToFriend);
  addRow("RATE US", "info.rateUs", &InfoVC::rateUs);
  addRow("FOLLOW US ON INSTAGRAM", "info.instagram", &InfoVC::instagram);
  menuLabel3 = addRow("SUGGEST A FEATURE", "info.feedback", &InfoVC::feedback);
  addRow("VISIT THE WEBSITE", "info.website", &InfoVC::website);

  auto close = MirvokButton::make<ZButtonLink>();
  close->setTitle(std::string("CLOSE"));
  close->setAccessibilityIdentifier("info.close");
  std::weak_ptr<InfoVC> weak = std::static_pointer_cast<InfoVC>(shared_from_this());
  close->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (const auto self = weak.lock()) self->closeButtonTap();
  });
  // Added to the root after the scroll view, so it stays in place and on top while the content
  // scrolls.
  root->addSubview(close);
  closeButton = close;
}

// Makes a button with a caption label inside, stores it in rows_ for layout and returns the label.
// The member function to run is passed as a pointer and called through a weak reference, because
// the screen owns its rows and a strong one would make a cycle.
std::shared_ptr<ZLabelHeader5> InfoVC::addRow(const std::string& caption,
                                              const std::string& identifier,
                                              void (InfoVC::*action)()) {
  auto row = ui::Button::make(ui::Button::Type::custom);
  row->setAccessibilityIdentifier(identifier);
  auto label = ZLLabel::make<ZLabelHeader5>();
  label->setText(caption);
  // Lets a tap on the caption reach the button under it.
  label->setUserInteractionEnabled(false);
  row->addSubview(label);
  std::weak_ptr<InfoVC> weak = std::static_pointer_cast<InfoVC>(shared_from_this());
  row->addAction(ui::controlEvent::touchUpInside, [weak, action](ui::Control&) {
    if (const auto self = weak.lock()) (self.get()->*action)();
  });
  scroll_->addSubview(row);
  rows_.push_back(row);
  return label;
}

// Places everything from the top down, with y as the running position. Frames depend on the view's
// size and safe area, so this has to run again whenever either changes.
void InfoVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const ui::EdgeInsets safe = view()->safeAreaInsets();
  scroll_->setFrame(b);
  const double width = b.width() - 2 * kMargin;
  if (const auto close = closeButton.lock())
    close->setFrame(cg::Rect(kMargin, safe.top + kCloseTop, 80, kCloseHeight));
  if (const auto image = infoBgImageView.lock()) image->setFrame(cg::Rect(0, 0, b.width(), promoHeigh));
  // With no top inset the title starts at 16 + 30 + 24 = 70, just below the close button.
  double y = safe.top + kCloseTop + kCloseHeight + kMargin;
  if (const auto title = titleLabel.lock()) {
    const double h = title->sizeThatFits({width, 1e6}).height;
    title->setFrame(cg::Rect(kMargin, y, width, h));
    y += h + kMargin / 2;
  }
  if (const auto desc = descLabel.lock()) {
    const double h = desc->sizeThatFits({width, 1e6}).height;
    desc->setFrame(cg::Rect(kMargin, y, width, h));
  }
  if (const auto version = versionLabel.lock())
    version->setFrame(cg::Rect(kMargin, promoHeigh - kVersionHeight - kMargin / 2, width,
                               kVersionHeight));
  // Rows never start above the picture's lower edge. When the text above ends higher than 460, the
  // first row is at 472, the next at 512, and the eight rows end at 792.
  y = std::max(y, promoHeigh) + kMargin / 2;
  for (const auto& row : rows_) {
    row->setFrame(cg::Rect(kMargin, y, width, kRowHeight));
    // Relies on addRow having put the label in first; the dot joins the same row later and so
    // comes after it.
    const auto& label = row->subviews().front();
    // The 20 points kept free at the right hold the 6-point gap and the 8-point dot even when the
    // caption fills the row.
    const double w = std::min(width - 20, label->sizeThatFits({width, kRowHeight}).width);
    label->setFrame(cg::Rect(0, 0, w, kRowHeight));
    y += kRowHeight;
  }
  scroll_->setContentSize({b.width(), y + safe.bottom + kMargin});
  // The dot's place follows from the label's width, so it is moved only after the labels have
  // their frames.
  if (const auto label = settingsLabel.lock())
    if (const auto parent = label->superview())
      if (const auto dot = parent->viewWithTag(kLimitedAccessDotTag))
        placeLimitedAccessDot(*dot, *label, true);
}

void InfoVC::viewWillAppear(bool) { refreshPhotosLimitedDot(); }

// Makes the dot on first use and afterwards finds it by its tag, so repeated calls never add a
// second one. It is then only hidden or shown: visible for limited access, hidden for every other
// status. If this runs before layout, the first position is provisional and viewDidLayoutSubviews
// corrects it.
void InfoVC::refreshPhotosLimitedDot() {
  const auto label = settingsLabel.lock();
  if (!label) return;
  const auto parent = label->superview();
  auto dot = parent ? parent->viewWithTag(kLimitedAccessDotTag) : nullptr;
  if (!dot) dot = addLimitedAccessDot(label, true);
  dot->setHidden(ph::PhotoLibrary::authorizationStatus(ph::AccessLevel::readWrite) !=
                 ph::AuthorizationStatus::limited);
}

// Presents the settings as a sheet with a single detent at a starting height. The view reports its
// content height through the callback, and settingsContentHeightChanged then resizes the sheet to
// fit.
void InfoVC::openSettings() {
  std::weak_ptr<InfoVC> weak = std::static_pointer_cast<InfoVC>(shared_from_this());
  auto host = sui::HostingController::make(SettingsView{[weak](double height) {
    if (const auto self = weak.lock()) self->settingsContentHeightChanged(height);
  }});
  host->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  auto* sheet = host->sheetPresentationController();
  sheet->detents = {ui::Detent::height(kSettingsDetent, kSettingsStartHeight)};
  sheet->preferredCornerRadius = 20;
  present(host, true);
}

// The report may come when nothing is presented, or when the presented screen has no sheet; both
// are ignored. Until that screen is in a window there is no safe area to read, so the bottom inset
// counts as 0.
void InfoVC::settingsContentHeightChanged(double height) {
  const auto presented = presentedViewController();
  if (!presented) return;
  auto* sheet = presented->sheetPresentationController();
  if (!sheet) return;
  const ui::Window* window = presented->isViewLoaded() ? presented->view()->window() : nullptr;
  const double target = settingsSheetHeight(height, window ? window->safeAreaInsets().bottom : 0);
  sheet->animateChanges([sheet, target] {
    // Reusing the same detent identifier changes the height of the current detent instead of
    // offering a second stop.
    sheet->detents = {ui::Detent::height(kSettingsDetent, target)};
  });
}

void InfoVC::closeButtonTap() { dismiss(true); }

void InfoVC::support() {
  auto help = HelpCenterVC::make();
  help->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  present(help, true);
}

void InfoVC::whatsNew() { performSegue("whatsnew"); }

// Shares a fixed sentence and, if the configuration gives one, the website's address as a second
// item. The analytics event is logged only when the share was completed, not when the sheet was
// cancelled.
void InfoVC::shareToFriend() {
  const auto link = websiteURL(AppConfiguration::shared());
  std::vector<std::string> items = {"I think you will like this app."};
  if (link) items.push_back(link->absoluteString());
  auto share = ui::ActivityViewController::make(std::move(items));
  share->completionWithItemsHandler = [](std::optional<std::string>, bool completed) {
    if (completed) {
      fnd::print("Användaren skickade appen");
      LAnalytics::shared()->logEvent("shareToFriend");
    } else {
      fnd::print("Användaren avbröt (Cancel) eller backade ur utan att välja något");
    }
  };
  present(share, true);
}

void InfoVC::rateUs() {
  LAnalytics::shared()->logEvent("rateUsAppStore");
  openURL(websiteURL(AppConfiguration::shared()), *this);
}

void InfoVC::instagram() {
  LAnalytics::shared()->logEvent("goToMirvokIG");
  const auto& config = AppConfiguration::shared();
  const std::string app = instagramAppLink(config);
  auto& application = ui::Application::shared();
  // Prefers the installed app; if nothing on the device can open its link, the web address is
  // opened instead.
  if (application.canOpenURL(app)) application.open(app);
  else
    openURL(instagramWebLink(config), *this);
}

void InfoVC::feedback() { presentSuggestionAlert(*this, SuggestionVariant{}); }

void InfoVC::website() { openURL(websiteURL(AppConfiguration::shared()), *this); }

void InfoVC::prepareForSegue(const Segue&) { fnd::print("Noting to prep"); }

}  // namespace mirvok
