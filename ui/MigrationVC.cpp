/*
 * Shows the progress of moving gallery pictures into files and leads back to the gallery
 * afterwards. loadView() builds the views and keeps weak references to them, viewDidLoad() shows
 * the starting count, and the first viewDidAppear() hands the controller to KivImageCore as the
 * reporter. Progress calls update the counter; the completion call reveals the continue button,
 * whose tap refreshes the gallery and dismisses the screen. The idle timer is off while the screen
 * is up.
 */
#include "ui/MigrationVC.h"

#include <string>

#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"

namespace mirvok {
namespace {
constexpr double kMargin = 32;
constexpr double kDoneImageSize = 48;
constexpr double kButtonHeight = 52;
constexpr double kLabelGap = 12;

// The scene's views as its storyboard lays them out, then woken.
struct Scene {
  std::shared_ptr<ui::View> root = ui::View::make();
  std::shared_ptr<ui::ImageView> done = ui::ImageView::make(ui::Image::systemNamed("checkmark"));
  std::shared_ptr<ZLabelHeader3> desc = ZLLabel::make<ZLabelHeader3>();
  std::shared_ptr<ZLabelSubHeader> counter = ZLLabel::make<ZLabelSubHeader>();
  std::shared_ptr<ZButtonCTA> button = MirvokButton::make<ZButtonCTA>();

  Scene() {
    root->setBackgroundColor(ui::Color::named("ColorBackground"));
    done->setHidden(true);
    done->setTintColor(ui::Color::named("ColorText"));
    done->setAccessibilityIdentifier("migrationDoneImage");
    desc->setTextAlignment(ui::TextAlignment::center);
    desc->setNumberOfLines(0);
    desc->setAccessibilityIdentifier("migrationDescription");
    counter->setTextAlignment(ui::TextAlignment::center);
    counter->setAccessibilityIdentifier("migrationCounter");
    button->setTitle(std::string("Continue"));
    button->setHidden(true);
    button->setAccessibilityIdentifier("migrationContinueButton");
    for (const std::shared_ptr<ui::View>& v :
         std::initializer_list<std::shared_ptr<ui::View>>{done, desc, counter, button}) {
      root->addSubview(v);
      // Waking reapplies the button's style, which touches colours and font but not the title or
      // the hidden flag set above.
      v->awakeFromNib();
    }
  }
};
}  // namespace

std::shared_ptr<MigrationVC> MigrationVC::make() {
  // The constructor is protected, so make_shared cannot be used here.
  auto vc = std::shared_ptr<MigrationVC>(new MigrationVC());
  vc->storyboardIdentifier = kIdentifier;
  vc->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  // Blocks dismissal by a swipe, leaving the continue button as the way out.
  vc->isModalInPresentation = true;
  return vc;
}

void MigrationVC::registerScene() {
  ui::Storyboard::registerScene(kStoryboard, kIdentifier, [] { return make(); });
}

void MigrationVC::loadView() {
  Scene scene;
  doneImageView = scene.done;
  descLabel = scene.desc;
  counterLabel = scene.counter;
  continueBtn = scene.button;
  // The button belongs to the view tree, which the controller owns, so a strong capture would form
  // a cycle and keep the screen alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  scene.button->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = std::static_pointer_cast<MigrationVC>(weak.lock())) self->doneTap();
  });
  // Must happen before the local scene is destroyed: the outlets are weak, and from then on the
  // view tree alone keeps the views alive.
  setView(scene.root);
}

void MigrationVC::viewDidLoad() {
  if (auto counter = counterLabel.lock()) {
    if (auto muted = ui::Color::named("ColorMuted")) counter->setTextColor(*muted);
  }
  totalCount = KivImageCore::imageCount();
  if (auto desc = descLabel.lock()) desc->setText("Optimizing gallery. Do not close.");
  showCount(0, totalCount);
}

void MigrationVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const cg::Rect safe = view()->safeAreaFrame();
  const double width = b.width() - 2 * kMargin;
  auto desc = descLabel.lock();
  auto counter = counterLabel.lock();
  auto done = doneImageView.lock();
  auto button = continueBtn.lock();
  if (!desc || !counter || !done || !button) return;
  const double descHeight = desc->sizeThatFits({width, 0}).height;
  const double counterHeight = counter->sizeThatFits({width, 0}).height;
  // Centres picture, description and counter as one block. With label heights 40 and 20 the block
  // is 48 + 12 + 40 + 12 + 20 = 132 high, so a midY of 400 gives a top of 334. The picture's place
  // is reserved while it is hidden, so showing it moves nothing.
  const double top = b.midY() - (kDoneImageSize + kLabelGap + descHeight + kLabelGap +
                                 counterHeight) / 2;
  done->setFrame(cg::Rect(b.midX() - kDoneImageSize / 2, top, kDoneImageSize, kDoneImageSize));
  desc->setFrame(cg::Rect(kMargin, done->frame().maxY() + kLabelGap, width, descHeight));
  counter->setFrame(cg::Rect(kMargin, desc->frame().maxY() + kLabelGap, width, counterHeight));
  button->setFrame(
      cg::Rect(kMargin, safe.maxY() - kMargin - kButtonHeight, width, kButtonHeight));
}

void MigrationVC::viewWillAppear(bool) { ui::Application::shared().isIdleTimerDisabled = true; }

void MigrationVC::viewDidAppear(bool) {
  // Once per screen: appearing again (after something covered it) must not start a second run
  // over the same records.
  if (started_) return;
  started_ = true;
  KivImageCore().migrateImagesToDisk(std::dynamic_pointer_cast<MigrationVC>(shared_from_this()));
}

void MigrationVC::viewDidDisappear(bool) { ui::Application::shared().isIdleTimerDisabled = false; }

void MigrationVC::showCount(int64_t processed, int64_t total) {
  if (auto counter = counterLabel.lock())
    counter->setText(std::to_string(processed) + " / " + std::to_string(total) + " photos");
}

void MigrationVC::migrationProgressed(int64_t processed, int64_t total) {
  showCount(processed, total);
}

void MigrationVC::migrationCompleted(int64_t processed, int64_t total, bool finished) {
  // Whatever the outcome the gallery stays reachable; an unfinished migration runs again at the
  // next start, so the screen says so instead of showing the done mark.
  if (auto button = continueBtn.lock()) button->setHidden(false);
  if (finished) {
    if (auto done = doneImageView.lock()) done->setHidden(false);
  } else if (auto desc = descLabel.lock()) {
    desc->setText("Some photos could not be optimized. They will be tried again next time.");
  }
  showCount(processed, total);
  // The failure text may need a different number of lines, and the block is centred by its height.
  view()->setNeedsLayout();
}

void MigrationVC::doneTap() {
  // Without a gallery the screen still closes. With one, its first page is loaded before the
  // dismissal starts.
  if (homeVC) {
    homeVC->showFirstPage(KivImageCore::fetchImages(0, kFirstPageSize));
    homeVC->updateEmptyState();
  }
  dismiss(true);
}

}  // namespace mirvok
