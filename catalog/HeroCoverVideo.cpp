#include "catalog/HeroCoverVideo.h"

#include "catalog/CatalogVideoStore.h"
#include "platform/av/Asset.h"
#include "platform/av/AudioSession.h"
#include "platform/av/Player.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/layer/PlayerLayer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/services/DeviceConditions.h"
#include "platform/swiftui/Representable.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/Color.h"

namespace mirvok {
namespace {

// Shared by every player view; main thread only.
int audioHolderCount = 0;
bool switchedToAmbient = false;

}  // namespace

const std::shared_ptr<HeroVideoConditions>& HeroVideoConditions::shared() {
  static const auto conditions = make();
  return conditions;
}

std::shared_ptr<HeroVideoConditions> HeroVideoConditions::make() {
  auto c = std::make_shared<HeroVideoConditions>();
  c->monitor_ = svc::PathMonitor::make();
  c->isConstrained_ = c->monitor_->currentPath().isConstrained;
  std::weak_ptr<HeroVideoConditions> weak = c;
  c->monitor_->setPathUpdateHandler([weak](const svc::PathMonitor::Path& path) {
    fnd::DispatchQueue::main()->async([weak, path] {
      if (auto self = weak.lock()) {
        self->isConstrained_ = path.isConstrained;
        self->reevaluate();
      }
    });
  });
  c->monitor_->start(fnd::DispatchQueue::make("HeroVideoConditions.path"));
  for (const char* name : {svc::DeviceConditions::kPowerStateDidChangeNotification,
                           svc::DeviceConditions::kReduceMotionStatusDidChangeNotification})
    c->observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, fnd::OperationQueue::main(), [weak](const fnd::Notification&) {
          if (auto self = weak.lock()) self->reevaluate();
        }));
  c->reevaluate();
  return c;
}

void HeroVideoConditions::reevaluate() {
  const bool allowed = !isConstrained_ && !svc::DeviceConditions::isLowPowerModeEnabled() &&
                       !svc::DeviceConditions::isReduceMotionEnabled();
  if (allowed != allowsVideo_()) allowsVideo_ = allowed;
}

std::shared_ptr<HeroCoverVideoPlayerView> HeroCoverVideoPlayerView::make(
    std::shared_ptr<CatalogVideoStore> store) {
  auto view = std::shared_ptr<HeroCoverVideoPlayerView>(new HeroCoverVideoPlayerView());
  view->store_ = store ? std::move(store) : CatalogVideoStore::shared();
  view->setAlpha(0);
  view->setBackgroundColor(ui::Color::clear());
  view->setUserInteractionEnabled(false);
  view->playerLayer_ = av::PlayerLayer::make();
  view->playerLayer_->setVideoGravity(av::LayerVideoGravity::resizeAspectFill);
  view->layer().addSublayer(view->playerLayer_);
  view->isInBackground_ =
      ui::Application::shared().applicationState() == ui::Application::State::background;
  std::weak_ptr<HeroCoverVideoPlayerView> weak = view;
  auto observe = [&](const char* name, bool background) {
    view->observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, fnd::OperationQueue::main(), [weak, background](const fnd::Notification&) {
          if (auto self = weak.lock()) {
            self->isInBackground_ = background;
            self->updatePlayback();
          }
        }));
  };
  observe(ui::kApplicationDidEnterBackgroundNotification, true);
  observe(ui::kApplicationWillEnterForegroundNotification, false);
  return view;
}

HeroCoverVideoPlayerView::~HeroCoverVideoPlayerView() {
  for (auto& token : observers_) token.remove();
  if (holdsAudio_) releaseAudio();
}

int HeroCoverVideoPlayerView::audioHolders() { return audioHolderCount; }

void HeroCoverVideoPlayerView::layoutSubviews() {
  playerLayer_->setFrame(bounds());
  playerLayer_->layoutVideo();
}

void HeroCoverVideoPlayerView::didMoveToWindow() { updatePlayback(); }

void HeroCoverVideoPlayerView::setURL(const std::optional<fnd::URL>& url) {
  if (url && remoteURL_ && *url == *remoteURL_) return;
  tearDown();
  remoteURL_ = url;
  if (!url) return;
  std::weak_ptr<HeroCoverVideoPlayerView> weak =
      std::static_pointer_cast<HeroCoverVideoPlayerView>(shared_from_this());
  const fnd::URL requested = *url;
  store_->fetch(requested, [weak, requested](const std::optional<fnd::URL>& file) {
    auto self = weak.lock();
    if (!self || !self->remoteURL_ || *self->remoteURL_ != requested || !file) return;
    self->load(*file);
  });
}

void HeroCoverVideoPlayerView::setPlaying(bool playing) {
  wantsPlaying_ = playing;
  updatePlayback();
}

void HeroCoverVideoPlayerView::load(const fnd::URL& file) {
  auto item = av::PlayerItem::make(av::Asset::make(file));
  player_ = av::QueuePlayer::make();
  player_->setMuted(true);
  player_->setAutomaticallyWaitsToMinimizeStalling(false);
  looper_ = av::PlayerLooper::make(player_, item);
  playerLayer_->setPlayer(player_);
  std::weak_ptr<HeroCoverVideoPlayerView> weak =
      std::static_pointer_cast<HeroCoverVideoPlayerView>(shared_from_this());
  readyObservation_ = player_->observeFrames([weak](const auto&, av::Time) {
    fnd::DispatchQueue::main()->async([weak] {
      auto self = weak.lock();
      if (!self || !self->playerLayer_->isReadyForDisplay() || !self->readyObservation_) return;
      self->readyObservation_.reset();
      if (self->alpha() == 0)
        ui::View::animate(
            0.35, 0, ui::animationOption::curveEaseOut | ui::animationOption::allowUserInteraction,
            [self] { self->setAlpha(1); });
    });
  });
  updatePlayback();
}

void HeroCoverVideoPlayerView::updatePlayback() {
  if (!player_) return;
  if (wantsPlaying_ && window() && !isInBackground_) {
    if (!holdsAudio_) acquireAudio();
    if (player_->timeControlStatus() != av::Player::TimeControlStatus::playing) player_->play();
  } else {
    player_->pause();
  }
}

void HeroCoverVideoPlayerView::tearDown() {
  readyObservation_.reset();
  if (player_) {
    player_->pause();
    if (looper_) looper_->disableLooping();
    looper_.reset();
    player_->removeAllItems();
    player_.reset();
  }
  playerLayer_->setPlayer(nullptr);
  layer().removeAllAnimations();
  setAlpha(0);
  if (holdsAudio_) releaseAudio();
}

void HeroCoverVideoPlayerView::acquireAudio() {
  holdsAudio_ = true;
  if (audioHolderCount++ > 0) return;
  auto& session = av::AudioSession::sharedInstance();
  if (session.category() == av::kAudioSessionCategorySoloAmbient)
    switchedToAmbient = session.setCategory(av::kAudioSessionCategoryAmbient);
}

void HeroCoverVideoPlayerView::releaseAudio() {
  holdsAudio_ = false;
  if (audioHolderCount <= 0) return;
  if (--audioHolderCount > 0 || !switchedToAmbient) return;
  switchedToAmbient = false;
  auto& session = av::AudioSession::sharedInstance();
  if (session.category() == av::kAudioSessionCategoryAmbient)
    session.setCategory(av::kAudioSessionCategorySoloAmbient);
}

namespace {

class HeroCoverVideoRepresentable final : public sui::ViewRepresentable {
 public:
  HeroCoverVideoRepresentable(fnd::URL url, bool isPlaying)
      : url_(std::move(url)), isPlaying_(isPlaying) {}

  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext&) const override {
    auto view = HeroCoverVideoPlayerView::make();
    view->setURL(url_);
    view->setPlaying(isPlaying_);
    return view;
  }
  void updateUIView(ui::View& view, sui::RepresentableContext&) const override {
    auto& player = static_cast<HeroCoverVideoPlayerView&>(view);
    player.setURL(url_);
    player.setPlaying(isPlaying_);
  }
  void dismantleUIView(ui::View& view, const std::shared_ptr<void>&) const override {
    static_cast<HeroCoverVideoPlayerView&>(view).setURL(std::nullopt);
  }

 private:
  fnd::URL url_;
  bool isPlaying_;
};

}  // namespace

sui::AnyView HeroCoverVideoView(fnd::URL url, bool isPlaying) {
  return sui::Representable(
      std::make_shared<HeroCoverVideoRepresentable>(std::move(url), isPlaying));
}

}  // namespace mirvok
