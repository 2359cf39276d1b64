/*
 * Runs the rate-us sheet: a tapped star fixes the rating, and after a short wait the stars fade
 * out and either the App Store prompt or the feedback form fades in. The three steps are built up
 * front as siblings sharing one frame, and hiding decides which one shows. Submitting feedback,
 * finishing a support mail or tapping the rate button ends by dismissing the sheet. The view tree
 * owns the views and the controller keeps weak handles to them; button and timer callbacks hold
 * the controller weakly, so it can go away in the middle of a step.
 */
#include "settings/RateusVC.h"

#include "Model/AppConfiguration.h"
#include "analytics/LAnalytics.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/PresentationController.h"
#include "settings/SuggestionAlert.h"
#include "settings/WebPages.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr double kInset = 20;
constexpr double kStarSize = 36;
constexpr double kStarGap = 12;
constexpr double kTitleHeight = 40;
constexpr double kFieldHeight = 40;
constexpr double kButtonHeight = 44;
constexpr double kStepDelay = 0.25;
constexpr double kFade = 0.5;

// Both scans stop where start meets end, so text of blanks alone gives an empty string. For "
// great \n" start stops at 2 and end at 7, leaving "great". Blanks between words are kept.
std::string trimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                                         c == '\v' || c == '\f'; };
  size_t start = 0, end = text.size();
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

std::shared_ptr<ZLabelHeader3> caption(const std::string& text) {
  auto label = ZLLabel::make<ZLabelHeader3>();
  label->setText(text);
  label->setTextAlignment(ui::TextAlignment::center);
  return label;
}

}  // namespace

// Everything but 5 leads to feedback, including the initial 0 and values outside the star range.
RateusStep rateusStep(int64_t rating) {
  return rating == 5 ? RateusStep::appStore : RateusStep::feedback;
}

double rateusStepHeight(RateusStep step) { return step == RateusStep::appStore ? 180 : 240; }

std::optional<std::string> rateusFeedbackRequest(int64_t rating, const std::string& text) {
  const std::string kept = trimmed(text);
  if (kept.empty()) return std::nullopt;
  return "XP FEEDBACK (" + std::to_string(rating) + "): " + kept;
}

// Uses new because the constructor is protected, out of reach of make_shared. The shared owner is
// needed before the view loads, since viewDidLoad calls shared_from_this.
std::shared_ptr<RateusVC> RateusVC::make() { return std::shared_ptr<RateusVC>(new RateusVC()); }

void RateusVC::viewDidLoad() {
  // Must come first: the weak handles locked below are empty until the views exist.
  buildViews();
  feedback.lock()->setHidden(true);
  rateUs.lock()->setHidden(true);
  for (const auto& step : {stars, feedback, rateUs}) step.lock()->setAlpha(1);
  const auto field = feedbackTextField.lock();
  field->delegate = std::static_pointer_cast<RateusVC>(shared_from_this());
  field->returnKeyType = ui::ReturnKeyType::send;
}

void RateusVC::buildViews() {
  const auto& root = view();
  root->setBackgroundColor(ui::Color::named("ColorBackground"));
  // The controller owns the view, which owns the buttons and their actions; a strong capture would
  // close that circle and keep the sheet alive after dismissal.
  std::weak_ptr<RateusVC> weak = std::static_pointer_cast<RateusVC>(shared_from_this());

  auto row = ui::View::make();
  row->setAccessibilityIdentifier("rateus.stars");
  row->addSubview(caption("ENJOYING MIRVOK?"));
  for (int i = 0; i < 5; ++i) {
    auto star = ui::Button::make(ui::Button::Type::custom);
    // The tag is the rating that starRated reads, and it also lets the layout tell stars from the
    // caption.
    star->setTag(i + 1);
    star->setImage(ui::Image::named("icon-star"));
    star->setAccessibilityIdentifier("rateus.star" + std::to_string(i + 1));
    star->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control& sender) {
      if (const auto self = weak.lock()) self->starRated(static_cast<ui::Button&>(sender));
    });
    row->addSubview(star);
    starButtons[static_cast<size_t>(i)] = star;
  }
  // The members are weak, so a view has to be in the tree before its local pointer goes out of
  // scope.
  root->addSubview(row);
  stars = row;

  auto form = ui::View::make();
  form->setAccessibilityIdentifier("rateus.feedback");
  // The order of adding is the order from top to bottom: viewDidLayoutSubviews stacks the children
  // as it finds them, and the caption must be first to get the title height.
  form->addSubview(caption("HOW CAN WE DO BETTER?"));
  auto field = ui::TextField::make();
  field->placeholder = "Tell us what to improve";
  field->setAccessibilityIdentifier("rateus.feedbackField");
  form->addSubview(field);
  feedbackTextField = field;
  auto send = MirvokButton::make<ZButtonCTA>();
  send->setTitle(std::string("SEND"));
  send->setAccessibilityIdentifier("rateus.send");
  send->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control& sender) {
    if (const auto self = weak.lock()) self->sendFeedback(static_cast<ui::Button&>(sender));
  });
  form->addSubview(send);
  auto support = MirvokButton::make<ZButtonLink>();
  support->setTitle(std::string("TALK TO SUPPORT"));
  support->underlineTitle();
  support->setAccessibilityIdentifier("rateus.support");
  support->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (const auto self = weak.lock()) self->talkToSupport();
  });
  form->addSubview(support);
  root->addSubview(form);
  feedback = form;

  auto store = ui::View::make();
  store->setAccessibilityIdentifier("rateus.appStore");
  store->addSubview(caption("THANK YOU! WOULD YOU RATE US?"));
  auto rate = MirvokButton::make<ZButtonCTA>();
  rate->setTitle(std::string("RATE MIRVOK"));
  rate->setAccessibilityIdentifier("rateus.rate");
  rate->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (const auto self = weak.lock()) self->rateUsAppStore();
  });
  store->addSubview(rate);
  root->addSubview(store);
  rateUs = store;
}

void RateusVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const double w = b.width() - 2 * kInset;
  // Hidden steps are laid out too, so moveOn can reveal one without placing it.
  for (const auto& step : {stars, feedback, rateUs}) {
    const auto v = step.lock();
    v->setFrame(cg::Rect(kInset, kInset, w, b.height() - 2 * kInset));
    double y = 0;
    for (const auto& child : v->subviews()) {
      if (child->tag() >= 1 && child->tag() <= 5) continue;  // the stars, in one row below
      // A y of 0 marks the first child, the caption. In the feedback form the caption takes 0 to
      // 40, the field 48 to 88, the send button 96 to 140 and the support link 148 to 192.
      const double h = y == 0 ? kTitleHeight : dynamic_cast<ui::TextField*>(child.get()) ? kFieldHeight
                                                                                          : kButtonHeight;
      child->setFrame(cg::Rect(0, y, w, h));
      y += h + 8;
    }
  }
  // Five stars and four gaps make 228. In a view 375 wide w is 335, so the first star starts at
  // 53.5 and the second at 101.5.
  const double rowWidth = 5 * kStarSize + 4 * kStarGap;
  for (size_t i = 0; i < starButtons.size(); ++i)
    if (const auto star = starButtons[i].lock())
      star->setFrame(cg::Rect((w - rowWidth) / 2 + static_cast<double>(i) * (kStarSize + kStarGap),
                              kTitleHeight + 8, kStarSize, kStarSize));
}

void RateusVC::starRated(ui::Button& sender) {
  // Blocks a second tap during the wait and the fade. It isn't enabled again, so a sheet takes one
  // rating.
  stars.lock()->setUserInteractionEnabled(false);
  const auto filled = ui::Image::named("icon-star-fill");
  rating = sender.tag();
  LAnalytics::shared()->logRatingApplied(rating);
  // Keeps the loop below inside the array of five. A rating out of range fills no star but still
  // moves on to the feedback step.
  if (rating < 1 || rating > 5) {
    fnd::print("Nothing");
  } else {
    for (int64_t i = 0; i < rating; ++i)
      if (const auto star = starButtons[static_cast<size_t>(i)].lock()) star->setImage(filled);
  }
  std::weak_ptr<RateusVC> weak = std::static_pointer_cast<RateusVC>(shared_from_this());
  // The pause leaves the filled stars visible for a moment. If the sheet goes away meanwhile, the
  // lock fails and nothing follows.
  fnd::DispatchQueue::main()->asyncAfter(kStepDelay, [weak] {
    if (const auto self = weak.lock()) self->moveOn(rateusStep(self->rating));
  });
}

void RateusVC::moveOn(RateusStep step) {
  std::weak_ptr<RateusVC> weak = std::static_pointer_cast<RateusVC>(shared_from_this());
  const auto row = stars.lock();
  // The next step is prepared only when the fade-out has finished. From the tap, the wait ends at
  // 0.25 s, the stars are gone at 0.75 s, and the new step starts to fade in at 1.25 s and is
  // opaque at 1.75 s.
  ui::View::animate(kFade, 0, 0, [row] { row->setAlpha(0); }, [weak, step](bool) {
    const auto self = weak.lock();
    if (!self) return;
    const auto row = self->stars.lock();
    row->setHidden(true);
    // Restored once the row is hidden, so the change can't be seen.
    row->setAlpha(1);
    const auto shown = (step == RateusStep::appStore ? self->rateUs : self->feedback).lock();
    (step == RateusStep::appStore ? self->feedback : self->rateUs).lock()->setHidden(true);
    // Null when the controller isn't shown as a sheet; the steps then still change, without a new
    // height.
    if (auto* sheet = self->sheetPresentationController())
      sheet->animateChanges(
          [sheet, step] { sheet->detents = {ui::Detent::height("", rateusStepHeight(step))}; });
    // Made transparent before it is unhidden, or it would show at full strength before its fade
    // begins.
    shown->setAlpha(0);
    shown->setHidden(false);
    ui::View::animate(kFade, kFade, 0, [shown] { shown->setAlpha(1); });
  });
}

void RateusVC::sendFeedback(ui::Button& sender) {
  // Submitting starts an animated dismissal, and a second tap during it would send the feedback
  // twice.
  sender.setEnabled(false);
  submitFeedback();
}

bool RateusVC::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  // Only the sheet's own field submits; another field using this delegate would just lose focus.
  if (&field == feedbackTextField.lock().get()) submitFeedback();
  return true;
}

void RateusVC::submitFeedback() {
  const auto field = feedbackTextField.lock();
  // A missing field counts as empty text, so it takes the same path as blank feedback: nothing is
  // sent, a line is printed and the sheet still closes.
  if (const auto request = rateusFeedbackRequest(rating, field ? field->text() : ""))
    LAnalytics::shared()->logFeatureRequest(*request, std::nullopt);
  else
    fnd::print(kDontSaveFeedback);
  dismiss(true);
}

void RateusVC::talkToSupport() {
  const auto& config = AppConfiguration::shared();
  // Without mail the person gets written directions instead, and the sheet stays open beneath the
  // alert.
  if (!svc::MailComposeViewController::canSendMail()) {
    auto alert = ui::AlertController::make(std::string("Need help?"), noMailMessage(config),
                                           ui::AlertController::Style::alert);
    alert->tintColor = ui::Color::named("ColorText");
    alert->addAction(ui::AlertAction::make("OK"));
    present(alert, true);
    return;
  }
  auto composer = svc::MailComposeViewController::make();
  // The delegate link brings the result to didFinish, which closes both the composer and the
  // sheet.
  composer->mailComposeDelegate = std::static_pointer_cast<RateusVC>(shared_from_this());
  composer->setSubject(kSupportMailSubject);
  composer->setMessageBody(supportMailBody(fnd::Bundle::main().shortVersion()), true);
  composer->setToRecipients({config.supportEmail});
  present(composer, true);
}

void RateusVC::didFinish(svc::MailComposeViewController& composer, svc::MailComposeResult result,
                         const std::optional<fnd::Error>& error) {
  svc::logMailComposeResult(result, error);
  std::weak_ptr<RateusVC> weak = std::static_pointer_cast<RateusVC>(shared_from_this());
  // The composer sits on top of this sheet, so it goes first and the sheet follows from its
  // completion. This happens for any result, including a cancelled or failed mail.
  composer.dismiss(true, [weak] {
    if (const auto self = weak.lock()) self->dismiss(true);
  });
}

void RateusVC::rateUsAppStore() {
  LAnalytics::shared()->logEvent("XP_rateus_clicked");
  for (const auto& scene : ui::Application::shared().connectedScenes())
    if (scene->activationState == ui::Scene::ActivationState::foregroundActive) {
      // Only the first scene active in the foreground is considered, and the review is requested
      // only if it has a window. The sheet closes whether or not a request was made.
      if (scene->window) svc::StoreReview::requestReview();
      break;
    }
  dismiss(true);
}

}  // namespace mirvok
