#include "platform/uikit/Host.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/Image.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/StopSignals.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/XDensity.h"
#include "platform/uikit/testdata/HostQuit.h"
#include "platform/uikit/testdata/PrivateDisplay.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace ui {
namespace {

std::filesystem::path outputDir() {
  const char* home = std::getenv("MIRVOK_HOME");
  std::filesystem::path p = home ? home : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(p);
  return p;
}

TEST(HostTest, ArgumentsAndWindow) {
  const char* argv[] = {"mirvok", "--headless", "--screenshot", "/tmp/x.png", "--other"};
  const auto o = Host::parseArguments(5, argv);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.screenshotPath, "/tmp/x.png");
  auto w = Host::makeWindow();
  EXPECT_EQ(w->bounds(), cg::Rect(0, 0, 390, 844));
  EXPECT_EQ(w->screenSafeAreaInsets(), (EdgeInsets{47, 0, 34, 0}));
}

TEST(HostTest, MinimisingSendsTheAppToTheBackgroundAndRestoringBringsItBack) {
  Application::shared().reset();
  std::vector<std::string> posted;
  std::vector<fnd::ObserverToken> tokens;
  for (const char* name :
       {kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification,
        kApplicationDidBecomeActiveNotification})
    tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, nullptr,
        [&posted, name](const fnd::Notification&) { posted.push_back(name); }));
  Host::windowMinimized(true);
  EXPECT_EQ(Application::shared().applicationState(), Application::State::background);
  Host::windowMinimized(true);  // once only
  Host::windowMinimized(false);
  EXPECT_EQ(Application::shared().applicationState(), Application::State::active);
  EXPECT_EQ(posted, (std::vector<std::string>{kApplicationDidEnterBackgroundNotification,
                                              kApplicationWillEnterForegroundNotification,
                                              kApplicationDidBecomeActiveNotification}));
  Application::shared().reset();
}

TEST(HostTest, HeadlessRunWritesAScreenshotWhenIdle) {
  auto window = Host::makeWindow();
  window->setRootViewController(ViewController::make());
  Host::Options o;
  o.headless = true;
  o.screenshotPath = (outputDir() / "headless.png").string();
  o.idleSeconds = 0.1;
  std::filesystem::remove(o.screenshotPath);
  EXPECT_EQ(Host::run(window, o), 0);
  EXPECT_TRUE(std::filesystem::exists(o.screenshotPath));
  o.screenshotPath = "/nonexistent-dir/x.png";
  EXPECT_EQ(Host::run(window, o), 1);
}

TEST(HostTest, AStopAskedForBeforeTheRunEndsItAtOnceAndOnlyIt) {
  auto window = Host::makeWindow();
  window->setRootViewController(ViewController::make());
  Host::Options o;
  o.headless = true;
  Host::stop();
  {
    test::HostWatchdog watchdog;
    EXPECT_EQ(Host::run(window, o), 0);
    EXPECT_FALSE(watchdog.fired());
  }
  // The next run turns until it is done: here, until it has written its screenshot.
  o.screenshotPath = (outputDir() / "after-stop.png").string();
  o.idleSeconds = 0.1;
  std::filesystem::remove(o.screenshotPath);
  EXPECT_EQ(Host::run(window, o), 0);
  EXPECT_TRUE(std::filesystem::exists(o.screenshotPath));
}

TEST(HostTest, TheScaleSettingTakesOneToThree) {
  struct Case {
    const char* text;
    std::optional<double> scale;
  };
  for (const Case c :
       {Case{"1", 1.0}, Case{"1.5", 1.5}, Case{"2", 2.0}, Case{"3", 3.0}, Case{"0", std::nullopt},
        Case{"-2", std::nullopt}, Case{"4", std::nullopt}, Case{"2x", std::nullopt},
        Case{"two", std::nullopt}, Case{"nan", std::nullopt}, Case{"", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    fnd::LogCapture log;
    EXPECT_EQ(Host::parseScale(c.text), c.scale);
    EXPECT_EQ(log.records().empty(), c.scale.has_value());
  }
  setenv("MIRVOK_SCALE", "1.5", 1);
  const char* argv[] = {"mirvok"};
  EXPECT_EQ(Host::parseArguments(1, argv).scale, 1.5);
  unsetenv("MIRVOK_SCALE");
  EXPECT_EQ(Host::parseArguments(1, argv).scale, std::nullopt);
}

TEST(HostTest, TheScaleIsTheDesktopsFirstHintToTheNearestHalf) {
  using Hints = Host::ScaleHints;
  const auto hints = [](auto change) {
    Hints h;
    change(h);
    return h;
  };
  struct Case {
    const char* name;
    Hints hints;
    double scale;
  };
  for (const Case& c : {
           Case{"nothing known", Hints{}, 1},
           Case{"an ordinary screen", hints([](Hints& h) { h.displayDpi = 96; }), 1},
           Case{"a dense screen", hints([](Hints& h) { h.displayDpi = 192; }), 2},
           Case{"between", hints([](Hints& h) { h.displayDpi = 150; }), 1.5},
           Case{"denser than any phone", hints([](Hints& h) { h.displayDpi = 480; }), 3},
           Case{"Xft.dpi over the display's",
                hints([](Hints& h) { h.xftDpi = 192, h.displayDpi = 96; }), 2},
           Case{"QT_SCALE_FACTOR over Xft.dpi",
                hints([](Hints& h) { h.qtScaleFactor = "1.4", h.xftDpi = 192; }), 1.5},
           Case{"GDK_SCALE over QT_SCALE_FACTOR",
                hints([](Hints& h) { h.gdkScale = "2", h.qtScaleFactor = "1"; }), 2},
           Case{"an unreadable GDK_SCALE is passed over",
                hints([](Hints& h) { h.gdkScale = "big", h.xftDpi = 144; }), 1.5},
           Case{"the setting over all",
                hints([](Hints& h) { h.setting = 1.5, h.gdkScale = "3", h.xftDpi = 96; }), 1.5},
           Case{"the desktop scales already",
                hints([](Hints& h) { h.desktopFactor = 2, h.setting = 1; }), 2},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(Host::preferredScale(c.hints), c.scale);
  }
}

TEST(HostTest, AScaleThatDoesNotFitIsLoweredToTheLargestThatDoesCountingTheFrame) {
  const cg::Size phone{390, 844};
  struct Case {
    double scale, areaWidth, areaHeight, frameWidth, frameHeight, fitting;
  };
  for (const Case c : {Case{2, 2560, 1970, 0, 0, 2}, Case{2, 1920, 1200, 0, 0, 1},
                       Case{1.5, 1920, 1200, 0, 0, 1}, Case{3, 2560, 1600, 0, 0, 1.5},
                       Case{2, 1920, 1688, 0, 0, 2}, Case{2, 2560, 1700, 2, 30, 1.5},
                       Case{1, 1366, 768, 0, 0, 0.9}, Case{1, 1366, 768, 2, 30, 0.87},
                       Case{1.5, 1366, 740, 2, 30, 0.84}, Case{1, 1920, 874, 2, 30, 1},
                       Case{2, 700, 600, 0, 0, Host::kSmallestScale}}) {
    SCOPED_TRACE(std::to_string(c.scale) + " in " + std::to_string(c.areaHeight) + " with " +
                 std::to_string(c.frameHeight));
    EXPECT_DOUBLE_EQ(Host::fittingScale(c.scale, phone, {c.areaWidth, c.areaHeight},
                                        {c.frameWidth, c.frameHeight}),
                     c.fitting);
  }
}

// On a desktop faked over SDL's dummy display, the window and its title bar lie inside the work
// area, whether the window manager tells the frame before the window shows or only after.
TEST(HostTest, TheWindowWithItsFrameFitsTheWorkArea) {
  const double before = Screen::main().scale;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const EdgeInsets titleBar{28, 1, 2, 1};
  struct Case {
    const char* name;
    cg::Rect area;
    double setting;
    bool frameToldBeforeMapping;
    double openedScale;  // the screen's, as the app starts
  };
  for (const Case& c : {Case{"1366 × 768", {0, 0, 1366, 768}, 1, true, 0.87},
                        Case{"1366 × 768 under a panel", {0, 28, 1366, 740}, 1, true, 0.84},
                        Case{"1366 × 768, the frame told late", {0, 0, 1366, 768}, 1, false, 0.9},
                        Case{"2560 × 1700 at 2", {0, 0, 2560, 1700}, 2, true, 1.5}}) {
    SCOPED_TRACE(c.name);
    Host::fakeDesktop(Host::Desktop{c.area, titleBar, c.frameToldBeforeMapping});
    Host::Options o;
    o.scale = c.setting;
    Host::openDisplay(o);
    EXPECT_DOUBLE_EQ(Screen::main().scale, c.openedScale);
    auto window = Host::makeWindow();
    window->setRootViewController(ViewController::make());
    std::optional<cg::Rect> shown;
    fnd::DispatchQueue::main()->asyncAfter(0.3, [&] {
      shown = Host::windowWithFrame();
      Host::stop();
    });
    {
      test::HostWatchdog watchdog;
      EXPECT_EQ(Host::run(window, o), 0);
      EXPECT_FALSE(watchdog.fired());
    }
    ASSERT_TRUE(shown);
    EXPECT_TRUE(c.area.contains(*shown)) << shown->origin.x << "," << shown->origin.y << " "
                                         << shown->size.width << " × " << shown->size.height;
  }
  Host::fakeDesktop(std::nullopt);
  unsetenv("SDL_VIDEODRIVER");
  Screen::main().scale = before;
}

TEST(HostTest, XftDpiIsReadFromTheXResources) {
  struct Case {
    const char* resources;
    double dpi;
  };
  for (const Case c : {Case{"Xft.dpi:\t192\n", 192}, Case{"Xcursor.size: 24\nXft.dpi: 144\n", 144},
                       Case{"Xft.antialias:\t1\n", 0}, Case{"Xft.dpi:\tnone\n", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.resources);
    EXPECT_DOUBLE_EQ(xftDpiOfResources(c.resources), c.dpi);
  }
}

// Headless, the setting is the screen's scale, and the screenshot is drawn at it.
TEST(HostTest, AHeadlessScreenshotIsDrawnAtTheSetScale) {
  const double before = Screen::main().scale;
  Host::Options o;
  o.headless = true;
  o.scale = 2;
  Host::openDisplay(o);
  EXPECT_EQ(Screen::main().scale, 2);
  auto window = Host::makeWindow();
  window->setRootViewController(ViewController::make());
  o.screenshotPath = (outputDir() / "scale2.png").string();
  o.idleSeconds = 0.1;
  ASSERT_EQ(Host::run(window, o), 0);
  const auto png = cg::ImageSource::createWithURL(o.screenshotPath);
  ASSERT_TRUE(png);
  const auto image = png->createImage(0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 780u);
  EXPECT_EQ(image->height(), 1688u);
  Screen::main().scale = before;
}

// Answers the first request to end with no, asking the same way again, and the second with yes.
struct SecondTimeDelegate : ApplicationDelegate {
  explicit SecondTimeDelegate(test::Quit how) : how(how) {}
  void shouldTerminate(Application&, bool canAsk, std::function<void(bool)> reply) override {
    asked.push_back(canAsk);
    if (asked.size() == 1) test::queueQuit(how);
    reply(asked.size() > 1);
  }
  test::Quit how;
  std::vector<bool> asked;  // whether each request could ask
};

// In a window of SDL's dummy driver: the window's close button, the desktop's quit and Ctrl+Q
// each ask the app, whose no keeps the loop running; it ends cleanly once the app agrees.
TEST(HostTest, ClosingTheWindowOrCtrlQAsksTheAppAndEndsTheLoopOnceItAgrees) {
  const double before = Screen::main().scale;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const auto how : {test::Quit::closeWindow, test::Quit::desktopQuit, test::Quit::controlQ}) {
    SCOPED_TRACE(test::nameOf(how));
    Host::Options o;
    Host::openDisplay(o);
    auto window = Host::makeWindow();
    window->setRootViewController(ViewController::make());
    auto delegate = std::make_shared<SecondTimeDelegate>(how);
    Application::shared().delegate = delegate;
    test::queueQuit(how);
    {
      test::HostWatchdog watchdog;
      EXPECT_EQ(Host::run(window, o), 0);
      EXPECT_FALSE(watchdog.fired());
    }
    EXPECT_EQ(delegate->asked, (std::vector<bool>{true, true}));
    Application::shared().reset();
  }
  unsetenv("SDL_VIDEODRIVER");
  Screen::main().scale = before;
}

// Files dragged from the desktop: the desktop may drop them on the window only while a screen
// takes them, and those dropped reach that screen.
TEST(HostTest, DroppedFilesReachTheScreenThatTakesThemAndElseAreRefused) {
  const double before = Screen::main().scale;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const std::vector<std::string> files{"/tmp/a.jpg", "/tmp/b c.png"};
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes ? "a screen that takes files" : "none");
    Host::Options o;
    o.scale = 1;
    Host::openDisplay(o);
    auto window = Host::makeWindow();
    auto root = ViewController::make();
    window->setRootViewController(root);
    std::vector<std::string> dropped;
    if (takes) setFileDropTarget(*root->view(), {nullptr, [&](const auto& p) { dropped = p; }});
    std::optional<Uint8> offered;
    fnd::DispatchQueue::main()->asyncAfter(0.2, [&] {
      offered = SDL_EventState(SDL_DROPFILE, SDL_QUERY);
      for (const auto& file : files) {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(file.c_str());
        if (SDL_PushEvent(&e) != 1) SDL_free(e.drop.file);  // refused: not queued
      }
      SDL_Event complete{};
      complete.type = SDL_DROPCOMPLETE;
      SDL_PushEvent(&complete);
      fnd::DispatchQueue::main()->asyncAfter(0.2, [] { Host::stop(); });
    });
    {
      test::HostWatchdog watchdog;
      EXPECT_EQ(Host::run(window, o), 0);
      EXPECT_FALSE(watchdog.fired());
    }
    EXPECT_EQ(offered, takes ? SDL_ENABLE : SDL_DISABLE);
    EXPECT_EQ(dropped, takes ? files : std::vector<std::string>{});
  }
  unsetenv("SDL_VIDEODRIVER");
  Screen::main().scale = before;
}

// Replies yes on the main queue's next turn, as an app that saves first does.
struct LaterDelegate : ApplicationDelegate {
  void shouldTerminate(Application&, bool canAsk, std::function<void(bool)> reply) override {
    asked.push_back(canAsk);
    fnd::DispatchQueue::main()->async([reply] { reply(true); });
  }
  std::vector<bool> asked;
};

// SIGTERM (a session's logout) asks the app to end without a question, and the loop ends once
// it has agreed. Each test runs in a process of its own, so the signals are blocked in every
// thread before the signal is sent.
TEST(HostTest, SigtermAsksTheAppWithoutAQuestionAndEndsTheLoopOnceItAgrees) {
  StopSignals signals;
  auto delegate = std::make_shared<LaterDelegate>();
  Application::shared().delegate = delegate;
  Host::Options o;
  o.headless = true;
  auto window = Host::makeWindow();
  window->setRootViewController(ViewController::make());
  kill(getpid(), SIGTERM);  // pending until the run waits for it
  {
    test::HostWatchdog watchdog;
    EXPECT_EQ(signals.run(window, o), 0);
    EXPECT_FALSE(watchdog.fired());
  }
  EXPECT_EQ(delegate->asked, std::vector<bool>{false});
  Application::shared().reset();
}

// SDL's wheel and keys as the host hands them on: right is right (a flipped wheel's too), and
// the editing keys and the clipboard reach the field being edited.
TEST(HostTest, TheWheelAndTheEditingKeysReachTheWindowAsTheDesktopMeansThem) {
  const double before = Screen::main().scale;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Host::Options o;
  o.scale = 1;
  Host::openDisplay(o);
  auto window = Host::makeWindow();
  auto root = ViewController::make();
  window->setRootViewController(root);
  auto strip = ScrollView::make(cg::Rect(0, 100, 390, 120));
  strip->contentInsetAdjustmentBehavior = ContentInsetAdjustmentBehavior::never;
  strip->setContentSize({1560, 120});
  root->view()->addSubview(strip);
  auto field = TextField::make(cg::Rect(20, 400, 340, 30));
  field->setText("abc");
  root->view()->addSubview(field);
  window->layoutIfNeeded();
  ASSERT_TRUE(field->becomeFirstResponder());

  const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 195, e.motion.y = 160;
  push(e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.x = 1, e.wheel.preciseX = 1, e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  push(e);
  e.wheel.x = -1, e.wheel.preciseX = -1, e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  push(e);
  const auto key = [&](SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = sym;
    k.key.keysym.mod = mod;
    push(k);
  };
  key(SDLK_HOME);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "\u00c9");
  push(text);
  key(SDLK_a, KMOD_LCTRL);
  key(SDLK_c, KMOD_LCTRL);
  key(SDLK_DELETE);
  key(SDLK_v, KMOD_LCTRL);
  key(SDLK_LEFT);
  key(SDLK_LEFT, KMOD_LSHIFT);
  test::queueQuit(test::Quit::desktopQuit);
  {
    test::HostWatchdog watchdog;
    EXPECT_EQ(Host::run(window, o), 0);
    EXPECT_FALSE(watchdog.fired());
  }
  EXPECT_DOUBLE_EQ(strip->contentOffset().x, 2 * Window::kWheelStep);
  EXPECT_EQ(field->text(), "\u00c9abc");
  EXPECT_EQ(field->selectedRange(), (TextField::Range{3, 1}));
  EXPECT_EQ(Pasteboard::general().string(), "\u00c9abc");
  unsetenv("SDL_VIDEODRIVER");
  Screen::main().scale = before;
}

// The window manager's fullscreen or maximise grows the window (a size change from the desktop):
// the screen's picture is drawn centred in it at the largest scale up to the desktop's that fits,
// the screen's scale and the window's traits follow, and a click lands where the picture shows
// the button. Back at its own size it fills the window again.
TEST(HostTest, AWindowGrownByTheWindowManagerCentresThePictureAtTheScaleThatFits) {
  const double before = Screen::main().scale;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // A screen that holds the window at each setting.
  Host::fakeDesktop(Host::Desktop{{0, 0, 2560, 2000}, {}, true});
  struct Case {
    const char* name;
    double setting;
    int width, height;     // the window's new size
    double scale;          // drawn at
    cg::Rect content;      // where the picture lies in the window
  };
  for (const Case& c : {
           Case{"fullscreen at 1", 1, 1920, 1080, 1, {765, 118, 390, 844}},
           Case{"fullscreen at 2", 2, 2560, 2000, 2, {890, 156, 780, 1688}},
           Case{"maximised at 2 under a panel", 2, 1920, 1050, 1, {765, 103, 390, 844}},
           Case{"made smaller than the picture", 1, 600, 700, 0.82, {140, 4, 320, 692}},
       }) {
    SCOPED_TRACE(c.name);
    Host::Options o;
    o.scale = c.setting;
    Host::openDisplay(o);
    auto window = Host::makeWindow();
    auto root = ViewController::make();
    window->setRootViewController(root);
    auto button = Button::make(Button::Type::system, cg::Rect(300, 700, 60, 40));
    int pressed = 0;
    button->addAction(controlEvent::touchUpInside, [&](Control&) { ++pressed; });
    root->view()->addSubview(button);
    const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    const auto resize = [&](int width, int height) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
      e.window.data1 = width, e.window.data2 = height;
      push(e);
    };
    // A click at a point of the window.
    const auto click = [&](cg::Point at) {
      SDL_Event e{};
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = int(at.x), e.button.y = int(at.y);
      push(e);
      e.type = SDL_MOUSEBUTTONUP;
      push(e);
    };
    std::optional<cg::Rect> grown, restored;
    double grownScale = 0, grownTraits = 0;
    int pressedGrown = 0;
    resize(c.width, c.height);
    fnd::DispatchQueue::main()->asyncAfter(0.2, [&] {
      grown = Host::contentFrame();
      grownScale = Screen::main().scale;
      grownTraits = window->windowTraits().displayScale;
      // The button's centre, (330, 720) in points, where the picture shows it.
      if (grown) click({grown->minX() + 330 * c.scale, grown->minY() + 720 * c.scale});
      fnd::DispatchQueue::main()->asyncAfter(0.2, [&] {
        pressedGrown = pressed;
        resize(int(std::lround(390 * c.setting)), int(std::lround(844 * c.setting)));
        fnd::DispatchQueue::main()->asyncAfter(0.2, [&] {
          restored = Host::contentFrame();
          Host::stop();
        });
      });
    });
    {
      test::HostWatchdog watchdog;
      EXPECT_EQ(Host::run(window, o), 0);
      EXPECT_FALSE(watchdog.fired());
    }
    ASSERT_TRUE(grown && restored);
    EXPECT_EQ(*grown, c.content);
    EXPECT_DOUBLE_EQ(grownScale, c.scale);
    EXPECT_DOUBLE_EQ(grownTraits, c.scale);
    EXPECT_EQ(pressedGrown, 1);
    EXPECT_EQ(*restored, cg::Rect(0, 0, std::lround(390 * c.setting), std::lround(844 * c.setting)));
    EXPECT_DOUBLE_EQ(Screen::main().scale, c.setting);
  }
  Host::fakeDesktop(std::nullopt);
  unsetenv("SDL_VIDEODRIVER");
  Screen::main().scale = before;
}

// Squares of 4 pixels, black and white: a picture whose every edge shows a blur.
std::shared_ptr<const Image> fineDetail(int64_t pixels) {
  auto bitmap = cg::Bitmap::make(size_t(pixels), size_t(pixels),
                                 cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                 cg::ColorSpace::sRGB());
  for (size_t y = 0; y < size_t(pixels); ++y)
    for (size_t x = 0; x < size_t(pixels); ++x) {
      uint8_t* p = bitmap->row(y) + x * 4;
      p[0] = p[1] = p[2] = ((x / 4 + y / 4) % 2) ? 255 : 0;
      p[3] = 255;
    }
  return Image::make(*bitmap->takeImage());
}

// In a real window (an X server of the test's own), a picture that fades in as the gallery's
// thumbnails do (a third of the width at a fraction of a point, decoded at its pixels, its
// selection overlay inside it), sliding in as it fades so that every frame before the end
// differs from it, is shown as the settled window draws it once the animation has ended: edge
// for edge, at scales 1, 1.5 and 2, read back from the screen.
TEST(HostTest, AFadedInPictureIsShownSharpOnceItsAnimationEnds) {
  // The X libraries SDL loads and unloads again leave leaks LeakSanitizer cannot name, as in the
  // desktop test; the host's own code is checked for leaks by the headless tests.
#ifdef __SANITIZE_ADDRESS__
  __lsan::ScopedDisabler unnamedLeaksOfTheXLibraries;
#endif
  const double before = Screen::main().scale;
  test::PrivateDisplay x(1600, 2000, (outputDir() / "Xvfb.log").string());
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start (package xvfb)";
  setenv("DISPLAY", x.name().c_str(), 1);
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    Host::Options o;
    o.scale = scale;
    Host::openDisplay(o);
    ASSERT_DOUBLE_EQ(Screen::main().scale, scale);
    auto window = Host::makeWindow();
    auto root = ViewController::make();
    window->setRootViewController(root);
    root->view()->setBackgroundColor(Color::white(1));
    const cg::Rect cell(4, 227, (390 - 16) / 3.0, (390 - 16) / 3.0);
    auto picture = ImageView::make(cell);
    picture->setImage(fineDetail(std::lround(cell.width() * scale)));
    picture->addSubview(View::make(picture->bounds()));
    picture->setAlpha(0);
    picture->setFrame(cell.offsetBy(40, 0));
    root->view()->addSubview(picture);
    // The screen against the settled window over the picture's pixels (the settled picture is
    // blue first): how many differ by more than 8 levels, and the darkest and lightest shown.
    struct Seen {
      std::optional<cg::Rect> placed;
      cg::Size settled;
      size_t bytes = 0, off = 0, count = 0;
      int darkest = 255, lightest = 0;
      bool sharp() const {
        return count > 0 && off <= count / 200 && darkest <= 8 && lightest >= 247;
      }
    } seen;
    const auto look = [&] {
      seen = {};
      seen.placed = Host::windowWithFrame();
      const auto settled = Renderer::render(*window, scale);
      if (!seen.placed || !settled) return;
      seen.settled = {double(settled->width()), double(settled->height())};
      if (seen.placed->size != seen.settled) return;
      const auto shown = x.pixels(int(seen.placed->minX()), int(seen.placed->minY()),
                                  int(seen.placed->width()), int(seen.placed->height()));
      seen.bytes = shown.size();
      if (shown.size() != settled->width() * settled->height() * 3) return;
      for (size_t y = size_t(std::ceil(cell.minY() * scale)); y < size_t(cell.maxY() * scale); ++y)
        for (size_t column = size_t(std::ceil(cell.minX() * scale));
             column < size_t(cell.maxX() * scale); ++column) {
          const uint8_t* want = settled->row(y) + column * 4;
          const uint8_t* got = shown.data() + (y * settled->width() + column) * 3;
          ++seen.count;
          if (std::abs(int(want[2]) - got[0]) > 8 || std::abs(int(want[1]) - got[1]) > 8 ||
              std::abs(int(want[0]) - got[2]) > 8)
            ++seen.off;
          seen.darkest = std::min(seen.darkest, int(got[1]));
          seen.lightest = std::max(seen.lightest, int(got[1]));
        }
    };
    // Once the animation has ended the screen is read until it shows the settled window, for
    // up to 3 s: a loaded machine may draw the last picture late, one that never draws it fails.
    std::function<void(double)> lookUntilSharp = [&](double end) {
      look();
      if (seen.sharp() || fnd::Clock::now() > end) {
        Host::stop();
        return;
      }
      fnd::DispatchQueue::main()->asyncAfter(0.05, [&, end] { lookUntilSharp(end); });
    };
    fnd::DispatchQueue::main()->asyncAfter(0.3, [&] {
      View::animate(0.2, 0, animationOption::curveLinear, [&] {
        picture->setAlpha(1);
        picture->setFrame(cell);
      });
      const double end = fnd::Clock::now() + 0.2 + 3;
      fnd::DispatchQueue::main()->asyncAfter(0.3, [&, end] { lookUntilSharp(end); });
    });
    {
      test::HostWatchdog watchdog;
      EXPECT_EQ(Host::run(window, o), 0);
      EXPECT_FALSE(watchdog.fired());
    }
    ASSERT_TRUE(seen.placed);
    ASSERT_EQ(seen.placed->size, seen.settled);
    ASSERT_EQ(seen.bytes, size_t(seen.settled.width * seen.settled.height * 3));
    EXPECT_LE(seen.off, seen.count / 200) << seen.off << " of " << seen.count << " pixels differ";
    EXPECT_LE(seen.darkest, 8);
    EXPECT_GE(seen.lightest, 247);
  }
  unsetenv("DISPLAY");
  Screen::main().scale = before;
}

}  // namespace
}  // namespace ui
