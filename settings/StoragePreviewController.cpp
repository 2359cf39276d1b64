/*
 * Detects a press and hold, loads the held photo or video, and draws it over a faded screen.
 * beginPreview sends a photo to a background decode and a video to VideoQuickPreview, and each
 * answer returns with the generation number it was started under. An answer whose number is no
 * longer current is dropped, so holds may follow each other faster than loads finish. A photo or
 * still sets isVisible together with its image, while a playing video stays hidden until its view
 * reports readiness through playerReady. StoragePreviewOverlay only observes the published fields
 * and starts nothing itself.
 */
#include "settings/StoragePreviewController.h"

#include <algorithm>
#include <fstream>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/Representable.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/Screen.h"
#include "settings/PictureView.h"
#include "video/MirvokVideoCore.h"
#include "video/VideoQuickPreview.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kHoldDuration = 0.4;
// Taken off both sides: a screen 390 wide leaves 310 for the picture.
constexpr double kOverlayInset = 40;

std::shared_ptr<const ui::Image> noImage() { return ui::Image::named("noimage"); }

class PressAndHoldRepresentable final : public ViewRepresentable {
 public:
  struct Coordinator {
    // No-op defaults, because calling an empty std::function throws std::bad_function_call.
    std::function<void()> onBegan = [] {}, onEnded = [] {};
    // Cancelled and failed count as an end, so an interrupted press cannot leave a preview
    // standing. No earlier began is remembered, so onEnded must tolerate running without onBegan.
    void handle(const ui::GestureRecognizer& g) const {
      switch (g.state()) {
        case ui::GestureRecognizer::State::began:
          onBegan();
          break;
        case ui::GestureRecognizer::State::ended:
        case ui::GestureRecognizer::State::cancelled:
        case ui::GestureRecognizer::State::failed:
          onEnded();
          break;
        default:
          break;
      }
    }
  };
  explicit PressAndHoldRepresentable(PressAndHoldView hold) : hold_(std::move(hold)) {}
  std::shared_ptr<void> makeCoordinator() const override { return std::make_shared<Coordinator>(); }
  std::shared_ptr<ui::View> makeUIView(RepresentableContext& ctx) const override {
    auto view = ui::View::make();
    view->setBackgroundColor(ui::Color::clear());
    // Held weakly: the view owns the recognizer and the recognizer owns this closure, so a strong
    // pointer would tie the coordinator's life to the view.
    std::weak_ptr<Coordinator> weak = std::static_pointer_cast<Coordinator>(ctx.coordinator);
    auto press = ui::LongPressGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
      if (const auto c = weak.lock()) c->handle(g);
    });
    press->minimumPressDuration = kHoldDuration;
    view->addGestureRecognizer(press);
    return view;
  }
  // The recognizer is made once but the callbacks can change with each update. It goes through the
  // coordinator, so replacing the closures here is enough for the next gesture to reach the
  // current ones.
  void updateUIView(ui::View&, RepresentableContext& ctx) const override {
    auto& c = *std::static_pointer_cast<Coordinator>(ctx.coordinator);
    c.onBegan = hold_.onBegan ? hold_.onBegan : [] {};
    c.onEnded = hold_.onEnded ? hold_.onEnded : [] {};
  }
  std::optional<cg::Size> sizeThatFits(const ProposedViewSize& p, ui::View&,
                                       RepresentableContext&) const override {
    // Takes the whole proposed size and uses 10 for a side that is not proposed: width 56 with no
    // height gives 56 by 10.
    return cg::Size{p.width.value_or(10), p.height.value_or(10)};
  }

 private:
  PressAndHoldView hold_;
};

class PlayerRepresentable final : public ViewRepresentable {
 public:
  PlayerRepresentable(std::shared_ptr<av::Player> player, std::function<void()> onReady)
      : player_(std::move(player)), onReady_(std::move(onReady)) {}
  std::shared_ptr<ui::View> makeUIView(RepresentableContext&) const override {
    auto view = VideoQuickPreviewLayerView::make();
    view->setPlayer(player_);
    view->onReady = onReady_;
    return view;
  }
  void updateUIView(ui::View& view, RepresentableContext&) const override {
    auto& layer = static_cast<VideoQuickPreviewLayerView&>(view);
    layer.onReady = onReady_;
    if (shown_.lock() != player_) {
      layer.setPlayer(player_);
      shown_ = player_;
    }
  }
  std::optional<cg::Size> sizeThatFits(const ProposedViewSize& p, ui::View&,
                                       RepresentableContext&) const override {
    return cg::Size{p.width.value_or(10), p.height.value_or(10)};
  }

 private:
  std::shared_ptr<av::Player> player_;
  std::function<void()> onReady_;
  // Weak, so remembering the player does not keep it alive; mutable because updateUIView is const.
  mutable std::weak_ptr<av::Player> shown_;
};

// One group shared by all controllers, which is why the wait on it can be static.
const std::shared_ptr<fnd::DispatchGroup>& backgroundWork() {
  static const auto group = fnd::DispatchGroup::make();
  return group;
}

}  // namespace

// Can be called on main without deadlock, since the decode jobs post to main asynchronously and
// never wait for it.
void StoragePreviewController::waitForBackgroundWork() { backgroundWork()->wait(); }

std::optional<double> previewAspectRatio(const std::optional<cg::Size>& renderSize) {
  if (!renderSize) return std::nullopt;
  // A height below 1 counts as 1, which avoids dividing by zero: 640 by 0 gives 640.
  return renderSize->width / std::max(renderSize->height, 1.0);
}

std::shared_ptr<StoragePreviewController> StoragePreviewController::make() {
  // The constructor is protected, so std::make_shared cannot reach it. The object must be owned by
  // a shared_ptr, because the loads call shared_from_this.
  return std::shared_ptr<StoragePreviewController>(new StoragePreviewController());
}

// Ends whatever preview is running first, so callers may go straight from one item to the next.
// The number is taken after that, so it differs from those of all earlier holds.
void StoragePreviewController::beginPreview(const StorageItem& item) {
  endPreview();
  isActive = true;
  const int64_t g = ++generation;
  if (const auto* video = std::get_if<std::shared_ptr<MirvokVideo>>(&item.kind)) {
    std::weak_ptr<StoragePreviewController> weak = shared_from_this();
    const auto held = *video;
    VideoQuickPreview::play(held, [weak, g, held](std::shared_ptr<VideoQuickPreview> preview) {
      // When the controller is gone nobody else would stop a preview that arrives now, so the
      // callback does it.
      if (const auto self = weak.lock()) self->videoPreviewLoaded(preview, g, held);
      else if (preview) preview->stop();
    });
  } else {
    loadPhotoPreview(std::get<std::shared_ptr<KivImage>>(item.kind), g);
  }
}

void StoragePreviewController::endPreview() {
  // Raising the number here makes loads still in flight stale even if no new hold follows.
  ++generation;
  isActive = false;
  isVisible = false;
  image = nullptr;
  videoSize = std::nullopt;
  // Stopped before the reference is dropped, as letting go of the pointer alone need not end
  // playback elsewhere.
  if (videoPreview) videoPreview->stop();
  videoPreview.reset();
  player = nullptr;
}

void StoragePreviewController::loadPhotoPreview(const std::shared_ptr<KivImage>& photo, int64_t g) {
  const auto file = photo->previewFileName();
  const auto folder = photo->folderName();
  // Without a file or folder name there is nothing to decode, so the placeholder shows at once,
  // with no background job.
  if (!file || !folder || folder->empty()) {
    image = noImage();
    isVisible = true;
    return;
  }
  // The longer screen side in pixels, so the decode is sharp in either orientation: 390 by 844 at
  // scale 3 gives 2532.
  const ui::Screen& screen = ui::Screen::main();
  const double maxPixelSize =
      std::max(screen.bounds.width(), screen.bounds.height()) * screen.scale;
  std::weak_ptr<StoragePreviewController> weak = shared_from_this();
  // Entered before the job is queued; entering inside the job would let a wait return before the
  // job had begun.
  backgroundWork()->enter();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)
      ->async([weak, file = *file, folder = *folder, maxPixelSize, g, work = backgroundWork()] {
        auto result = KivImageCore::downsampledImage(file, folder, maxPixelSize);
        // Falls back to the full image when downsampling gives none; if that fails too,
        // photoPreviewLoaded shows the placeholder.
        if (!result) result = KivImageCore::loadImage(file, folder);
        fnd::DispatchQueue::main()->async([weak, result, g] {
          if (const auto self = weak.lock()) self->photoPreviewLoaded(result, g);
        });
        // Left only after the result is queued on main. A caller that waits and then runs the main
        // loop is thus sure to see the result.
        work->leave();
      });
}

void StoragePreviewController::photoPreviewLoaded(std::shared_ptr<const ui::Image> result,
                                                  int64_t g) {
  if (g != generation) return;
  image = result ? std::move(result) : noImage();
  isVisible = true;
}

void StoragePreviewController::videoPreviewLoaded(const std::shared_ptr<VideoQuickPreview>& preview,
                                                  int64_t g,
                                                  const std::shared_ptr<MirvokVideo>& video) {
  // A late preview has to be stopped here, since it was never stored and endPreview cannot reach
  // it.
  if (g != generation) {
    if (preview) preview->stop();
    return;
  }
  if (!preview) {
    showVideoStill(*video);
    return;
  }
  // isVisible is left alone until playerReady. The size is set before the player, so an overlay
  // that sees the player also finds its aspect ratio.
  videoPreview = preview;
  videoSize = preview->renderSize();
  player = preview->player();
}

void StoragePreviewController::showVideoStill(const MirvokVideo& video) {
  // The regular-file test is needed besides opening, because on Linux a directory can also open as
  // a stream.
  const auto url = MirvokVideoCore::thumbnailURL(video);
  // A readable file that is no picture leaves only the faded background.
  const bool readable = url && std::ifstream(*url, std::ios::binary).good() &&
                        std::filesystem::is_regular_file(*url);
  image = readable ? ui::Image::fromFile(url->string()) : noImage();
  isVisible = true;
}

void StoragePreviewController::playerReady() {
  // The view's report can come after the hold ended; endPreview has then cleared both fields and
  // the overlay stays hidden.
  if (player.get() && isActive.get()) isVisible = true;
}

AnyView PressAndHoldView::body(Context&) const {
  return Representable(std::make_shared<PressAndHoldRepresentable>(*this));
}

AnyView StoragePreviewOverlay::body(Context& ctx) const {
  const auto& model = ctx.observe(preview);
  // A player takes precedence over an image. With neither, as during a load, only the faded
  // background is drawn.
  AnyView content = EmptyView();
  if (const auto player = model->player.get()) {
    std::weak_ptr<StoragePreviewController> weak = model;
    content = Representable(std::make_shared<PlayerRepresentable>(player, [weak] {
      if (const auto p = weak.lock()) p->playerReady();
    }));
    // Without a known size the player view gets no ratio and takes the space it is offered.
    if (const auto ratio = previewAspectRatio(model->videoSize.get()))
      content = content.aspectRatio(*ratio, ContentMode::fit);
    content = content.accessibilityIdentifier("storage.previewPlayer");
  } else if (const auto still = model->image.get()) {
    const cg::Size size = still->size();
    content = pictureView(still, ui::ContentMode::scaleAspectFit)
                  .aspectRatio(size.width / std::max(size.height, 1.0), ContentMode::fit)
                  .accessibilityIdentifier("storage.previewImage");
  }
  return ZStack({ignoresSafeArea(sui::Color(ui::Color::named("ColorFadedBackground")
                                                .value_or(ui::Color(0, 0, 0, 0.7)))),
                 Group({content}).padding(edges::leading | edges::trailing, kOverlayInset)})
      .accessibilityIdentifier("storage.preview");
}

}  // namespace mirvok
