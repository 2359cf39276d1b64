/*
 * Runs the home screen's work on selected items: quick edits, applying and pasting edits,
 * duplicating, deleting and sharing. Selected ids are resolved to rows of gridItems, the records
 * are collected up front, and the work continues through callbacks that hold the screen weakly.
 * Apply, paste, duplicate and delete cover the screen with loadingScreen, so each way out of them
 * has to hide it again. Apply and paste report every item as a step, failed ones included, because
 * the banner closes only when the steps reach the total.
 */
#include <algorithm>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/KivImageSource.h"
#include "Model/LightweightPreset.h"
#include "Model/MirvokVideo.h"
#include "Model/UserDefaultsFlags.h"
#include "analytics/LAnalytics.h"
#include "home/HomeHandoffs.h"
#include "home/HomeVC.h"
#include "home/ImageImporter.h"
#include "home/ImportPictureChecks.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/PresentationController.h"
#include "render/photo/KivEditor.h"

namespace mirvok {
namespace {

constexpr double kShareLinkSheetHeight = 508;
constexpr double kRateUsSheetHeight = 220;
// Given to the editors of both photo runs, apply and paste.
const cg::Size kBatchPreviewSize{100, 100};

// The record is still in the store: not deleted, and found again by its id.
bool isStored(const cd::ManagedObject& record) {
  const auto context = record.managedObjectContext();
  if (!context || record.isDeleted()) return false;
  // A failed lookup is an ordinary answer here: the error means the record is gone, not that the
  // run should stop.
  try {
    return context->existingObject(record.objectID()) != nullptr;
  } catch (const fnd::Error&) {
    return false;
  }
}

std::shared_ptr<ui::ViewController> instantiateSheet(const std::string& identifier) {
  try {
    return ui::Storyboard::instantiate(HomeVC::kStoryboard, identifier);
  } catch (const fnd::Error& e) {
    // Callers get null and skip the presentation, so an unregistered sheet costs a log line and
    // nothing more.
    fnd::print("\"" + identifier + "\" is not available yet: " + e.localizedDescription());
    return nullptr;
  }
}

}  // namespace

// --- Quick edits and applying a saved edit ---

void HomeVC::openQuickEditsForSelection() {
  // Finding the URL and the first frame goes through callbacks, and a second tap in between would
  // present twice. The flag is cleared when there is no URL, before the preset strip, or by the
  // presenter's own callback; a new exit must clear it too.
  if (isOpeningQuickEdits) return;
  const auto quickEdits = HomeQuickEdits::installed();
  if (!quickEdits) return fnd::print("Quick edits are not available yet.");
  HomeQuickEdits::SelectedVideos videos;
  for (int64_t row : selectedRows()) {
    const auto* video = gridItems[size_t(row)].videoRecord();
    if (!video) continue;
    const auto id = (*video)->id();
    // A video without an id cannot be looked up among the missing ones, so it is kept.
    if (id && missingVideoIDs.count(id->uuidString())) continue;
    videos.emplace_back(row, *video);
  }
  std::weak_ptr<HomeVC> weak = self();
  if (!videos.empty()) {
    isOpeningQuickEdits = true;
    const auto first = videos.front().second;
    videoServices_->resolvePlayableURL(first, [weak, first, videos](auto url) {
      auto s = weak.lock();
      if (!s) return;
      if (!url) {
        s->isOpeningQuickEdits = false;
        return s->presentMissingSourceAlert(first);
      }
      s->videoServices_->extractFirstFrame(*url, [weak, first, videos](std::optional<ci::Image> frame) {
        auto s = weak.lock();
        if (!s) return;
        // The frame may be smaller than the video, and scale is the ratio of their longer sides: a
        // 960 × 540 frame of a 1920 × 1080 video gives 0.5. Using the longer sides keeps the ratio
        // right when width and height are swapped by rotation. Without a frame or a size it stays
        // 1.
        float scale = 1;
        if (frame) {
          const double frameSide = std::max(frame->extent().width(), frame->extent().height());
          const double videoSide =
              double(std::max(first->naturalWidthPx(), first->naturalHeightPx()));
          if (frameSide > 0 && videoSide > 0) scale = float(frameSide / videoSide);
        }
        // Fetched again because this runs in a later callback; the answer may be null by now.
        const auto quick = HomeQuickEdits::installed();
        if (quick && frame && userDefaultsBool("newEditsTab", true)) {
          return quick->presentVideoQuickEdits(*s, videos, *frame, scale, [weak] {
            if (auto s = weak.lock()) s->isOpeningQuickEdits = false;
          });
        }
        s->isOpeningQuickEdits = false;
        if (quick) quick->presentPresetStrip(*s, true, videos, frame, scale);
      });
    });
    return;
  }
  // With the setting off no photo is looked up, which leads to the preset strip just as a missing
  // photo does.
  const auto photo = userDefaultsBool("newPhotoEditsTab", true) ? getSelectedImage() : nullptr;
  if (!photo) return quickEdits->presentPresetStrip(*this, false, {}, std::nullopt, 1);
  isOpeningQuickEdits = true;
  quickEdits->presentPhotoQuickEdits(*this, photo, [weak] {
    if (auto s = weak.lock()) s->isOpeningQuickEdits = false;
  });
}

void HomeVC::applyEditToSelectedPhotos(const LightweightPreset& preset, const std::string& source) {
  startGradientAnimation();
  loadingScreen->setHidden(false);
  // Every selected item is one step; only photos are written.
  std::vector<std::shared_ptr<KivImage>> photos;
  for (const auto& id : selectedItems) {
    const auto row = rowOf(id);
    const auto* photo = row ? gridItems[size_t(*row)].photo() : nullptr;
    // Videos and ids without a row become null entries, so the total equals the selection: two
    // photos and a video make three steps.
    photos.push_back(photo ? *photo : nullptr);
  }
  const int64_t total = int64_t(photos.size());
  updateApplyEditProgress(0, total);
  // The preset is copied to the heap because the steps outlive the caller's reference. The shared
  // done count is carried from step to step.
  applyEditToPhoto(std::move(photos), 0, std::make_shared<LightweightPreset>(preset), source,
                   std::make_shared<int64_t>(0), total);
}

void HomeVC::applyEditToPhoto(std::vector<std::shared_ptr<KivImage>> photos, size_t index,
                              std::shared_ptr<LightweightPreset> preset, std::string source,
                              std::shared_ptr<int64_t> done, int64_t total) {
  // Also ends a run with no items at all. The first argument marks a photo run, which ends without
  // the popup.
  if (index >= photos.size()) return finishApplyEdit(false, true);
  std::weak_ptr<HomeVC> weak = self();
  // One step, then the next photo on a later turn of the main queue.
  auto next = [weak, photos, index, preset, source, done, total](bool saved) {
    // A null entry is an expected skip and is not logged as a failure.
    if (!saved && photos[index]) fnd::print("Applying the edit failed for one photo.");
    ++*done;
    auto s = weak.lock();
    if (!s) return;
    s->updateApplyEditProgress(*done, total);
    // Going through the queue lets the screen redraw between photos and keeps the calls from
    // nesting one level per photo.
    fnd::DispatchQueue::main()->async([weak, photos, index, preset, source, done, total] {
      if (auto s = weak.lock()) s->applyEditToPhoto(photos, index + 1, preset, source, done, total);
    });
  };
  const auto& photo = photos[index];
  // Checked at each step, since a record can be deleted while earlier photos are being saved.
  if (!photo || !isStored(*photo)) return next(false);
  auto editor = KivEditor::make(photo, false, false, kBatchPreviewSize);
  try {
    editor->apply(preset->params);
  } catch (const fnd::Error& e) {
    fnd::print("The edit cannot be applied: " + e.localizedDescription());
    return next(false);
  }
  // The completion holds the editor until its save has run.
  editor->saveEdit([editor, preset, source, next](bool saved) {
    editor->resetAll();
    if (saved) LAnalytics::shared()->logPresetApplied(preset->name, source);
    next(saved);
  });
}

void HomeVC::applyEditToVideo(const LightweightPreset& preset, const std::string& source,
                              const HomeQuickEdits::SelectedVideos& videos) {
  // The first step reads videos[0], so an empty list has to stop here, with the loading screen
  // taken down.
  if (videos.empty()) {
    loadingScreen->setHidden(true);
    return;
  }
  startGradientAnimation();
  loadingScreen->setHidden(false);
  updateApplyEditProgress(0, int64_t(videos.size()));
  applyEditToVideoAt(std::make_shared<const LightweightPreset>(preset), source, videos, 0,
                     std::make_shared<int64_t>(0));
}

void HomeVC::applyEditToVideoAt(std::shared_ptr<const LightweightPreset> preset, std::string source,
                                HomeQuickEdits::SelectedVideos videos, size_t index,
                                std::shared_ptr<int64_t> saved) {
  std::weak_ptr<HomeVC> weak = self();
  // done counts attempts and saved counts successes. With three videos and one failure the banner
  // still reaches 3 of 3, saved is 2, and the popup appears because at least one succeeded.
  auto next = [weak, preset, source, videos, index, saved] {
    auto s = weak.lock();
    if (!s) return;
    const size_t done = index + 1;
    s->updateApplyEditProgress(int64_t(done), int64_t(videos.size()));
    if (done >= videos.size()) return s->finishApplyEdit(true, *saved > 0);
    s->applyEditToVideoAt(preset, source, videos, done, saved);
  };
  const auto video = videos[index].second;
  const auto params = isStored(*video) ? videoServices_->applyPreset(video, *preset) : std::nullopt;
  if (!params) {
    fnd::print("Applying the edit failed for one video.");
    return next();
  }
  // Counted once the edit itself is applied; a missing URL or a failed thumbnail afterwards does
  // not take it back.
  ++*saved;
  LAnalytics::shared()->logPresetApplied(preset->name, source);
  // The callbacks hold their own copy of the services instead of reaching them through the screen,
  // which may be gone by then.
  const auto services = videoServices_;
  services->resolvePlayableURL(video, [services, video, params, next](auto url) {
    if (!url) return next();
    services->renderEditedThumbnail(video, *url, *params, [next](bool) { next(); });
  });
}

void HomeVC::finishApplyEdit(bool videos, bool anySaved) {
  // Applying an edit ends any held copy, for photos and videos alike. This comes before
  // updateActionMenu so that the menu is refreshed from the cleared state.
  copiedEdit.reset();
  copiedVideoEdit.reset();
  reloadGallery();
  if (videos) updateCounterLabel();
  updateActionMenu();
  reloadGrid();
  loadingScreen->setHidden(true);
  if (videos && anySaved) showPopup("Edit applied", 1.0);
}

// --- Copy and paste ---

void HomeVC::copyEditOfSelection() {
  const auto rows = selectedRows();
  // Both counts must be 1: the first rules out larger selections, the second makes sure front()
  // exists.
  if (selectedItems.size() == 1 && rows.size() == 1) {
    const auto& item = gridItems[size_t(rows.front())];
    if (const auto* photo = item.photo()) {
      copiedEdit = *photo;
      // Setting one copy clears the other, so at most one of the two is held and a paste has a
      // single source.
      copiedVideoEdit.reset();
    } else {
      copiedVideoEdit = *item.videoRecord();
      copiedEdit.reset();
    }
    showPopup("Edit copied", 1.0);
  }
  updateActionMenu();
}

void HomeVC::dropCopiedEditIfGone() {
  // The copy is a reference to a stored record, not a snapshot, so it is useless once that record
  // is deleted.
  if (copiedEdit && !isStored(*copiedEdit)) copiedEdit.reset();
  if (copiedVideoEdit && !isStored(*copiedVideoEdit)) copiedVideoEdit.reset();
}

// The state of one paste, shared by all its callbacks. steps counts items for the banner, while
// outstanding counts parts: the starter itself, each video, and one for the whole photo chain.
// Three photos and two videos give a total of 5 but at most 1 + 2 + 1 = 4 outstanding.
struct HomeVC::PasteRun {
  std::shared_ptr<KivImage> fromPhoto;
  std::shared_ptr<MirvokVideo> fromVideo;
  std::vector<std::shared_ptr<KivImage>> photos;
  int64_t total = 0, steps = 0;
  int64_t outstanding = 0;  // the videos' thumbnails and the photo chain still running
};

void HomeVC::pasteEditOntoSelection() {
  startGradientAnimation();
  loadingScreen->setHidden(false);
  // Must come before the run takes its sources, or it could paste from a deleted record.
  dropCopiedEditIfGone();
  auto run = std::make_shared<PasteRun>();
  run->fromPhoto = copiedEdit;
  run->fromVideo = copiedVideoEdit;
  std::vector<std::shared_ptr<MirvokVideo>> videos;
  for (int64_t row : selectedRows()) {
    const auto& item = gridItems[size_t(row)];
    if (const auto* photo = item.photo()) run->photos.push_back(*photo);
    else videos.push_back(*item.videoRecord());
  }
  run->total = int64_t(run->photos.size() + videos.size());
  updateApplyEditProgress(0, run->total);

  std::weak_ptr<HomeVC> weak = self();
  // Held until every part has reported, so the run ends once.
  run->outstanding = 1;
  const auto services = videoServices_;
  for (const auto& video : videos) {
    ++run->outstanding;
    // Stays empty when no edit is held or the paste fails; the video then counts as a finished
    // step without a new thumbnail.
    std::optional<PresetParams> params;
    if (run->fromVideo) params = services->pasteVideoEdit(video, *run->fromVideo);
    else if (run->fromPhoto) params = services->pastePhotoEdit(video, *run->fromPhoto);
    auto step = [weak, run] {
      if (auto s = weak.lock()) s->pasteStep(run);
    };
    if (!params) {
      // This reports at once, inside the loop. The starter's own hold keeps outstanding above 0,
      // so the run cannot end before the remaining videos are started.
      step();
      continue;
    }
    services->resolvePlayableURL(video, [services, video, params, step](auto url) {
      if (!url) return step();
      services->renderEditedThumbnail(video, *url, *params, [step](bool) { step(); });
    });
  }
  if (!run->photos.empty()) {
    // Added before the chain starts, because the chain takes it off again when it runs out of
    // photos.
    ++run->outstanding;
    pasteEditOntoPhoto(run, 0);
  }
  // Gives up the starter's hold. If everything has already reported, the run ends here; otherwise
  // the last callback ends it.
  --run->outstanding;
  if (run->outstanding == 0) finishPaste();
}

// One step of the paste's progress; the last part to report ends the run.
void HomeVC::pasteStep(const std::shared_ptr<PasteRun>& run) {
  ++run->steps;
  updateApplyEditProgress(run->steps, run->total);
  if (--run->outstanding == 0) finishPaste();
}

void HomeVC::pasteEditOntoPhoto(const std::shared_ptr<PasteRun>& run, size_t index) {
  if (index >= run->photos.size()) {
    // The end of the chain is one part done but no step, since each photo has already counted its
    // own.
    if (--run->outstanding == 0) finishPaste();
    return;
  }
  std::weak_ptr<HomeVC> weak = self();
  const auto photo = run->photos[index];
  // Unlike pasteStep, this leaves outstanding alone: the chain is a single part however many
  // photos it has.
  auto next = [weak, run, index, photo](bool saved) {
    if (!saved) fnd::print("Pasting the edit failed for one photo.");
    auto s = weak.lock();
    if (!s) return;
    ++run->steps;
    s->updateApplyEditProgress(run->steps, run->total);
    fnd::DispatchQueue::main()->async([weak, run, index] {
      if (auto s = weak.lock()) s->pasteEditOntoPhoto(run, index + 1);
    });
  };
  // A photo that was deleted, or a run with no source left, still goes through next, so the banner
  // reaches its total.
  if (!isStored(*photo) || (!run->fromPhoto && !run->fromVideo)) return next(false);
  auto editor = KivEditor::make(photo, false, false, kBatchPreviewSize);
  // The completions hold the editor until its save has run.
  if (run->fromVideo) {
    return videoServices_->pasteVideoEditIntoPhoto(editor, *run->fromVideo,
                                                   [editor, next](bool saved) {
                                                     editor->resetAll();
                                                     next(saved);
                                                   });
  }
  try {
    editor->copyEdit(*run->fromPhoto, [editor, next](bool saved) {
      editor->resetAll();
      next(saved);
    });
  } catch (const fnd::Error& e) {
    // The error replaces the completion, so the chain has to be moved on from here.
    fnd::print("The copied edit cannot be pasted: " + e.localizedDescription());
    next(false);
  }
}

// The copied edit is kept, so it can be pasted again onto another selection.
void HomeVC::finishPaste() {
  reloadGallery();
  updateCounterLabel();
  updateActionMenu();
  reloadGrid();
  loadingScreen->setHidden(true);
}

// --- Duplicate ---

void HomeVC::duplicateSelection() {
  const auto rows = selectedRows();
  // Works on the first selected row only; the menu offers Duplicate for a single item.
  const HomeGridItem* item = rows.empty() ? nullptr : &gridItems[size_t(rows.front())];
  if (item && item->isVideo()) return duplicateVideo(*item->videoRecord());
  fnd::print("Duplicate pic");
  startGradientAnimation();
  loadingScreen->setHidden(false);
  const auto* photo = item ? item->photo() : nullptr;
  if (!photo) {
    loadingScreen->setHidden(true);
    return;
  }
  const auto source = KivImageSource::make(**photo);
  // The folder name has to pass the check before any file is looked for under it.
  if (!source || !isDocumentFolderName(source->folder)) {
    fnd::print("⚠️ Duplicate: source image saknar folderName/originalImageURL");
    loadingScreen->setHidden(true);
    return;
  }
  const auto file = source->existingFileURL();
  if (!file) {
    // The Swedish message says that the original could not be read.
    fnd::print("⚠️ Duplicate: originalet gick inte att läsa");
    loadingScreen->setHidden(true);
    return;
  }
  duplicatePhoto(*file, (*photo)->metadata());
}

void HomeVC::duplicatePhoto(const std::filesystem::path& file,
                            std::optional<cg::PropertyDictionary> metadata) {
  std::weak_ptr<HomeVC> weak = self();
  // Decoded and developed on the import queue, within the import's limits.
  ImageImporter::importQueue()->async([weak, file, metadata] {
    // The probe finds unreadable files early and supplies the type for the RAW log line; the
    // decoding itself starts again from the file.
    const auto probe = cg::ImageSource::createWithURL(file.string());
    if (!probe) fnd::print("Failed to create CGImageSource.");
    else if (isRawImage(probe->type(), file))
      fnd::print("RAW format detected in duplicate (" + file.filename().string() +
                 "), using CIRAWFilter for full resolution.");
    // The result is either a decoded picture or the text of a failure. An unreadable file yields
    // the text, so files stays empty and the save below is skipped.
    auto result = probe ? ImageImporter::decode(file) : ImageImporter::DecodeResult("unreadable");
    std::optional<KivImageCore::PendingImageFiles> files;
    if (auto* decoded = std::get_if<ImageImporter::Decoded>(&result))
      files = KivImageCore::makeImageFiles(*decoded->picture);
    else
      fnd::print("Duplicate failed: " + std::get<std::string>(result));
    fnd::DispatchQueue::main()->async([weak, files = std::move(files), metadata] {
      auto s = weak.lock();
      // Saving comes before the check for the screen, so a finished copy is kept even if the
      // screen has closed meanwhile.
      if (files && !KivImageCore::saveImportedImage(*files, metadata))
        fnd::print("Duplicate could not be saved.");
      if (!s) return;
      fnd::print("Finished all requests.");
      s->loadingScreen->setHidden(true);
      s->reloadGallery();
      s->updateImportProgress(1, 1);
      s->selectFirstItemAndScrollToTop();
    });
  });
}

void HomeVC::duplicateVideo(const std::shared_ptr<MirvokVideo>& video) {
  startGradientAnimation();
  loadingScreen->setHidden(false);
  std::weak_ptr<HomeVC> weak = self();
  const auto services = videoServices_;
  // The copying runs in the background; the screen is touched again only after the hop to the main
  // queue.
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, services, video] {
    auto copy = services->duplicate(video);
    fnd::DispatchQueue::main()->async([weak, services, copy] {
      auto s = weak.lock();
      if (!s) return;
      if (!copy) {
        s->loadingScreen->setHidden(true);
        return s->showPopup("Could not duplicate", 1.2);
      }
      // Runs with or without a new thumbnail: directly when the copy has no playable URL,
      // otherwise handed to the thumbnail's regeneration.
      auto finish = [weak] {
        auto s = weak.lock();
        if (!s) return;
        s->loadingScreen->setHidden(true);
        s->reloadGallery();
        s->updateCounterLabel();
        s->selectFirstItemAndScrollToTop();
      };
      services->resolvePlayableURL(copy, [weak, copy, finish](auto url) {
        auto s = weak.lock();
        if (!s) return;
        if (!url) return finish();
        s->regenerateVideoThumbnail(copy, *url, finish);
      });
    });
  });
}

void HomeVC::selectFirstItemAndScrollToTop() {
  // Callers reload the gallery first, so front() is taken from the new list. On an empty grid the
  // selection just becomes empty and the scroll is skipped, as there is no item {0, 0}.
  selectedItems.clear();
  if (!gridItems.empty()) selectedItems.push_back(itemID(gridItems.front()));
  updateActionMenu();
  updateCallToActionButton();
  reloadGrid();
  updateEmptyState();
  if (!gridItems.empty())
    gridCollectionView->scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::top, true);
}

// --- Delete ---

void HomeVC::confirmDeleteSelection() {
  const bool one = selectedItems.size() < 2;
  auto alert = ui::AlertController::make(
      std::string(one ? "Delete photo?" : "Delete all selected photos?"),
      std::string(one ? "Are you sure you want to delete the selected photo?"
                      : "Are you sure you want to delete all selected photos?"),
      ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("Cancel"));
  // The alert keeps its handler, so a strong reference here would keep the screen alive with it.
  std::weak_ptr<HomeVC> weak = self();
  alert->addAction(ui::AlertAction::make("Delete", ui::AlertAction::Style::defaultStyle,
                                         [weak](auto&) {
                                           if (auto s = weak.lock()) s->deleteSelection();
                                         }));
  present(alert, true);
}

void HomeVC::deleteSelection() {
  startGradientAnimation();
  loadingScreen->setHidden(false);
  std::vector<std::shared_ptr<KivImage>> photos;
  std::vector<std::shared_ptr<MirvokVideo>> videos;
  // The records are collected before leaving the main queue, so the background work never reads
  // selectedItems or gridItems.
  for (const auto& id : selectedItems) {
    const auto row = rowOf(id);
    if (!row) continue;
    const auto& item = gridItems[size_t(*row)];
    if (const auto* photo = item.photo()) photos.push_back(*photo);
    else videos.push_back(*item.videoRecord());
  }
  std::weak_ptr<HomeVC> weak = self();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, photos, videos] {
    // The lock holds the screen for the whole call, so a delete that has begun runs to its end.
    if (auto s = weak.lock()) s->deleteRecords(photos, videos);
  });
}

void HomeVC::deleteRecords(std::vector<std::shared_ptr<KivImage>> photos,
                           std::vector<std::shared_ptr<MirvokVideo>> videos) {
  // Must not run on the main queue: sync onto the queue one is already on deadlocks. The records
  // are handled on the main queue, and only the folder removal stays in the background.
  const auto main = fnd::DispatchQueue::main();
  for (const auto& photo : photos) {
    // The folder goes only once the record's delete was saved.
    const auto folder = main->sync([&] { return KivImageCore::deleteImage(photo); });
    // No value means the delete was not saved, and an empty name means there is no folder; in both
    // cases no files are removed.
    if (!folder || folder->empty()) continue;
    // A recursive delete under an unexpected name could hit other data, so such a folder is left
    // in place.
    if (isDocumentFolderName(*folder)) KivImageCore::deleteImageFolder(*folder);
    else fnd::print("Photo folder kept: its name is not a document folder.");
  }
  const auto services = videoServices_;
  // One sync per video gives the main queue a chance to handle other work in between.
  for (const auto& video : videos) main->sync([&] { services->deleteVideo(video); });
  std::weak_ptr<HomeVC> weak = self();
  main->async([weak] {
    if (auto s = weak.lock()) s->finishDelete();
  });
}

void HomeVC::finishDelete() {
  // The selected ids belong to deleted records, and the copied edit may come from one of them.
  // Both are cleared before the menu and the button are refreshed.
  selectedItems.clear();
  dropCopiedEditIfGone();
  reloadGallery();
  updateCounterLabel();
  reloadGrid();
  updateActionMenu();
  updateCallToActionButton();
  updateEmptyState();
  loadingScreen->setHidden(true);
}

// --- Share link and rate us ---

void HomeVC::presentShareLink() {
  const auto rows = selectedRows();
  if (selectedItems.size() != 1 || rows.size() != 1) return;
  const auto vc = instantiateSheet("ShareEditVC");
  // The cast of a null pointer is null too, so this covers both a missing sheet and one that takes
  // no share data.
  auto* sheet = dynamic_cast<ShareLinkHandoff*>(vc.get());
  if (!sheet) return;
  const auto& item = gridItems[size_t(rows.front())];
  // Set before the sheet controller is asked for, because that controller exists only for sheet
  // styles.
  vc->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  if (const auto* video = item.videoRecord())
    sheet->shareVideoEdit(videoServices_->sharedEditParams(**video), "NO NAME");
  else
    sheet->shareStoredPhoto(*item.photo());
  if (auto* presentation = vc->sheetPresentationController())
    presentation->detents = {ui::Detent::height("shareLink", kShareLinkSheetHeight)};
  present(vc, true);
}

void HomeVC::presentRateUs() {
  const auto vc = instantiateSheet("RateusVC");
  if (!vc) return;
  // Unlike the share sheet, this one is still presented when it does not take the handoff.
  if (auto* sheet = dynamic_cast<RateUsHandoff*>(vc.get())) sheet->setHomeVC(self());
  if (auto* presentation = vc->sheetPresentationController())
    presentation->detents = {ui::Detent::height("rateUs", kRateUsSheetHeight)};
  present(vc, true);
}

}  // namespace mirvok
