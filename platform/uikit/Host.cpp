#include "platform/uikit/Host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SessionBus.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/FileChooserPortal.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Timing.h"
#include "platform/uikit/XDensity.h"
#include "platform/uikit/XWindowBackground.h"

namespace ui {
namespace {
std::atomic<bool> gStop{false};
std::atomic<bool> gRaise{false};

const fnd::Logger& logger() {
  static fnd::Logger l("com.mirvok.uikit", "host");
  return l;
}

std::string bundleDir() {
  if (const char* b = std::getenv("MIRVOK_BUNDLE"); b && *b) return b;
#ifdef MIRVOK_DEFAULT_BUNDLE
  return MIRVOK_DEFAULT_BUNDLE;
#else
  return "bundle";
#endif
}

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  double scale = 1;          // pixels per point
  double unitsPerPoint = 1;  // the window's coordinates (mouse) per point
  double wanted = 1;         // the desktop's scale, before fitting the work area
  double desktopFactor = 1;  // pixels the desktop draws per window unit
  cg::Size units;            // the window's size in window units at scale 1
  cg::Point contentOrigin;   // where the picture lies in a window grown past it, in window units
  bool exposed = true;       // the desktop showed the window again: present once more
  bool shown = false;        // mapped: it is shown only with its first picture drawn
  bool pictureBackground = false;  // the first picture is the X window's background
  cg::Size area;             // the work area, in window units (none: unknown)
  std::vector<std::string> droppedFiles;  // of the drop under way
  SDL_Point areaOrigin{};
  ~SdlWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// The window openDisplay made, until run() takes it.
std::unique_ptr<SdlWindow>& openedWindow() {
  static std::unique_ptr<SdlWindow> w;
  return w;
}
bool gDisplayOpened = false;
std::optional<Host::Desktop> gFakeDesktop;
SdlWindow* gWindow = nullptr;  // opened or running

int windowWidth(const SdlWindow& w) { return int(std::lround(w.units.width * w.scale)); }
int windowHeight(const SdlWindow& w) { return int(std::lround(w.units.height * w.scale)); }

// The window is now `size` (window units): the window manager's fullscreen or maximise, or a
// resize. The picture is drawn at the largest scale up to the desktop's at which it fits, centred,
// the rest of the window in its ground colour; at its own size it fills the window as before.
void fitToWindow(SdlWindow& w, cg::Size size) {
  if (size.width <= 0 || size.height <= 0) return;
  if (int(size.width) != windowWidth(w) || int(size.height) != windowHeight(w)) {
    w.scale = Host::fittingScale(w.wanted, w.units, size);
    w.unitsPerPoint = w.scale / w.desktopFactor;
  }
  w.contentOrigin = {std::max(0.0, std::floor((size.width - windowWidth(w)) / 2)),
                     std::max(0.0, std::floor((size.height - windowHeight(w)) / 2))};
  w.exposed = true;
}

// The frame the window manager puts round the window, in window units: none until known (a
// frame of zero is a window manager that draws none, or none running).
std::optional<EdgeInsets> frameOf(SDL_Window* window, bool mapped) {
  if (gFakeDesktop)
    return mapped || gFakeDesktop->frameToldBeforeMapping ? std::optional(gFakeDesktop->frame)
                                                          : std::nullopt;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (mapped) {
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return std::nullopt;
    return EdgeInsets{double(top), double(left), double(bottom), double(right)};
  }
  // Before the window maps, X window managers tell the frame they will give it when asked.
  int extents[4] = {};
  if (!requestXFrameExtents(window, 0.5, extents)) return std::nullopt;
  return EdgeInsets{double(extents[0]), double(extents[1]), double(extents[2]), double(extents[3])};
}

// Lowers the scale, and the window's size with it, where the window with `frame` round it does
// not fit the work area at its scale; true when it did.
bool fitCountingFrame(SdlWindow& w, const EdgeInsets& frame) {
  if (w.area.width <= 0) return false;
  const double s = Host::fittingScale(w.wanted, w.units, w.area,
                                      {frame.left + frame.right, frame.top + frame.bottom});
  if (s >= w.scale) return false;
  logger().notice("the window at " + fnd::description(w.scale) + " pixels per point and its " +
                  fnd::description(frame.top + frame.bottom) + " units of frame are taller or " +
                  "wider than the " + fnd::description(w.area.width) + " × " +
                  fnd::description(w.area.height) + " work area: drawing at " +
                  fnd::description(s));
  w.scale = s;
  w.unitsPerPoint = s / w.desktopFactor;
  SDL_SetWindowSize(w.window, windowWidth(w), windowHeight(w));
  return true;
}

// The window and its frame centred in the work area, the frame's top (the title bar) inside it.
// Before the window is framed, the place asked for is the frame's: a window manager puts the
// frame's corner where the window's was.
void placeInArea(SdlWindow& w, const EdgeInsets& frame, bool framed) {
  const int outerWidth = windowWidth(w) + int(frame.left + frame.right);
  const int outerHeight = windowHeight(w) + int(frame.top + frame.bottom);
  const int x = w.areaOrigin.x + int(frame.left) + std::max(0, (int(w.area.width) - outerWidth) / 2);
  const int y = w.areaOrigin.y + int(frame.top) + std::max(0, (int(w.area.height) - outerHeight) / 2);
  if (framed)
    SDL_SetWindowPosition(w.window, x, y);
  else
    SDL_SetWindowPosition(w.window, x - int(frame.left), y - int(frame.top));
  if (outerHeight > int(w.area.height) || outerWidth > int(w.area.width))
    logger().notice("the window and its frame (" + std::to_string(outerWidth) + " × " +
                    std::to_string(outerHeight) + ") are larger than the work area");
}

// The bundle's app icon on the window; the desktop's generic one when it cannot be read.
void setWindowIcon(SDL_Window* window) {
  const std::string path = (std::filesystem::path(bundleDir()) / "AppIcon.png").string();
  const auto source = cg::ImageSource::createWithURL(path);
  const auto image = source ? source->createImage(0) : nullptr;
  const auto rgba =
      image ? image->converted(cg::PixelFormat::rgba8(cg::AlphaInfo::Last), cg::ColorSpace::sRGB())
            : nullptr;
  if (!rgba) {
    logger().notice("no app icon at " + path + ": the window has the desktop's");
    return;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(rgba->bytes()), int(rgba->width()), int(rgba->height()), 32,
      int(rgba->bytesPerRow()), SDL_PIXELFORMAT_ABGR8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

std::unique_ptr<SdlWindow> openWindow(cg::Size points, std::optional<double> setting) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // SDL_VIDEODRIVER chooses a driver that needs neither ("offscreen", "dummy").
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if ((!x11 || !*x11) && (!wayland || !*wayland) && (!driver || !*driver)) {
    logger().notice("no display: running headless");
    return nullptr;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    logger().notice(std::string("no display (") + SDL_GetError() + "): running headless");
    return nullptr;
  }
  auto w = std::make_unique<SdlWindow>();
  // A hidden window of the size in points tells the display it would open on and whether the
  // desktop draws more pixels than window units (a desktop that scales windows itself).
  SDL_Window* probe =
      SDL_CreateWindow("mirvok", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(points.width),
                       int(points.height), SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!probe) {
    logger().error(std::string("cannot open the window: ") + SDL_GetError());
    return nullptr;
  }
  int pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSizeInPixels(probe, &pixelWidth, &pixelHeight);
  const int display = std::max(0, SDL_GetWindowDisplayIndex(probe));
  SDL_DestroyWindow(probe);
  Host::ScaleHints hints = Host::environmentHints(setting);
  hints.desktopFactor = std::max(1.0, pixelWidth / points.width);
  const XDensity x = readXDensity();
  hints.xftDpi = x.xftDpi;
  if (float dpi = 0; SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) == 0 && dpi > 0)
    hints.displayDpi = dpi;
  else
    hints.displayDpi = x.coreDpi;
  const double wanted = Host::preferredScale(hints);
  w->scale = w->wanted = wanted;
  w->desktopFactor = hints.desktopFactor;
  w->units = {points.width / hints.desktopFactor, points.height / hints.desktopFactor};
  SDL_Rect area{};
  if (gFakeDesktop)
    area = {int(gFakeDesktop->workArea.origin.x), int(gFakeDesktop->workArea.origin.y),
            int(gFakeDesktop->workArea.size.width), int(gFakeDesktop->workArea.size.height)};
  const bool knownArea =
      (gFakeDesktop || SDL_GetDisplayUsableBounds(display, &area) == 0) && area.w > 0 && area.h > 0;
  if (knownArea) {
    // The frame is counted once the window exists and the window manager tells it.
    w->scale = Host::fittingScale(wanted, w->units, {double(area.w), double(area.h)});
    if (w->scale != wanted)
      logger().notice("a window at " + fnd::description(wanted) +
                      " pixels per point is larger than the " + std::to_string(area.w) + " × " +
                      std::to_string(area.h) + " work area: drawing at " +
                      fnd::description(w->scale));
  }
  w->unitsPerPoint = w->scale / hints.desktopFactor;
  // Made at its final size and place, centred in the work area; shown once it can be drawn.
  const int width = windowWidth(*w);
  const int height = windowHeight(*w);
  const int left = knownArea ? area.x + std::max(0, (area.w - width) / 2)
                             : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  const int top = knownArea ? area.y + std::max(0, (area.h - height) / 2)
                            : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  // Resizable, so that the window manager's fullscreen and maximise can grow it (a window of
  // one size only is moved to the screen's corner instead); never smaller than the picture at
  // the smallest scale.
  w->window = SDL_CreateWindow("mirvok", left, top, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!w->window) {
    logger().error(std::string("cannot open the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window, int(std::lround(w->units.width * Host::kSmallestScale)),
                           int(std::lround(w->units.height * Host::kSmallestScale)));
  setWindowIcon(w->window);
  w->renderer = SDL_CreateRenderer(w->window, -1, 0);
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer) {
    logger().error(std::string("cannot open the window: ") + SDL_GetError());
    return nullptr;
  }
  if (knownArea) {
    w->area = {double(area.w), double(area.h)};
    w->areaOrigin = {area.x, area.y};
    if (const auto frame = frameOf(w->window, false)) {
      fitCountingFrame(*w, *frame);
      placeInArea(*w, *frame, false);
    }
  }
  logger().info("drawing at " + fnd::description(w->scale) + " pixels per point");
  SDL_StartTextInput();
  return w;
}

// Once mapped, the window manager's frame is known: a window that does not fit the work area
// with it is made smaller, and the window and its frame are centred in the work area, the title
// bar kept inside it.
void placeCountingFrame(SdlWindow& w) {
  const auto frame = frameOf(w.window, true);
  if (w.area.width <= 0 || !frame ||
      frame->top + frame->left + frame->bottom + frame->right == 0)
    return;
  if (fitCountingFrame(w, *frame)) w.exposed = true;  // drawn again at its new size
  placeInArea(w, *frame, true);
}

// Draws the window's picture; a window not shown yet is shown with it, so the desktop never
// maps it empty.
void present(SdlWindow& w, Window& window) {
  auto img = Renderer::render(window, w.scale);
  if (!img) return;
  if (!w.texture || int(img->width()) != w.textureWidth || int(img->height()) != w.textureHeight) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  int(img->width()), int(img->height()));
    if (!w.texture) {
      logger().error(std::string("cannot make the window's texture: ") + SDL_GetError());
      return;
    }
    w.textureWidth = int(img->width());
    w.textureHeight = int(img->height());
  }
  SDL_UpdateTexture(w.texture, nullptr, img->bytes(), int(img->bytesPerRow()));
  // Round the picture, its ground: the colour of its corner (the screen's background).
  const uint8_t* corner = img->row(0);
  SDL_SetRenderDrawColor(w.renderer, corner[2], corner[1], corner[0], 255);
  SDL_RenderClear(w.renderer);
  const SDL_Rect to{int(std::lround(w.contentOrigin.x * w.desktopFactor)),
                    int(std::lround(w.contentOrigin.y * w.desktopFactor)), w.textureWidth,
                    w.textureHeight};
  SDL_RenderCopy(w.renderer, w.texture, nullptr, &to);
  if (!w.shown) {
    // The picture is ready before the window maps; it is presented as soon as it has. On X it
    // is the window's background too: under a window manager the window maps inside a frame
    // mapped later, what is drawn before that is lost, and the server would show the window
    // black until the app draws again.
    w.pictureBackground = setXWindowBackground(w.window, img->bytes(), int(img->width()),
                                               int(img->height()), img->bytesPerRow());
    SDL_ShowWindow(w.window);
    w.shown = true;
    placeCountingFrame(w);
  }
  SDL_RenderPresent(w.renderer);
}

unsigned modifiers(SDL_Keymod mod) {
  return ((mod & KMOD_SHIFT) ? keyModifier::shift : 0) |
         ((mod & KMOD_CTRL) ? keyModifier::control : 0);
}

// The keys the window routes; none for the others (typed text comes as text).
std::optional<Key> keyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE:
      return Key::escape;
    case SDLK_TAB:
      return Key::tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::enter;
    case SDLK_BACKSPACE:
      return Key::backspace;
    case SDLK_DELETE:
      return Key::deleteForward;
    case SDLK_LEFT:
      return Key::left;
    case SDLK_RIGHT:
      return Key::right;
    case SDLK_UP:
      return Key::up;
    case SDLK_DOWN:
      return Key::down;
    case SDLK_HOME:
      return Key::home;
    case SDLK_END:
      return Key::end;
    case SDLK_a:
      return Key::a;
    case SDLK_c:
      return Key::c;
    case SDLK_x:
      return Key::x;
    case SDLK_v:
      return Key::v;
    default:
      return std::nullopt;
  }
}

bool handleEvents(SdlWindow& sdl, Window& window, cg::Point& pointer) {
  const auto at = [&](double x, double y) {
    return cg::Point{(x - sdl.contentOrigin.x) / sdl.unitsPerPoint,
                     (y - sdl.contentOrigin.y) / sdl.unitsPerPoint};
  };
  SDL_Event e;
  bool any = false;
  while (SDL_PollEvent(&e)) {
    any = true;
    const double now = timing::now();
    switch (e.type) {
      // The window's close button, the desktop's quit, and Ctrl+Q ask the app alike.
      case SDL_QUIT:
        Host::requestQuit(true);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Host::requestQuit(true);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            Host::windowMinimized(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            Host::windowMinimized(false);
            sdl.exposed = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            // Visible at last: later pictures are the app's own to draw.
            if (sdl.pictureBackground) clearXWindowBackground(sdl.window);
            sdl.pictureBackground = false;
            sdl.exposed = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            fitToWindow(sdl, {double(e.window.data1), double(e.window.data2)});
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            sdl.exposed = true;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          pointer = at(e.button.x, e.button.y);
          window.handleTouch(0, Touch::Phase::began, pointer, now);
        }
        break;
      case SDL_MOUSEMOTION:
        pointer = at(e.motion.x, e.motion.y);
        if (e.motion.state & SDL_BUTTON_LMASK)
          window.handleTouch(0, Touch::Phase::moved, pointer, now);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          window.handleTouch(0, Touch::Phase::ended, at(e.button.x, e.button.y), now);
        break;
      case SDL_MOUSEWHEEL: {
        // A flipped (natural) wheel reports its motion turned round.
        const double turn = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        window.handleWheel(pointer, {e.wheel.preciseX * turn, e.wheel.preciseY * turn},
                           modifiers(SDL_GetModState()));
        break;
      }
      case SDL_TEXTINPUT:
        window.handleText(e.text.text);
        break;
      // Files dragged from the desktop arrive one by one, then the drop completes.
      case SDL_DROPBEGIN:
        sdl.droppedFiles.clear();
        break;
      case SDL_DROPFILE:
      case SDL_DROPTEXT:
        if (e.type == SDL_DROPFILE && e.drop.file) sdl.droppedFiles.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
        break;
      case SDL_DROPCOMPLETE:
        if (!sdl.droppedFiles.empty() && !window.handleFileDrop(sdl.droppedFiles))
          logger().notice("dropped files not taken: the screen shown takes none now");
        sdl.droppedFiles.clear();
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL) != 0)
          Host::requestQuit(true);
        else if (const auto key = keyOf(e.key.keysym.sym))
          window.handleKey(*key, modifiers(SDL_Keymod(e.key.keysym.mod)));
        break;
      default:
        break;
    }
  }
  return any;
}
}  // namespace

void Host::windowMinimized(bool minimized) {
  auto& application = Application::shared();
  if (minimized)
    application.enterBackground();
  else
    application.becomeActive();
}

Host::Options Host::parseArguments(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless")
      o.headless = true;
    else if (a == "--screenshot" && i + 1 < argc)
      o.screenshotPath = argv[++i];
    else if (a.rfind("--screenshot=", 0) == 0)
      o.screenshotPath = a.substr(13);
  }
  if (const char* scale = std::getenv("MIRVOK_SCALE"); scale && *scale) o.scale = parseScale(scale);
  return o;
}

std::optional<double> Host::parseScale(const std::string& text) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || !(value >= 1 && value <= 3)) {
    logger().error("MIRVOK_SCALE \"" + text +
                   "\" is not a scale from 1 to 3 (1, 1.5, 2): the display's is used");
    return std::nullopt;
  }
  return value;
}

namespace {
// A scale text of the environment (GDK_SCALE, QT_SCALE_FACTOR); none unless a positive number.
std::optional<double> scaleText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

Host::ScaleHints Host::environmentHints(std::optional<double> setting) {
  ScaleHints hints;
  hints.setting = setting;
  hints.gdkScale = environment("GDK_SCALE");
  hints.qtScaleFactor = environment("QT_SCALE_FACTOR");
  return hints;
}

double Host::preferredScale(const ScaleHints& hints) {
  double scale = 1;
  if (hints.desktopFactor > 1)
    scale = hints.desktopFactor;
  else if (hints.setting)
    scale = *hints.setting;
  else if (const auto gdk = scaleText(hints.gdkScale))
    scale = *gdk;
  else if (const auto qt = scaleText(hints.qtScaleFactor))
    scale = *qt;
  else if (hints.xftDpi > 0)
    scale = hints.xftDpi / 96;
  else if (hints.displayDpi > 0)
    scale = hints.displayDpi / 96;
  return std::clamp(std::round(scale * 2) / 2, 1.0, 3.0);
}

double Host::fittingScale(double scale, cg::Size points, cg::Size workArea, cg::Size frame) {
  // Counted in whole window units, as the window is made.
  const auto fits = [&](double s) {
    return std::lround(points.width * s) + frame.width <= workArea.width &&
           std::lround(points.height * s) + frame.height <= workArea.height;
  };
  double s = std::floor(scale * 2) / 2;
  while (s > 1 && !fits(s)) s -= 0.5;
  if (s >= 1 && fits(s)) return s;
  const double room = std::min((workArea.width - frame.width) / points.width,
                               (workArea.height - frame.height) / points.height);
  for (int hundredths = std::min(99, int(std::floor(room * 100)));
       hundredths > int(kSmallestScale * 100); --hundredths)
    if (fits(hundredths / 100.0)) return hundredths / 100.0;
  return kSmallestScale;
}

void Host::fakeDesktop(std::optional<Desktop> desktop) { gFakeDesktop = desktop; }

std::optional<cg::Rect> Host::windowWithFrame() {
  const SdlWindow* w = gWindow;
  if (!w) return std::nullopt;
  const EdgeInsets frame = frameOf(w->window, w->shown).value_or(EdgeInsets{});
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w->window, &x, &y);
  SDL_GetWindowSize(w->window, &width, &height);
  return cg::Rect(x - frame.left, y - frame.top, width + frame.left + frame.right,
                  height + frame.top + frame.bottom);
}

std::optional<cg::Rect> Host::contentFrame() {
  const SdlWindow* w = gWindow;
  if (!w) return std::nullopt;
  return cg::Rect(w->contentOrigin.x, w->contentOrigin.y, windowWidth(*w), windowHeight(*w));
}

void Host::openDisplay(const Options& options) {
  if (gDisplayOpened) return;
  gDisplayOpened = true;
  Screen& screen = Screen::main();
  if (!options.headless) openedWindow() = openWindow(screen.bounds.size, options.scale);
  gWindow = openedWindow().get();
  if (openedWindow())
    screen.scale = openedWindow()->scale;
  else if (options.scale)
    screen.scale = *options.scale;
}

void Host::showStartPicture(const std::shared_ptr<Window>& picture) {
  auto& sdl = openedWindow();
  if (!sdl || sdl->shown || !picture) return;
  picture->layoutIfNeeded();
  present(*sdl, *picture);
  // The window manager's first events (map, expose) are taken now, not after the wait.
  SDL_PumpEvents();
}

std::shared_ptr<Window> Host::makeWindow() {
  const Screen& screen = Screen::main();
  auto w = Window::make(screen.bounds);
  w->setScreenSafeAreaInsets(screen.safeAreaInsets);
  w->setWindowTraits({UserInterfaceStyle::light, screen.scale});
  return w;
}

void Host::loadBundleResources() {
  try {
    ColorCatalog::loadFile((std::filesystem::path(bundleDir()) / "colors.json").string());
  } catch (const fnd::Error& e) {
    logger().error(e.localizedDescription());
  }
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(bundleDir()) / "fonts";
  // The bundle's names for its font files (stand-ins included) apply as the files are added.
  const std::filesystem::path conf = dir / "fonts.conf";
  if (std::filesystem::is_regular_file(conf, ec) && !cg::Font::loadConfiguration(conf.string()))
    logger().error("cannot read the font names of " + conf.string());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    const auto ext = entry.path().extension().string();
    if (entry.is_regular_file(ec) &&
        (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF"))
      if (!cg::Font::registerFont(entry.path().string()))
        logger().error("not a font: " + entry.path().string());
  }
}

void Host::raiseWindow() {
  gRaise = true;
  fnd::RunLoop::main().perform([] {});
}

void Host::requestQuit(bool canAsk) {
  Application::shared().requestTermination(canAsk, [] { Host::stop(); });
}

void Host::stop() {
  gStop = true;
  fnd::RunLoop::main().perform([] {});  // wakes a loop that waits for work
}

int Host::run(const std::shared_ptr<Window>& window, const Options& options) {
  // A stop asked for before the loop turns (a signal during start-up) ends it at its first turn;
  // the flag is cleared when the loop ends, for the next run.
  openDisplay(options);
  std::unique_ptr<SdlWindow> sdl = std::move(openedWindow());
  gDisplayOpened = false;
  gWindow = sdl.get();
  Pasteboard::general().setSystemClipboard({});
  if (sdl) {
    Application::shared().usesDesktopOpener = true;
    FileChooserPortal::busAddress() = fnd::sessionBusAddress();
    FileChooserPortal::parentWindow() = xWindowHandle(sdl->window);
    Pasteboard::general().setSystemClipboard(
        {[]() -> std::optional<std::string> {
           if (!SDL_HasClipboardText()) return std::nullopt;
           char* t = SDL_GetClipboardText();
           std::string s = t ? t : "";
           SDL_free(t);
           return s;
         },
         [](const std::string& s) { SDL_SetClipboardText(s.c_str()); }});
  }
  uint64_t shown = ~uint64_t(0);
  double lastBusy = fnd::Clock::now();
  int result = 0;
  cg::Point pointer;
  std::optional<bool> screenSaverAllowed;  // as last applied to SDL
  std::optional<bool> dropsAccepted;       // as last applied to SDL
  bool animated = false;                   // the last picture was drawn mid-animation
  if (sdl) SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);  // a drop of text is refused
  while (!gStop) {
    const bool events = sdl && handleEvents(*sdl, *window, pointer);
    // The screen's scale is the one drawn at, once the window is fitted to its frame or its size.
    if (sdl && window->windowTraits().displayScale != sdl->scale) {
      TraitCollection traits = window->windowTraits();
      traits.displayScale = Screen::main().scale = sdl->scale;
      window->setWindowTraits(traits);
    }
    // The idle timer: while it is disabled the desktop's screen saver stays off.
    if (const bool allow = !Application::shared().isIdleTimerDisabled;
        sdl && screenSaverAllowed != allow) {
      screenSaverAllowed = allow;
      allow ? SDL_EnableScreenSaver() : SDL_DisableScreenSaver();
    }
    if (sdl && sdl->shown && gRaise.exchange(false)) {
      SDL_RestoreWindow(sdl->window);
      SDL_RaiseWindow(sdl->window);
    }
    const bool ran = fnd::RunLoop::main().runOnce(sdl ? 0.008 : 0.05);
    // The desktop offers a drag of files to the window only while a screen takes them.
    if (sdl && (events || ran || !dropsAccepted))
      if (const bool accept = window->acceptsFileDrop(); dropsAccepted != accept) {
        dropsAccepted = accept;
        SDL_EventState(SDL_DROPFILE, accept ? SDL_ENABLE : SDL_DISABLE);
      }
    const bool layout = window->needsLayout();
    window->layoutIfNeeded();
    const double now = fnd::Clock::now();
    const bool animating = Layer::anyAnimating(timing::now());
    if (events || ran || layout || animating) lastBusy = now;
    // The turn after the last animation ends draws once more: the picture drawn last was one of
    // its frames (a fade short of opaque), and its end changes no layer.
    if (sdl && (animating || animated || Layer::changeCount() != shown || sdl->exposed)) {
      animated = animating;
      shown = Layer::changeCount();
      sdl->exposed = false;
      present(*sdl, *window);
    }
    if (!options.screenshotPath.empty() && now - lastBusy >= options.idleSeconds) {
      if (!Renderer::writePNG(*window, Screen::main().scale, options.screenshotPath)) {
        logger().error("cannot write the screenshot " + options.screenshotPath);
        result = 1;
      }
      break;
    }
  }
  Pasteboard::general().setSystemClipboard({});
  gStop = false;
  gWindow = nullptr;
  return result;
}

}  // namespace ui
