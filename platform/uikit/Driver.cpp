/*
 * Plays touches, keys and wheel turns into a window under a manual clock, and reads back what the
 * window shows. A gesture turns an identifier into a point with reachableCenterOf, sends phases
 * through touch() and lets time pass with advance(), which ends in runUntilIdle() so that queued
 * work and layout settle before the next phase. Lookups and audits idle first and then walk the
 * view tree. The contrast audits gather named frames in window coordinates, and lowContrastFrames
 * renders the window once and measures the pixels inside each frame.
 */
#include "platform/uikit/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TextCut.h"
#include "platform/uikit/Timing.h"

namespace ui {
namespace {
constexpr double kFrame = 1.0 / 60;

using Property = const std::string& (View::*)() const;

// Depth first, front to back: subviews are tried from the last to the first, and a view is
// compared only after its whole subtree. Of two siblings with the same identifier the later one is
// found. A hidden or nearly transparent view ends the search below it, whatever its children say.
std::shared_ptr<View> search(const std::shared_ptr<View>& v, const std::string& value,
                             Property property = &View::accessibilityIdentifier) {
  if (v->isHidden() || v->alpha() < 0.01) return nullptr;
  const auto& subs = v->subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto found = search(*it, value, property)) return found;
  return ((*v).*property)() == value ? v : nullptr;
}
}  // namespace

// The members are initialised in the order the class declares them, so the manual clock is in
// force before the window is made, and on destruction the window goes before the clock.
Driver::Driver(std::shared_ptr<ViewController> root)
    : clock_(fnd::ManualClock::make()), scoped_(clock_), window_(Host::makeWindow()) {
  window_->setRootViewController(std::move(root));
  window_->makeKeyAndVisible();
  runUntilIdle();
}

Driver::~Driver() {
  // Leave nothing presented: controllers would outlive the clock otherwise.
  if (auto root = window_->rootViewController()) root->dismiss(false);
  // Work queued by the dismissal runs here, while the window and the clock still exist; the
  // members are destroyed only after this body.
  fnd::RunLoop::main().runUntilIdle();
}

void Driver::runUntilIdle() {
  // The bound ends the loop for a layout that keeps invalidating itself: after 100 rounds the
  // driver goes on as things stand.
  for (int i = 0; i < 100; ++i) {
    fnd::RunLoop::main().runUntilIdle();
    if (!window_->needsLayout()) {
      window_->layoutIfNeeded();
      fnd::RunLoop::main().runUntilIdle();
      break;
    }
    window_->layoutIfNeeded();
  }
}

void Driver::advance(double seconds) {
  clock_->advance(seconds);
  runUntilIdle();
}

std::shared_ptr<View> Driver::find(const std::string& id) {
  runUntilIdle();
  return search(window_, id);
}

std::shared_ptr<View> Driver::findByLabel(const std::string& label) {
  runUntilIdle();
  return search(window_, label, &View::accessibilityLabel);
}

std::shared_ptr<View> Driver::require(const std::string& id) {
  auto v = find(id);
  if (!v) throw fnd::Error("driver: no shown view with accessibility identifier \"" + id + "\"");
  return v;
}

namespace {

void collectClipped(const View& v, const cg::Rect& window, std::vector<std::string>& out) {
  if (v.isHidden() || v.alpha() < 0.01) return;
  if (const auto* text = dynamic_cast<const TextShowing*>(&v)) {
    const cg::Rect frame = v.convert(v.bounds(), nullptr);
    if (frame.intersects(window))
      if (auto why = text->textCut()) out.push_back("\"" + text->shownString() + "\": " + *why);
  }
  for (const auto& sub : v.subviews()) collectClipped(*sub, window, out);
}

// WCAG relative luminance of an 8-bit sRGB colour.
double luminance(const uint8_t* rgb) {
  // Each channel is made linear before weighting: 10 / 255 = 0.039 takes the straight part, 11 /
  // 255 = 0.043 already takes the power.
  double l[3];
  for (int i = 0; i < 3; ++i) {
    const double c = rgb[i] / 255.0;
    l[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

// The order of the arguments does not matter. The 0.05 keeps the divisor above zero: black against
// white gives 1.05 / 0.05 = 21, equal colours give 1.
double contrastRatio(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The text's contrast as drawn: the commonest colour of its frame is the ground, the pixel
// farthest from it the ink (a glyph's fully covered pixels).
double drawnContrast(const cg::Image& picture, const cg::Rect& pixels) {
  // Rounded outwards to whole pixels and clamped to the picture. The clamp to 0 comes before the
  // cast, because converting a negative double to size_t is undefined.
  const size_t x0 = size_t(std::max(0.0, std::floor(pixels.minX())));
  const size_t y0 = size_t(std::max(0.0, std::floor(pixels.minY())));
  const size_t x1 = std::min(picture.width(), size_t(std::max(0.0, std::ceil(pixels.maxX()))));
  const size_t y1 = std::min(picture.height(), size_t(std::max(0.0, std::ceil(pixels.maxY()))));
  std::map<uint32_t, size_t> counts;
  for (size_t y = y0; y < y1; ++y)
    for (size_t x = x0; x < x1; ++x) {
      const uint8_t* p = picture.row(y) + 4 * x;
      ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
    }
  // No pixels, no contrast: a frame with nothing inside the picture gets the lowest ratio.
  if (counts.empty()) return 1;
  const auto ground =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  const uint8_t groundRGB[3] = {uint8_t(ground >> 16), uint8_t(ground >> 8), uint8_t(ground)};
  const double groundLuminance = luminance(groundRGB);
  double best = 1;
  // Counts no longer matter here: one pixel of a colour is enough to set the ratio, and blended
  // edge pixels usually fall between ink and ground.
  for (const auto& [colour, count] : counts) {
    const uint8_t rgb[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
    best = std::max(best, contrastRatio(luminance(rgb), groundLuminance));
  }
  return best;
}

bool isBlank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

// The text a view draws: a label's or a text view's, or a button's title, which the button
// draws itself.
std::optional<std::string> drawnText(const View& v) {
  if (const auto* text = dynamic_cast<const TextShowing*>(&v)) return text->shownString();
  if (const auto* button = dynamic_cast<const Button*>(&v)) {
    // An attributed title takes precedence over the plain one. A button with neither yields no
    // text, so collectTexts skips it.
    if (const auto& attributed = button->titleLabelAttributedText()) return attributed->string();
    return button->currentTitle();
  }
  return std::nullopt;
}

// The shown texts under `v`, each quoted with its frame in the window: labels, text views,
// buttons' titles and segmented controls' titles, each segment's in its own place.
void collectTexts(const View& v, const cg::Rect& window,
                  std::vector<std::pair<std::string, cg::Rect>>& out) {
  if (v.isHidden() || v.alpha() < 0.01) return;
  if (const auto text = drawnText(v)) {
    const cg::Rect frame = v.convert(v.bounds(), nullptr);
    // A text counts as soon as its frame touches the window, while collectImages asks for the
    // whole frame.
    if (!isBlank(*text) && frame.intersects(window)) out.emplace_back("\"" + *text + "\"", frame);
  }
  if (const auto* control = dynamic_cast<const SegmentedControl*>(&v))
    for (int64_t i = 0; i < control->numberOfSegments(); ++i) {
      const cg::Rect title = control->titleRectForSegment(i);
      if (title.isNull() || isBlank(control->titleForSegment(i))) continue;
      const cg::Rect inWindow = v.convert(title, nullptr);
      if (inWindow.intersects(window))
        out.emplace_back("\"" + control->titleForSegment(i) + "\"", inWindow);
    }
  for (const auto& sub : v.subviews()) collectTexts(*sub, window, out);
}

std::string nearestIdentifier(const View* v) {
  // The search begins at the view itself and climbs, so an unnamed image inside a named cell is
  // reported under the cell's identifier.
  for (; v; v = v->superview().get())
    if (!v->accessibilityIdentifier().empty()) return v->accessibilityIdentifier();
  return "an image";
}

void collectImages(const View& v, const cg::Rect& window,
                   std::vector<std::pair<std::string, cg::Rect>>& out) {
  if (v.isHidden() || v.alpha() < 0.01) return;
  // Only pictures wholly in the window: a cut one may show nothing but its ground.
  const cg::Rect frame = v.convert(v.bounds(), nullptr);
  if (const auto* image = dynamic_cast<const ImageView*>(&v))
    if (image->image() && window.contains(frame)) out.emplace_back(nearestIdentifier(&v), frame);
  // A button draws its image itself; one with a title as well is left to the text check.
  if (const auto* button = dynamic_cast<const Button*>(&v))
    if (button->currentImage() && button->currentTitle().value_or("").empty() &&
        window.contains(frame))
      out.emplace_back(nearestIdentifier(&v), frame);
  // So does a segmented control, each segment's picture in its own place.
  if (const auto* control = dynamic_cast<const SegmentedControl*>(&v))
    for (int64_t i = 0; i < control->numberOfSegments(); ++i) {
      const cg::Rect picture = control->imageRectForSegment(i);
      if (picture.isNull()) continue;
      const cg::Rect inWindow = v.convert(picture, nullptr);
      if (window.contains(inWindow))
        out.emplace_back(nearestIdentifier(&v) + "[" + std::to_string(i) + "]", inWindow);
    }
  // A control's focus ring, on its left side: the ring's stroke and the ground beside it.
  if (const auto* control = dynamic_cast<const Control*>(&v); control && control->showsFocusRing()) {
    // y skips the rounded corner, and twice y comes off the height, so the band covers only the
    // straight part of the ring's side.
    const double x = Control::kFocusRingInset - 1, y = Control::kFocusRingInset +
                                                       Control::kFocusRingRadius;
    const cg::Rect band =
        v.convert(cg::Rect(x, y, Control::kFocusRingWidth + 3, v.bounds().height() - 2 * y),
                  nullptr);
    if (window.contains(band)) out.emplace_back(nearestIdentifier(&v) + " (focus ring)", band);
  }
  for (const auto& sub : v.subviews()) collectImages(*sub, window, out);
}

}  // namespace

std::vector<std::string> Driver::lowContrastFrames(
    const std::vector<std::pair<std::string, cg::Rect>>& frames, double minimumRatio) {
  std::vector<std::string> out;
  if (frames.empty()) return out;
  constexpr double kScale = 3;  // glyph strokes wide enough for fully covered pixels
  const auto rendered = Renderer::render(*window_, kScale);
  // drawnContrast reads four bytes a pixel and luminance expects sRGB, so the picture is brought
  // to that layout whatever the renderer returned.
  const auto picture =
      rendered ? rendered->converted(cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                     cg::ColorSpace::sRGB())
               : nullptr;
  // A failed rendering is returned as an entry, because an empty list would mean that every frame
  // passed.
  if (!picture) return {"the window could not be rendered"};
  for (const auto& [name, inWindow] : frames) {
    const cg::Rect frame = inWindow.intersection(window_->bounds());
    const cg::Rect pixels(frame.minX() * kScale, frame.minY() * kScale, frame.width() * kScale,
                          frame.height() * kScale);
    const double ratio = drawnContrast(*picture, pixels);
    // A ratio equal to the minimum passes. The text is rounded, so 4.496 against a minimum of 4.5
    // is listed as 4.50.
    if (ratio < minimumRatio) {
      char shown[16];
      std::snprintf(shown, sizeof shown, "%.2f", ratio);
      out.push_back(name + ": " + shown);
    }
  }
  return out;
}

std::vector<std::string> Driver::lowContrastTexts(const View& root, double minimumRatio,
                                                  size_t* checked) {
  runUntilIdle();
  std::vector<std::pair<std::string, cg::Rect>> texts;
  collectTexts(root, window_->bounds(), texts);
  if (checked) *checked = texts.size();
  return lowContrastFrames(texts, minimumRatio);
}

std::vector<std::string> Driver::lowContrastImages(const View& root, double minimumRatio,
                                                   size_t* checked) {
  runUntilIdle();
  std::vector<std::pair<std::string, cg::Rect>> images;
  collectImages(root, window_->bounds(), images);
  if (checked) *checked = images.size();
  return lowContrastFrames(images, minimumRatio);
}

std::vector<std::string> Driver::clippedTexts() {
  runUntilIdle();
  std::vector<std::string> out;
  collectClipped(*window_, window_->bounds(), out);
  return out;
}

cg::Point Driver::centerOf(const View& v) {
  const cg::Rect b = v.bounds();
  return v.convert(cg::Point{b.midX(), b.midY()}, nullptr);
}

// Delivers one phase and does not idle, so two fingers can move at the same instant of the clock.
void Driver::touch(int64_t finger, Touch::Phase phase, cg::Point p) {
  window_->handleTouch(finger, phase, p, timing::now());
}

void Driver::tap(cg::Point p) {
  touch(0, Touch::Phase::began, p);
  advance(0.05);
  touch(0, Touch::Phase::ended, p);
  runUntilIdle();
}

// require() idles first, so the centre comes from a settled layout. Only the centre is checked
// against the window: a view covered by another still passes, and the touch goes wherever the
// window delivers it.
cg::Point Driver::reachableCenterOf(const std::string& id) {
  const cg::Point p = centerOf(*require(id));
  if (!window_->bounds().contains(p))
    throw fnd::Error("driver: the view \"" + id + "\" lies outside the window, its centre at (" +
                     std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
  return p;
}

void Driver::tap(const std::string& id) { tap(reachableCenterOf(id)); }

void Driver::doubleTap(const std::string& id) {
  const cg::Point p = reachableCenterOf(id);
  tap(p);
  advance(0.1);
  tap(p);
}

void Driver::longPress(const std::string& id, double seconds) {
  const cg::Point p = reachableCenterOf(id);
  touch(0, Touch::Phase::began, p);
  advance(seconds);
  touch(0, Touch::Phase::ended, p);
  runUntilIdle();
}

void Driver::drag(cg::Point from, cg::Point to, int steps) {
  steps = std::max(1, steps);
  touch(0, Touch::Phase::began, from);
  for (int i = 1; i <= steps; ++i) {
    // Time passes before each move, which gives the finger a speed: 100 points in 10 steps is 10
    // points each 1/60 s, or 600 points a second.
    advance(kFrame);
    const double t = double(i) / steps;
    touch(0, Touch::Phase::moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  // No time passes between the last move and the release, so the finger lifts at the speed of the
  // drag.
  touch(0, Touch::Phase::ended, to);
  runUntilIdle();
}

void Driver::drag(const std::string& id, cg::Vector delta, int steps) {
  const cg::Point c = reachableCenterOf(id);
  drag(c, {c.x + delta.dx, c.y + delta.dy}, steps);
}

void Driver::scroll(const std::string& id, cg::Vector delta) {
  // The content follows the finger, so the sign is turned: a delta of (0, 100) moves the finger
  // 100 points up over 20 frames.
  drag(id, {-delta.dx, -delta.dy}, 20);
  advance(0.5);
}

void Driver::pinch(const std::string& id, double scale, int steps) {
  pinch(reachableCenterOf(id), scale, steps);
}

void Driver::pinch(cg::Point c, double scale, int steps) {
  steps = std::max(1, steps);
  const double r0 = 40;
  touch(0, Touch::Phase::began, {c.x - r0, c.y});
  touch(1, Touch::Phase::began, {c.x + r0, c.y});
  double r = r0;
  for (int i = 1; i <= steps; ++i) {
    advance(kFrame);
    // The radius changes evenly from 40: with scale 2 and 10 steps it is 60 after the fifth and 80
    // after the last, so the fingers go from 80 to 160 points apart.
    r = r0 * (1 + (scale - 1) * double(i) / steps);
    touch(0, Touch::Phase::moved, {c.x - r, c.y});
    touch(1, Touch::Phase::moved, {c.x + r, c.y});
  }
  touch(0, Touch::Phase::ended, {c.x - r, c.y});
  touch(1, Touch::Phase::ended, {c.x + r, c.y});
  runUntilIdle();
}

void Driver::rotate(const std::string& id, double radians, int steps) {
  steps = std::max(1, steps);
  const cg::Point c = reachableCenterOf(id);
  const double r = 40;
  // side picks the finger: -1 starts left of the centre, 1 right of it, and they stay opposite
  // each other. At a = pi / 2 the right finger has moved to 40 points below the centre.
  auto at = [&](double a, double side) {
    return cg::Point{c.x + side * r * std::cos(a), c.y + side * r * std::sin(a)};
  };
  touch(0, Touch::Phase::began, at(0, -1));
  touch(1, Touch::Phase::began, at(0, 1));
  double a = 0;
  for (int i = 1; i <= steps; ++i) {
    advance(kFrame);
    a = radians * double(i) / steps;
    touch(0, Touch::Phase::moved, at(a, -1));
    touch(1, Touch::Phase::moved, at(a, 1));
  }
  touch(0, Touch::Phase::ended, at(a, -1));
  touch(1, Touch::Phase::ended, at(a, 1));
  runUntilIdle();
}

void Driver::type(const std::string& text) {
  window_->handleText(text);
  runUntilIdle();
}

void Driver::backspace() {
  window_->handleBackspace();
  runUntilIdle();
}

bool Driver::escape() {
  const bool handled = window_->handleEscape();
  advance(1);  // the dismissal's transition
  return handled;
}

bool Driver::press(Key key, unsigned modifiers) {
  const bool taken = window_->handleKey(key, modifiers);
  // Escape and Enter may start a transition, which gets a second to finish; with 0 the call still
  // idles.
  advance(key == Key::escape || key == Key::enter ? 1 : 0);
  return taken;
}

bool Driver::wheel(const std::string& id, cg::Vector notches, unsigned modifiers) {
  return wheel(reachableCenterOf(id), notches, modifiers);
}

bool Driver::wheel(cg::Point windowPoint, cg::Vector notches, unsigned modifiers) {
  const bool moved = window_->handleWheel(windowPoint, notches, modifiers);
  runUntilIdle();
  return moved;
}

std::shared_ptr<AlertController> Driver::alert() const {
  return std::dynamic_pointer_cast<AlertController>(topViewController());
}

bool Driver::chooseAlertAction(const std::string& title) {
  auto a = alert();
  if (!a) return false;
  for (size_t i = 0; i < a->actions().size(); ++i) {
    // The first action with the title decides: if it cannot be chosen, a later one of the same
    // name is not tried.
    if (a->actions()[i]->title() != title) continue;
    if (!a->choose(i)) return false;
    advance(0.5);
    return true;
  }
  return false;
}

void Driver::requestQuit(bool canAsk) {
  *quitAgreed_ = false;
  // The callback shares the flag instead of holding the driver, so an answer that comes after the
  // driver is gone still writes to live memory.
  Application::shared().requestTermination(canAsk, [agreed = quitAgreed_] { *agreed = true; });
  runUntilIdle();
}

bool Driver::screenshot(const std::string& path, std::optional<double> scale) {
  runUntilIdle();
  return Renderer::writePNG(*window_, scale.value_or(Screen::main().scale), path);
}

}  // namespace ui
