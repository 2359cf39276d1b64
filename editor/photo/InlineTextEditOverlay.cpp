/*
 * Builds the overlay's views, lays them out around the keyboard and runs its entry and exit.
 * `make` constructs and then calls `build`; `present` attaches the overlay, listens for the
 * keyboard and takes focus. Keyboard and text changes meet in `updateTextViewLayout`, which works
 * out the text band and marks layout as needed, while `layoutSubviews` turns the stored values
 * into frames. Button handlers change the text or a toggle and refresh their own title or icon.
 * Both ways out go through `dismiss`, which reports the result after the fade.
 */
#include "editor/photo/InlineTextEditOverlay.h"

#include <any>
#include <cmath>

#include "editor/photo/TextStyle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/VisualEffectView.h"
#include "platform/uikit/Window.h"
#include "render/photo/TextCharacters.h"
#include "ui/KitStyle.h"

namespace mirvok {
namespace {

// Seconds. The controls go in 0.15 while the whole overlay takes 0.35, so they are gone before the
// backdrop is.
constexpr double kFadeIn = 0.4, kReveal = 0.25, kControlsOut = 0.15, kFadeOut = 0.35;
constexpr double kDimmingAlpha = 0.3;
constexpr double kCapsGap = 4;
// The space between the text view's edge and its text, which `neededTextHeight` takes off the
// width and adds to the height.
constexpr double kTextInsetVertical = 12, kTextInsetHorizontal = 8;

ui::Font linkFont() {
  return ui::Font::named("Geist-Light", 12).value_or(ui::Font::systemFont(12, ui::Font::Weight::light));
}

// A white, underlined link title.
void setLinkTitle(ui::Button& button, const std::string& title) {
  // Keeps the new title from being animated, even when the change is made inside an animation.
  ui::View::performWithoutAnimation([&] {
    button.setTitle(title);
    button.setTitleFont(linkFont());
    button.setTitleColor(ui::Color::whiteColor());
    underlineButtonTitle(button);
  });
}

// Yields nothing both for a missing key and for a value of another type, as the pointer form of
// `any_cast` returns null where the reference form would throw. The match is exact: a value stored
// as `int` is not found when `int64_t` is asked for.
template <class T>
std::optional<T> userInfo(const fnd::Notification& n, const char* key) {
  auto it = n.userInfo.find(key);
  if (it == n.userInfo.end()) return std::nullopt;
  if (const T* value = std::any_cast<T>(&it->second)) return *value;
  return std::nullopt;
}

}  // namespace

std::shared_ptr<InlineTextEditOverlay> InlineTextEditOverlay::make(Configuration configuration) {
  auto overlay =
      std::shared_ptr<InlineTextEditOverlay>(new InlineTextEditOverlay(std::move(configuration)));
  // A separate step because `build` calls `shared_from_this()`, which works only once a
  // `shared_ptr` owns the object and would throw inside the constructor.
  overlay->build();
  return overlay;
}

// The alignment is read from the member `configuration`, not from `c`, which has been moved from
// by then. This relies on `configuration` being declared before `currentAlignment` in the class.
InlineTextEditOverlay::InlineTextEditOverlay(Configuration c)
    : ui::View(cg::Rect()), configuration(std::move(c)), currentAlignment(configuration.alignment) {
  isCapsActive = editor::initialCapsActive(editor::normalizedEditText(configuration.text),
                                           configuration.uppercased);
}

InlineTextEditOverlay::~InlineTextEditOverlay() = default;

void InlineTextEditOverlay::build() {
  // The views built here are owned by the overlay and keep these handlers, so a strong pointer in
  // a handler would form a cycle and the overlay would never be freed.
  std::weak_ptr<InlineTextEditOverlay> weak =
      std::static_pointer_cast<InlineTextEditOverlay>(shared_from_this());
  // Turns a member function into a handler. The generic `auto&` parameter lets one helper serve
  // buttons and gesture recognisers alike, whatever sender type they pass.
  auto act = [weak](void (InlineTextEditOverlay::*action)()) {
    return [weak, action](auto&) {
      if (auto self = weak.lock()) ((*self).*action)();
    };
  };

  // Escape is this editor's, not the panel's under it.
  ui::setEscapeAction(*this, [weak] {
    if (auto self = weak.lock()) self->handleEscape();
  });

  // Subviews are added from back to front: blur, dimming, text, then controls. The dimming view
  // thus lies under the text and buttons, and its tap means a touch beside them.
  auto blur = ui::VisualEffectView::make(ui::BlurEffectStyle::dark);
  blur->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  addSubview(blur);
  dimmingView = ui::View::make();
  dimmingView->setBackgroundColor(ui::Color(0, 0, 0, kDimmingAlpha));
  dimmingView->setAccessibilityIdentifier("inlineTextDimming");
  dimmingView->addGestureRecognizer(
      ui::TapGestureRecognizer::make(act(&InlineTextEditOverlay::handleDimmingTap)));
  addSubview(dimmingView);

  textView = ui::TextView::make();
  textView->setAccessibilityIdentifier("inlineTextView");
  textView->font = ui::Font::named(configuration.fontName, configuration.editFontSize)
                       .value_or(ui::Font::systemFont(configuration.editFontSize));
  // Normalised the same way as in the constructor, so the text shown is the text that decided
  // `isCapsActive`.
  const std::string text = editor::normalizedEditText(configuration.text);
  textView->setText(isCapsActive ? uppercased(text) : text);
  textView->textColor = ui::Color::whiteColor();
  textView->textAlignment = currentAlignment;
  textView->setBackgroundColor(ui::Color::clear());
  textView->setTintColor(ui::Color::whiteColor());
  textView->autocapitalizationType = typedCapitalisation();
  textView->didChange = [weak](ui::TextView&) {
    if (auto self = weak.lock()) self->textViewDidChange();
  };
  auto swipe = ui::SwipeGestureRecognizer::make(act(&InlineTextEditOverlay::handleSwipeDown));
  swipe->direction = ui::SwipeGestureRecognizer::down;
  textView->addGestureRecognizer(swipe);
  addSubview(textView);

  doneButton = ui::Button::make(ui::Button::Type::system);
  doneButton->setAccessibilityIdentifier("inlineTextDone");
  setLinkTitle(*doneButton, "DONE");
  doneButton->addAction(ui::controlEvent::touchUpInside, act(&InlineTextEditOverlay::handleDoneTap));
  addSubview(doneButton);

  alignmentButton = ui::Button::make(ui::Button::Type::system);
  alignmentButton->setAccessibilityIdentifier("inlineTextAlignment");
  alignmentButton->setTintColor(ui::Color::whiteColor());
  alignmentButton->addAction(ui::controlEvent::touchUpInside,
                             act(&InlineTextEditOverlay::handleAlignmentTap));
  updateAlignmentIcon();
  addSubview(alignmentButton);

  capsButton = ui::Button::make(ui::Button::Type::system);
  capsButton->setAccessibilityIdentifier("inlineTextCaps");
  capsButton->setTintColor(ui::Color::whiteColor());
  capsButton->addAction(ui::controlEvent::touchUpInside, act(&InlineTextEditOverlay::handleCapsTap));
  updateCapsTitle();
  addSubview(capsButton);

  // For other styles `dateStampButton` stays null, which is why the loops over the controls test
  // each pointer.
  if (editor::isDateStyle(configuration.styleId)) {
    dateStampButton = ui::Button::make(ui::Button::Type::system);
    dateStampButton->setAccessibilityIdentifier("inlineTextDateStamp");
    dateStampButton->addAction(ui::controlEvent::touchUpInside,
                               act(&InlineTextEditOverlay::handleDateStampTap));
    updateDateStampTitle();
    addSubview(dateStampButton);
  }
}

double InlineTextEditOverlay::neededTextHeight(double limit) const {
  const std::string& text = textView->text();
  // Empty text takes the two insets alone, 24 points, and returns before the caret stops are read.
  if (text.empty()) return 2 * kTextInsetVertical;
  // In a view 390 wide, 40 goes to the margins and 16 to the insets, leaving 334 for the lines.
  // The floor of zero covers layout before the overlay has a size.
  const double width = std::max(0.0, bounds().width() - 2 * kHorizontalMargin - 2 * kTextInsetHorizontal);
  ui::TextLayout layout;
  // Left alignment will do whatever the user chose: alignment shifts lines sideways and does not
  // alter their height.
  layout.update(text, {textView->font, width, ui::TextAlignment::left});
  layout.layOutTo(limit - 2 * kTextInsetVertical);
  const ui::CaretStop& last = layout.stops().back();
  // The bottom of the last caret stop is the bottom of the laid-out text. Rounding up keeps a
  // fraction of a point from clipping the last line: 76.3 becomes 77, and 101 with the insets.
  return std::ceil(last.top + last.height) + 2 * kTextInsetVertical;
}

void InlineTextEditOverlay::layoutSubviews() {
  ui::View::layoutSubviews();
  const cg::Rect b = bounds();
  const editor::DonePlacement placement = editor::donePlacement(b.width());
  if (!(placement == done)) done = placement;
  // Any subview not named here fills the bounds, which is meant for the blur and the dimming. A
  // new control has to join the list or it will be stretched over the whole screen.
  for (const auto& v : subviews())
    if (v != textView && v != doneButton && v != alignmentButton && v != capsButton &&
        v != dateStampButton)
      v->setFrame(b);
  const cg::Rect safe = safeAreaFrame();
  const cg::Size doneSize = doneButton->intrinsicContentSize();
  // Placed from its right edge, so a negative `trailing` moves it inwards: with the safe area
  // ending at 390, a trailing of -20 and a width of 40, x is 330.
  doneButton->setFrame(cg::Rect(safe.maxX() + done.trailing - doneSize.width, safe.minY() + done.top,
                                doneSize.width, doneSize.height));
  // `bottomConstant` is negative and measures up from the bottom edge. In a view 844 high the row
  // starts at 844 - 12 - 44 = 788 without a keyboard, and at 844 - 348 - 44 = 452 over one 336
  // high.
  const double rowY = b.height() + bottomConstant - kButtonSize;
  alignmentButton->setFrame(cg::Rect(kHorizontalMargin, rowY, kButtonSize, kButtonSize));
  capsButton->setFrame(cg::Rect(kHorizontalMargin + kButtonSize + kCapsGap, rowY, kCapsWidth,
                                kButtonSize));
  if (dateStampButton) {
    const double width = dateStampButton->intrinsicContentSize().width;
    dateStampButton->setFrame(
        cg::Rect(b.width() - kHorizontalMargin - width, rowY, width, kButtonSize));
  }
  const double textWidth = std::max(0.0, b.width() - 2 * kHorizontalMargin);
  // `neededTextHeight` may return more than its limit, so the result is capped to the band.
  const double height = std::min(neededTextHeight(textArea.maximumHeight), textArea.maximumHeight);
  textView->setFrame(cg::Rect(kHorizontalMargin,
                              b.height() / 2 + textArea.centerYConstant - height / 2, textWidth,
                              height));
}

// Call this after anything that changes the text or the keyboard height. It ends by marking layout
// as needed, so the caller decides whether the new frames arrive in the next pass or inside an
// animation.
void InlineTextEditOverlay::updateTextViewLayout() {
  // The Done button's frame is read below, so it has to be up to date first.
  layoutIfNeeded();
  // Past the band's room, only that the text needs more counts.
  const double room = editor::textAreaLayout(bounds().height(), doneButton->frame().maxY(),
                                             currentKeyboardHeight, 0)
                          .maximumHeight;
  textArea = editor::textAreaLayout(bounds().height(), doneButton->frame().maxY(),
                                    currentKeyboardHeight, neededTextHeight(room));
  setNeedsLayout();
}

void InlineTextEditOverlay::present(ui::View& container) {
  setFrame(container.bounds());
  setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  hasRevealedEditUI = false;
  setAlpha(0);
  // The Done button is not in this list, so it appears with the overlay's own fade, while these
  // wait for `revealEditUI`.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           textView, alignmentButton, capsButton, dateStampButton})
    if (v) v->setAlpha(0);
  container.addSubview(shared_from_this());
  // Gives every view its frame before the fade and the first keyboard notification, so nothing
  // slides in from an empty rectangle.
  layoutIfNeeded();

  std::weak_ptr<InlineTextEditOverlay> weak =
      std::static_pointer_cast<InlineTextEditOverlay>(shared_from_this());
  auto& center = fnd::NotificationCenter::defaultCenter();
  // Registered before the text view takes focus below, since taking focus can bring up the
  // keyboard and its notification would otherwise be missed.
  keyboardObservers_.push_back(center.addObserver(
      ui::kKeyboardWillShowNotification, nullptr, nullptr, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->keyboardWillShow(n);
      }));
  keyboardObservers_.push_back(center.addObserver(
      ui::kKeyboardWillHideNotification, nullptr, nullptr, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->keyboardWillHide(n);
      }));
  ui::View::animate(kFadeIn, 0, ui::animationOption::curveEaseOut, [weak] {
    if (auto self = weak.lock()) self->setAlpha(1);
  });
  textView->becomeFirstResponder();
  if (configuration.selectsText) textView->selectAll();
  // Reveals the controls when no keyboard notification has done so by the end of the fade, as can
  // happen with a hardware keyboard.
  fnd::DispatchQueue::main()->asyncAfter(kFadeIn, [weak] {
    if (auto self = weak.lock()) self->revealEditUI(kReveal, ui::animationOption::curveEaseOut);
  });
}

void InlineTextEditOverlay::revealEditUI(double duration, unsigned options) {
  // The keyboard and the timer in `present` both call this; the first one wins and the later call
  // does nothing.
  if (hasRevealedEditUI) return;
  hasRevealedEditUI = true;
  std::weak_ptr<InlineTextEditOverlay> weak =
      std::static_pointer_cast<InlineTextEditOverlay>(shared_from_this());
  ui::View::animate(duration, 0, options, [weak] {
    auto self = weak.lock();
    if (!self) return;
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             self->textView, self->alignmentButton, self->capsButton, self->dateStampButton})
      if (v) v->setAlpha(1);
  });
}

void InlineTextEditOverlay::keyboardWillShow(const fnd::Notification& n) {
  const auto frame = userInfo<cg::Rect>(n, ui::kKeyboardFrameEndUserInfoKey);
  const auto duration = userInfo<double>(n, ui::kKeyboardAnimationDurationUserInfoKey);
  const auto curve = userInfo<int64_t>(n, ui::kKeyboardAnimationCurveUserInfoKey);
  // All three values are needed. If one is missing the layout stays as it was, and the timer in
  // `present` still reveals the controls.
  if (!frame || !duration || !curve) return;
  currentKeyboardHeight = frame->height();
  bottomConstant = -(currentKeyboardHeight + kBottomMargin);
  updateTextViewLayout();
  // Animation options hold the curve from bit 16 up, so the keyboard's raw curve value is shifted
  // into place: 7 becomes 458752. The overlay then moves on the same curve as the keyboard.
  const unsigned options = unsigned(*curve) << 16;
  std::weak_ptr<InlineTextEditOverlay> weak =
      std::static_pointer_cast<InlineTextEditOverlay>(shared_from_this());
  ui::View::animate(*duration, 0, options, [weak] {
    // `updateTextViewLayout` left the layout pending; running it inside the animation is what
    // makes the frames glide instead of jump.
    if (auto self = weak.lock()) self->layoutIfNeeded();
  });
  // A slow keyboard does not delay the controls: 0.4 seconds is cut to 0.25, while 0.1 stays 0.1.
  revealEditUI(std::min(*duration, kReveal), options);
}

void InlineTextEditOverlay::keyboardWillHide(const fnd::Notification& n) {
  const auto duration = userInfo<double>(n, ui::kKeyboardAnimationDurationUserInfoKey);
  const auto curve = userInfo<int64_t>(n, ui::kKeyboardAnimationCurveUserInfoKey);
  if (!duration || !curve) return;
  currentKeyboardHeight = 0;
  // Puts the button row back at its margin above the overlay's bottom edge.
  bottomConstant = -kBottomMargin;
  updateTextViewLayout();
  std::weak_ptr<InlineTextEditOverlay> weak =
      std::static_pointer_cast<InlineTextEditOverlay>(shared_from_this());
  ui::View::animate(*duration, 0, unsigned(*curve) << 16, [weak] {
    if (auto self = weak.lock()) self->layoutIfNeeded();
  });
}

void InlineTextEditOverlay::handleAlignmentTap() {
  currentAlignment = editor::nextAlignment(currentAlignment);
  textView->textAlignment = currentAlignment;
  // Alignment changes how the lines are drawn but not their height, so a redraw is enough and the
  // band is not worked out again.
  textView->setNeedsDisplay();
  updateAlignmentIcon();
  // Reported at once and not on dismissal, so a cancelled edit has already passed on its alignment
  // changes.
  if (onAlignmentChanged) onAlignmentChanged(currentAlignment);
}

// Both directions rewrite the text itself and no copy of the earlier casing is kept, so switching
// on and off again need not restore what was typed.
void InlineTextEditOverlay::handleCapsTap() {
  if (isCapsActive) {
    textView->setText(sentenceCased(textView->text()));
    isCapsActive = false;
  } else {
    textView->setText(uppercased(textView->text()));
    isCapsActive = true;
  }
  textView->autocapitalizationType = typedCapitalisation();
  updateCapsTitle();
  // Capitals are usually wider, so the same text may wrap to more lines.
  updateTextViewLayout();
}

void InlineTextEditOverlay::handleDateStampTap() {
  const auto& captured = configuration.photoCaptureDate;
  // The flag starts false, so the first tap stamps the current time, the second the capture date,
  // and so on in turn. Without a capture date every tap stamps the current time.
  const fnd::Date date = useCaptureDateNext && captured ? *captured : fnd::Date::now();
  const auto text = dateStyleText(configuration.styleId, date);
  // With no text for this style and date, both the text and the turn stay as they are.
  if (!text) return;
  textView->setText(uppercased(*text));
  if (captured) {
    useCaptureDateNext = !useCaptureDateNext;
    updateDateStampTitle();
  }
  updateTextViewLayout();
}

void InlineTextEditOverlay::dismiss(bool save) {
  // Copied before the fade begins, so `onSave` receives the text as it was when the user left.
  const std::string text = textView->text();
  textView->resignFirstResponder();
  std::weak_ptr<InlineTextEditOverlay> weak =
      std::static_pointer_cast<InlineTextEditOverlay>(shared_from_this());
  ui::View::animate(kControlsOut, 0, ui::animationOption::curveEaseIn, [weak] {
    auto self = weak.lock();
    if (!self) return;
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             self->textView, self->doneButton, self->alignmentButton, self->capsButton,
             self->dateStampButton})
      if (v) v->setAlpha(0);
  });
  // The completion keeps the overlay until it has reported.
  auto self = std::static_pointer_cast<InlineTextEditOverlay>(shared_from_this());
  // The strong pointer is held by the animation's closures, not by the overlay's own members, so
  // it ends with them and forms no lasting cycle.
  ui::View::animate(
      kFadeOut, 0, ui::animationOption::curveEaseIn, [self] { self->setAlpha(0); },
      [self, save, text](bool) {
        self->keyboardObservers_.clear();
        // Exactly one of the two callbacks applies, and either may be unset. It runs while the
        // overlay is still in its superview; removal comes last.
        if (save && self->onSave) self->onSave(text);
        if (!save && self->onCancel) self->onCancel();
        self->removeFromSuperview();
      });
}

ui::TextAutocapitalizationType InlineTextEditOverlay::typedCapitalisation() const {
  return isCapsActive ? ui::TextAutocapitalizationType::allCharacters
                      : ui::TextAutocapitalizationType::sentences;
}

void InlineTextEditOverlay::updateAlignmentIcon() {
  ui::View::performWithoutAnimation([&] {
    alignmentButton->setImage(
        ui::Image::systemNamed(editor::alignmentSymbolName(currentAlignment)));
  });
}

void InlineTextEditOverlay::updateCapsTitle() {
  ui::View::performWithoutAnimation([&] {
    capsButton->setImage(nullptr);
    capsButton->setTitle(editor::capsButtonTitle(isCapsActive));
    capsButton->setTitleFont(ui::Font::systemFont(18, ui::Font::Weight::medium));
    capsButton->setTitleColor(ui::Color::whiteColor());
    capsButton->setContentEdgeInsets({});
  });
}

void InlineTextEditOverlay::updateDateStampTitle() {
  // Does nothing without the button, so `build` has to assign `dateStampButton` before calling
  // this.
  if (dateStampButton) setLinkTitle(*dateStampButton, editor::dateStampTitle(useCaptureDateNext));
}

}  // namespace mirvok
