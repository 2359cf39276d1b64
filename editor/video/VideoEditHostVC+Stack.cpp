/*
 * Runs the stack sheet, the cropper and the extraction of stills from the source. Stack rows are
 * derived from the edit state each time, so removing one means changing the state and raising a
 * token that redraws a paused frame. Decoding blocks, so stills are made on background queues and
 * handed back on the main queue, where host state is read and written. Sheets are closed through
 * dismissSheet, which runs the next step after the dismissal.
 */
#include <cstdio>

#include "Model/MirvokVideo.h"
#include "Model/UserDefaultsFlags.h"
#include "editor/video/VideoEditHostRules.h"
#include "editor/photo/presets/VideoStackEdits.h"
#include "editor/video/VideoEditHostVC.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetImageGenerator.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Color.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEditState.h"
#include "video/MirvokVideoCore.h"
#include "video/MirvokVideoThumbnailRenderer.h"
#include "video/VideoEditMapping.h"

namespace mirvok {
namespace {

std::string describe(const std::exception& e) {
  // The platform error carries a message meant for people; other exceptions offer only what().
  if (const auto* f = dynamic_cast<const fnd::Error*>(&e)) return f->localizedDescription();
  return e.what();
}

// One still of `asset` at `time`, upright, within `tolerance` either side; throws when none.
std::shared_ptr<const ui::Image> copyStill(const av::AssetRef& asset, av::Time time,
                                           av::Time tolerance) {
  auto generator = av::AssetImageGenerator::make(asset);
  generator->setAppliesPreferredTrackTransform(true);
  generator->setRequestedTimeToleranceBefore(tolerance);
  generator->setRequestedTimeToleranceAfter(tolerance);
  return ui::Image::make(*generator->copyCGImage(time));
}

// Nothing is cached: the rows are as current as the state passed in, and an empty result means no
// edits remain.
std::vector<StackEdits> rowsOf(const VideoEditState& state) {
  return makeVideoStackEdits(state, AllMirvokFilters().filterSections({}));
}

}  // namespace

std::vector<StackEdits> VideoEditHostVC::stackEdits() { return rowsOf(*state_); }

void VideoEditHostVC::removeAllEdits() { VideoEditHostRules::removeAllEdits(*state_); }

// The row number is ignored, since the edit itself identifies what to remove and rows can shift.
void VideoEditHostVC::removeEdit(int64_t, const StackEdits& edit) { removeStackEdit(edit); }

void VideoEditHostVC::removeStackEdit(const StackEdits& edit) {
  VideoEditHostRules::removeStackRow(*state_, edit);
  // With the last row gone the state no longer matches any preset. Keeping the old name would make
  // shareCurrentEdit offer an unedited video under it.
  if (rowsOf(*state_).empty()) {
    state_->lastAppliedPresetName = std::nullopt;
    state_->lastAppliedPresetKey = std::nullopt;
  }
  // The change triggers the sink in bindEditStateToEffects that refreshes a paused frame.
  state_->presetApplyToken = state_->presetApplyToken() + 1;
}

// False means the state could not open the row, and nothing is scheduled. True is returned before
// the list has scrolled, as that happens in the later turn.
bool VideoEditHostVC::openTool(int64_t, const StackEdits& edit) {
  if (!state_->openStackItem(edit)) return false;
  // The row's tool or texture category is selected a main-queue turn later; its list then
  // brings it into view, also when it was selected already and the new tab's list starts over.
  auto weak = weakSelf();
  fnd::DispatchQueue::main()->async([weak] {
    auto s = weak.lock();
    if (!s) return;
    const VideoEditState& st = s->state();
    // Stays empty on other tabs, or when nothing is selected, and then no scrolling is asked for.
    std::optional<std::string> id;
    if (st.activeTab() == VideoEditTab::textures) id = st.selectedTextureCategoryId();
    else if (st.activeTab() == VideoEditTab::tools || st.activeTab() == VideoEditTab::effects)
      id = st.selectedToolId();
    if (!id) return;
    // The target is written before the token, so an observer of the token reads the new one.
    s->screen().focusToolId = id;
    s->screen().focusToolToken = s->screen().focusToolToken() + 1;
  });
  return true;
}

void VideoEditHostVC::saveEditAsPreset(ui::ViewController& from) { presentSaveEditNameAlert(from); }

// Sharing presents from the host, which can't do so while the sheet is still up.
void VideoEditHostVC::shareEdit(ui::ViewController& from) {
  dismissSheet(from, [](VideoEditHostVC& s) { s.shareCurrentEdit(); });
}

void VideoEditHostVC::presentStackSheet() {
  std::shared_ptr<ui::ViewController> vc;
  try {
    vc = ui::Storyboard::instantiate(StackVC::kStoryboard, StackVC::kIdentifier);
  } catch (const fnd::Error&) {
    return;
  }
  auto sheet = std::dynamic_pointer_cast<StackVC>(vc);
  if (!sheet) return;
  sheet->host = std::static_pointer_cast<StackVCHost>(self());
  sheet->edits = rowsOf(*state_);
  StackVC::present(sheet, *this);
}

// The follow-up gets the host as an argument and is skipped if it has gone, so callers need no
// weak reference of their own. It may be empty.
void VideoEditHostVC::dismissSheet(ui::ViewController& sheet,
                                   std::function<void(VideoEditHostVC&)> then) {
  auto weak = weakSelf();
  sheet.dismiss(true, [weak, then = std::move(then)] {
    if (auto s = weak.lock(); s && then) then(*s);
  });
}

void VideoEditHostVC::cropperViewControllerDidConfirm(CropperViewController& cropper,
                                                      const std::optional<CropperState>& state) {
  // Applied before the cropper goes away, so the video uncovered behind it already has the new
  // crop. Playback, paused when the cropper was requested, starts after the dismissal.
  applyCropperState(state);
  dismissSheet(cropper, [](VideoEditHostVC& s) {
    if (auto p = s.screen().player()) p->play();
  });
}

// The stored crop is left untouched; only playback is started again.
void VideoEditHostVC::cropperViewControllerDidCancel(CropperViewController& cropper) {
  dismissSheet(cropper, [](VideoEditHostVC& s) {
    if (auto p = s.screen().player()) p->play();
  });
}

void VideoEditHostVC::applyCropperState(const std::optional<CropperState>& state) {
  state_->cropperState = state;
  applyCropToHolder();
}

// Asks for the frame at zero and accepts one up to a second later (kTimescale / kTimescale = 1 s),
// since a track may start slightly after zero. Nothing can lie before zero, so that side has no
// tolerance. A failure is logged and arrives as an empty frame.
void VideoEditHostVC::extractFirstFrame(const fnd::URL& url) {
  auto generator = av::AssetImageGenerator::make(av::Asset::make(url));
  generator->setAppliesPreferredTrackTransform(true);
  generator->setRequestedTimeToleranceBefore(av::Time::zero());
  generator->setRequestedTimeToleranceAfter(av::Time(kTimescale, kTimescale));
  auto weak = weakSelf();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([generator, weak] {
    std::optional<ci::Image> frame;
    try {
      frame = ci::Image::fromCGImage(generator->copyCGImage(av::Time::zero()));
    } catch (const std::exception& e) {
      fnd::print("First frame extract failed: " + describe(e));
    }
    fnd::DispatchQueue::main()->async([weak, frame] {
      if (auto s = weak.lock()) s->firstFrameArrived(frame);
    });
  });
}

// An empty frame is ignored and an earlier one stays. Storing a frame notifies both the look strip
// and the edits host, which listen to firstFrame. The scale relates the frame's size to the
// source's, so currentSourceNaturalSize_ must already be set.
void VideoEditHostVC::firstFrameArrived(const std::optional<ci::Image>& image) {
  if (!image) return;
  screen_->firstFrame = image;
  screen_->presetThumbnailRenderScale = VideoEditHostRules::presetThumbnailRenderScale(
      image->extent().size, currentSourceNaturalSize_);
}

void VideoEditHostVC::presentCropperTokenChanged() {
  if (!currentPlayerURL_) return;
  const auto player = screen_->player();
  // Paused before the time is read, so the still matches the frame the user was looking at.
  if (player) player->pause();
  std::optional<double> current;
  if (player) current = player->currentTime().seconds();
  const double t = VideoEditHostRules::cropStillTime(state_->trimStart(), state_->trimEnd(),
                                                     state_->videoDuration(), current);
  const auto asset = av::Asset::make(*currentPlayerURL_);
  // Also guards against NaN: std::max(0.0, t) returns its first argument when the comparison is
  // false, so both -0.2 and NaN give 0.
  const av::Time time = av::Time::withSeconds(std::max(0.0, t), kTimescale);
  auto weak = weakSelf();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([asset, time, t, weak] {
    std::shared_ptr<const ui::Image> still;
    try {
      // The exact frame is tried first, so the crop is set on the picture that was on screen. If
      // it can't be decoded, any frame within a second either side will do. After two failures the
      // still is null and presentCropper returns without opening anything.
      still = copyStill(asset, time, av::Time::zero());
    } catch (const std::exception& e) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", t);
      fnd::print(std::string("Crop still exact extract failed at ") + seconds + "s: " +
                 describe(e) + " \u2014 retrying with tolerance");
      try {
        still = copyStill(asset, time, av::Time(kTimescale, kTimescale));
      } catch (const std::exception& again) {
        fnd::print("Crop still extract failed: " + describe(again));
      }
    }
    fnd::DispatchQueue::main()->async([weak, still] {
      if (auto s = weak.lock()) s->presentCropper(still);
    });
  });
}

void VideoEditHostVC::presentCropper(std::shared_ptr<const ui::Image> still) {
  if (!still) return;
  // Passing the present crop lets the user carry on from it instead of starting over.
  auto cropper = CropperViewController::make(still, state_->cropperState(), false);
  cropper->delegate = std::static_pointer_cast<CropperViewControllerDelegate>(self());
  if (auto tint = ui::Color::named("ColorNEON")) cropper->view()->setTintColor(*tint);
  present(cropper, true);
}

// Renders the edited thumbnail in the document's folder. State and document are read here, before
// the switch to the render queue, and the block works on copies, so later edits can't mix into the
// picture.
void VideoEditHostVC::refreshDocumentThumbnail(const fnd::URL& source,
                                               std::function<void()> completion) {
  const auto folder = MirvokVideoCore::folderURL(*video_);
  if (!video_->folderName() || !folder) {
    // Still called when there is no folder, because saveAndClose waits for it to dismiss the
    // editor.
    if (completion) completion();
    return;
  }
  const PresetParams params = VideoEditMapping::makePresetParams(*state_);
  // The long side of the full source, not of the reduced still. A 1920 by 1080 video is decoded at
  // 1280 by 720 under the limit below, while the renderer is told 1920.
  const double longSide =
      double(std::max(video_->naturalWidthPx(), video_->naturalHeightPx()));
  const av::Time time = av::Time::withSeconds(video_->trimStart(), kTimescale);
  const auto crop = state_->cropperState();
  auto generator = av::AssetImageGenerator::make(av::Asset::make(source));
  generator->setAppliesPreferredTrackTransform(true);
  generator->setRequestedTimeToleranceBefore(av::Time::zero());
  generator->setRequestedTimeToleranceAfter(av::Time(kTimescale, kTimescale));
  generator->setMaximumSize({1280, 1280});
  auto weak = weakSelf();
  MirvokVideoThumbnailRenderer::queue()->async([=, folder = *folder] {
    MirvokVideoThumbnailRenderer::renderEdited(
        *generator, time, crop ? std::optional(VideoCrop::from(*crop)) : std::nullopt, params,
        longSide, folder, [weak, completion](std::optional<std::filesystem::path> file) {
          // With the host alive, recordDocumentThumbnail takes over the completion; otherwise it
          // is called here. Either way it runs once.
          if (auto s = weak.lock()) return s->recordDocumentThumbnail(file, completion);
          if (completion) completion();
        });
  });
}

void VideoEditHostVC::recordDocumentThumbnail(const std::optional<std::filesystem::path>& thumbnail,
                                              std::function<void()> completion) {
  // Without a file the document keeps its previous thumbnail entry. The file name is the same each
  // time, so the time stamp is what shows that the picture is new. The document is stored again
  // because its earlier save came before the render.
  if (thumbnail) {
    video_->setThumbnailFileName(std::string("thumb.jpg"));
    video_->setThumbnailUpdatedAt(fnd::Date::now());
    MirvokVideoCore::shared()->save(*video_);
  }
  if (completion) completion();
}

}  // namespace mirvok
