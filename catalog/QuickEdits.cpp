/*
 * Opens the quick edits sheet in stages: presentQuickEditsSheet screens the request and builds the
 * sheet, waitForCatalog gives a running sync a moment, waitForThumbnails does the same for the
 * first row, and finishRequest clears the flag and presents. Both waits are polls that repost
 * themselves to the main queue, so the main thread is not blocked. Meanwhile a photo's preview may
 * be decoded on sourceQueue, with its result handed back on the main queue. When an edit is
 * chosen, the photo host records its use and passes it to the callback it was made with.
 */
#include "catalog/QuickEdits.h"

#include <atomic>

#include "Model/KivImage.h"
#include "catalog/EditorActivity.h"
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsTabViewing.h"
#include "catalog/EditsThumbnailCache.h"
#include "catalog/RecentEditsStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/Screen.h"
#include "render/photo/KivEditor.h"
#include "render/photo/RenderGate.h"

namespace mirvok {
namespace {

bool preparing = false;  // main thread

// A function-local static is built on first call, so a maker can be installed even while other
// static objects are still being initialised.
QuickVideoHostMaker& installedVideoHostMaker() {
  static QuickVideoHostMaker maker;
  return maker;
}

constexpr double kEmptyCatalogWait = 3.0;
constexpr double kCatalogWait = 0.4;
constexpr double kThumbnailWait = 0.4;
// The tab's 150 points and its 24 of top padding take 174 of these, leaving 12 below.
constexpr double kSheetHeight = 186;

struct QuickEditsSheetView {
  std::shared_ptr<EditsHost> host;
  sui::AnyView body(sui::Context&) const {
    sui::FlexibleFrame fill;
    // An unbounded maximum stretches the frame over the whole sheet, so the background covers it
    // while the tab stays at the top.
    fill.maxWidth = fill.maxHeight = sui::infinity;
    fill.alignment = sui::Alignment::top();
    return EditsTabViewing::make(host, true)
        .frame(std::nullopt, 150)
        .padding(sui::edges::top, 24)
        .frame(fill)
        .background(sui::AnyView(sui::Color::named("ColorBackground", ui::Color::whiteColor())))
        .accessibilityIdentifier("quickEditsSheet");
  }
};

// The end of a request, whatever happened: the flags go, and the sheet shows when it can.
void finishRequest(const std::shared_ptr<EditsHost>& host,
                   const std::shared_ptr<QuickEditsHome>& home,
                   const std::shared_ptr<ui::ViewController>& sheet,
                   const std::function<void()>& completion) {
  // Cleared before the home and the completion are called, so that the flag does not turn away a
  // new request made from either.
  preparing = false;
  if (home) home->quickEditsRequestEnded();
  // Asked for again here because the screen may have changed during the waits. If something else
  // was presented meanwhile, the sheet is dropped, yet the completion still runs.
  const auto presenter = home ? home->presentingController() : nullptr;
  if (presenter && !presenter->presentedViewController()) presenter->present(sheet, true);
  if (completion) completion();
  if (host) host->savedThumbnails().queue(host->savedPresets(), host);
}

void waitForThumbnails(std::shared_ptr<EditsHost> host, std::weak_ptr<QuickEditsHome> home,
                       std::shared_ptr<ui::ViewController> sheet,
                       std::function<void()> completion) {
  // Without the photo's preview no thumbnail can render yet: they fill in on the sheet.
  if (auto quick = std::dynamic_pointer_cast<QuickPhotoEditsHost>(host);
      quick && !quick->isSourceLoaded)
    return finishRequest(host, home.lock(), sheet, completion);
  // The first row alone decides when the wait ends. The other presets are requested in the same
  // batch but not waited for.
  auto first = host->firstRowPresets();
  auto more = host->morePresets(false);
  host->isPrewarming = true;
  EditorActivity::shared().beginPriorityWork();
  host->requestTabThumbnails(std::nullopt, false, false);
  std::vector<LightweightPreset> all = first;
  all.insert(all.end(), more.begin(), more.end());
  host->tabThumbnails().requestUrgentBatch(all, host);
  const double started = fnd::Clock::now();
  auto poll = std::make_shared<std::function<void()>>();
  // The function keeps a weak pointer to itself, since a strong one would be a cycle that never
  // frees it. The strong reference lives in the block queued for the next run.
  std::weak_ptr<std::function<void()>> weakPoll = poll;
  std::weak_ptr<EditsHost> weakHost = host;
  *poll = [weakPoll, weakHost, home, sheet, completion, first, started] {
    const auto host = weakHost.lock();
    // Three things end the wait: the host is gone, the whole first row is rendered, or 0.4 s have
    // passed. In the last case the sheet opens with whatever is ready.
    const bool done = !host || host->tabThumbnails().allRendered(first) ||
                      fnd::Clock::now() - started >= kThumbnailWait;
    if (!done) {
      if (auto p = weakPoll.lock())
        fnd::DispatchQueue::main()->asyncAfter(EditsHost::kPollInterval, [p] { (*p)(); });
      return;
    }
    if (host) {
      host->tabThumbnails().flushPending();
      host->isPrewarming = false;
      host->tabThumbnails().startRendering();
      host->savedThumbnails().startRendering();
    }
    // Outside the host check on purpose: it pairs with beginPriorityWork above and must run even
    // when the host has gone.
    EditorActivity::shared().endPriorityWork();
    finishRequest(host, home.lock(), sheet, completion);
  };
  // The poll holds itself until it ends.
  fnd::DispatchQueue::main()->async([poll] { (*poll)(); });
}

void waitForCatalog(std::shared_ptr<EditsHost> host, std::weak_ptr<QuickEditsHome> home,
                    std::shared_ptr<ui::ViewController> sheet, std::function<void()> completion) {
  auto& catalog = host->catalog();
  // An empty catalog has nothing to show, so a sync that is due starts here and may take up to 3
  // s. With edits already listed, a sync in progress is given 0.4 s.
  if (catalog.edits().empty() && catalog.isSyncDue()) catalog.sync();
  const double limit = catalog.edits().empty() ? kEmptyCatalogWait : kCatalogWait;
  const double started = fnd::Clock::now();
  std::weak_ptr<EditsHost> weakHost = host;
  auto poll = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weakPoll = poll;
  *poll = [weakPoll, weakHost, home, sheet, completion, started, limit] {
    const auto host = weakHost.lock();
    if (!host) return finishRequest(nullptr, home.lock(), nullptr, completion);
    // With no sync running, the first pass goes straight on to the thumbnails. At the limit the
    // sync is not cancelled, just no longer waited for.
    if (host->catalog().isSyncing() && fnd::Clock::now() - started < limit) {
      if (auto p = weakPoll.lock())
        fnd::DispatchQueue::main()->asyncAfter(EditsHost::kPollInterval, [p] { (*p)(); });
      return;
    }
    waitForThumbnails(host, home, sheet, completion);
  };
  fnd::DispatchQueue::main()->async([poll] { (*poll)(); });
}

}  // namespace

std::shared_ptr<QuickPhotoEditsHost> QuickPhotoEditsHost::make(std::shared_ptr<KivImage> photo,
                                                               std::weak_ptr<QuickEditsHome> home,
                                                               OnApply onApply, Stores stores) {
  // Plain new, because the constructor is private and make_shared could not reach it. start()
  // follows once a shared_ptr owns the host; shared_from_this would not work inside the
  // constructor.
  auto host = std::shared_ptr<QuickPhotoEditsHost>(new QuickPhotoEditsHost(
      std::move(photo), std::move(home), std::move(onApply), std::move(stores)));
  host->start();
  return host;
}

QuickPhotoEditsHost::QuickPhotoEditsHost(std::shared_ptr<KivImage> photo,
                                         std::weak_ptr<QuickEditsHome> home, OnApply onApply,
                                         Stores stores)
    : PhotoEditsHost(std::weak_ptr<PhotoEditing>(), std::move(stores)),
      kivImage_(std::move(photo)),
      onApply_(std::move(onApply)),
      home_(std::move(home)) {}

std::shared_ptr<KivImage> QuickPhotoEditsHost::sourceItem() {
  // Each call makes a new copy, so callers do not receive the host's own image object.
  return kivImage_ ? kivImage_->detachedCopy() : nullptr;
}

void QuickPhotoEditsHost::apply(const LightweightPreset& preset) {
  recordQuickEditUse(preset, EditMedia::photo, recents());
  if (onApply_) onApply_(preset);
}

void QuickPhotoEditsHost::apply(const LightweightPreset& preset, std::function<void()> completion) {
  apply(preset);
  // Runs as soon as onApply_ returns; it does not wait for work the callback may have started
  // elsewhere.
  if (completion) completion();
}

void QuickPhotoEditsHost::showFeedback(const std::string& text) {
  if (auto home = home_.lock()) home->showPopup(text, 1.0);
}

void recordQuickEditUse(const LightweightPreset& preset, EditMedia media,
                        RecentEditsStore& recents) {
  // The catalog id wins when a preset has both ids, so one use is not recorded twice.
  if (preset.catalogID) {
    recents.record(*preset.catalogID, media);
    SavedEditsStoring::installed()->recordCatalogEditSave(*preset.catalogID);
  } else if (preset.objectID) {
    recents.record(RecentEditsStore::kSavedPrefix + preset.stableKey(), media);
  }
}

void installQuickVideoHostMaker(QuickVideoHostMaker maker) {
  installedVideoHostMaker() = std::move(maker);
}

const QuickVideoHostMaker& quickVideoHostMaker() { return installedVideoHostMaker(); }

bool isPreparingQuickEdits() { return preparing; }

void presentQuickEditsSheet(const std::shared_ptr<EditsHost>& host,
                            const std::shared_ptr<QuickEditsHome>& home,
                            std::function<void()> completion) {
  const auto presenter = home ? home->presentingController() : nullptr;
  if (preparing || !host || !presenter || presenter->presentedViewController()) {
    // A dropped request still tells the home that it ended, or its opening flag would stay set.
    // The completion is not run.
    if (home) home->quickEditsRequestEnded();
    return;
  }
  preparing = true;
  auto sheet = sui::HostingController::make(QuickEditsSheet(host));
  sheet->view()->setBackgroundColor(
      ui::Color::named("ColorBackground").value_or(ui::Color::whiteColor()));
  if (auto* controller = sheet->sheetPresentationController())
    controller->detents = {ui::Detent::height("quickEdits", kSheetHeight)};

  std::weak_ptr<QuickEditsHome> weakHome = home;
  auto quick = std::dynamic_pointer_cast<QuickPhotoEditsHost>(host);
  // The two flags keep a second request for the same host from decoding again.
  if (quick && !quick->isSourceLoaded && !quick->isSourceLoading) {
    // The unedited preview of the photo, made off the main thread while the sheet shows.
    quick->isSourceLoading = true;
    const auto photo = quick->photo() ? quick->photo()->detachedCopy() : nullptr;
    const double width = ui::Screen::main().bounds.width();
    std::weak_ptr<QuickPhotoEditsHost> weakQuick = quick;
    QuickPhotoEditsHost::sourceQueue()->async([photo, width, weakQuick] {
      // Skips the decode if the host went away while this block was queued.
      if (weakQuick.expired()) return;
      std::shared_ptr<const ui::Image> preview;
      double scale = 1;
      if (photo) {
        try {
          // The pass is held to the end of the try block, so the editor is built and read under
          // it.
          const auto pass = RenderGate::shared().enter(RenderGate::Kind::preview);
          // A 4:5 box three times the screen width: a width of 390 gives 1170 by 1462.5.
          auto editor = KivEditor::make(photo, false, false, {width * 3, width * 3.75});
          preview = editor->previewImage;
          scale = editor->scale;
        } catch (const fnd::Error&) {
          // No preview: the sheet shows the edits without thumbnails.
        }
      }
      fnd::DispatchQueue::main()->async([weakQuick, preview, scale] {
        auto host = weakQuick.lock();
        if (!host) return;
        host->isSourceLoading = false;
        // Set even when no preview came out, so a photo that failed is not decoded again for this
        // host.
        host->isSourceLoaded = true;
        if (!preview) return;
        host->setBasePreview(preview, scale);
        // The sheet already shows: its first row renders now.
        host->tabThumbnails().requestUrgentBatch(host->firstRowPresets(), host);
      });
    });
  }
  // Does not wait for the decode. If the preview arrives during the catalog wait,
  // waitForThumbnails finds isSourceLoaded set and waits for the first row; otherwise the sheet
  // opens without thumbnails.
  waitForCatalog(host, weakHome, sheet, std::move(completion));
}

const std::shared_ptr<fnd::DispatchQueue>& QuickPhotoEditsHost::sourceQueue() {
  static const auto queue =
      fnd::DispatchQueue::make("com.mirvok.quick-edits.source", fnd::QoS::userInitiated);
  return queue;
}

sui::AnyView QuickEditsSheet(std::shared_ptr<EditsHost> host) {
  return QuickEditsSheetView{std::move(host)};
}

}  // namespace mirvok
