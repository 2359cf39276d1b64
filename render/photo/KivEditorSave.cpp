/*
 * Saves an editor's edit to its photo record and shares its picture to Instagram Stories. A save
 * has three legs: the main queue writes the edit to the record, a worker renders and encodes a
 * snapshot of the editor, and the main queue records the files and tells the caller. Both copyEdit
 * overloads take over another edit and end in that same save, and sharing follows a similar path.
 * Process-wide settings sit behind one mutex, and a dispatch group counts the workers still busy.
 */
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/StoreEnvironment.h"
#include "Model/TextLayer.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Pasteboard.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorFields.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

using namespace editor_fields;

// The lock guards the other three fields. Readers copy a field out under it and use the copy after
// releasing it.
struct Settings {
  std::mutex lock;
  std::string applicationIdentifier;
  std::shared_ptr<KivEditorAnalytics> analytics;
  std::function<std::string(const ui::Image&)> storiesEncoder;
};

Settings& settings() {
  static Settings s;
  return s;
}

// Returns a copy of the pointer so that analytics is called without the lock held. The mutex is
// not recursive, so a callback that read the application identifier would otherwise deadlock.
std::shared_ptr<KivEditorAnalytics> installedAnalytics() {
  std::lock_guard guard(settings().lock);
  return settings().analytics;
}

void recordEditEvent(const std::string& name, const KivEditor& editor) {
  if (auto analytics = installedAnalytics()) analytics->logEditEvent(name, editor);
}

// The saves whose render or files are still being made on a worker.
const std::shared_ptr<fnd::DispatchGroup>& savesInFlight() {
  static const auto group = fnd::DispatchGroup::make();
  return group;
}

// Queues the completion even when already on the main queue, so a caller there has returned before
// it runs.
void completeOnMain(const std::function<void(bool)>& completion, bool saved) {
  if (!completion) return;
  fnd::DispatchQueue::main()->async([completion, saved] { completion(saved); });
}

// The brush mask as it was when a snapshot was taken: the mask view itself stays on the main
// thread.
class FixedMask final : public DrawingViewMask {
 public:
  // Reads the view once, on the constructing thread, which has to be the main one. A worker can
  // then call the getters without touching the view.
  explicit FixedMask(const DrawingViewMask& view)
      : image_(view.maskImage()), visible_(view.visibleMaskImage()), inverted_(view.inverted()) {}
  std::shared_ptr<const ui::Image> maskImage() const override { return image_; }
  std::shared_ptr<const ui::Image> visibleMaskImage() const override { return visible_; }
  bool inverted() const override { return inverted_; }

 private:
  std::shared_ptr<const ui::Image> image_;
  std::shared_ptr<const ui::Image> visible_;
  bool inverted_;
};

// The Stories address with the app's identifier, when the application can open it.
std::optional<std::string> storiesURL() {
  // Encoding with the unreserved set keeps a character such as & in the identifier from splitting
  // the query.
  const std::string url =
      "instagram-stories://share?source_application=" +
      fnd::addingPercentEncoding(KivEditor::applicationIdentifier(),
                                 fnd::CharacterSet::urlUnreserved());
  if (!fnd::URL::fromString(url) || !ui::Application::shared().canOpenURL(url)) return std::nullopt;
  return url;
}

// Puts the PNG on the pasteboard for a while and opens Stories.
void handToStories(const std::string& png, const std::string& url) {
  // The pasteboard is filled before the address is opened, so the picture is there when Stories
  // comes up. The expiry is an absolute time, not a duration.
  ui::Pasteboard::Options options;
  options.expirationDate =
      fnd::Date::now().timeIntervalSinceReferenceDate() + KivEditor::kStoriesPasteboardLifetime;
  ui::Pasteboard::general().setItems({{{KivEditor::kStoriesBackgroundImageType, png}}}, options);
  ui::Application::shared().open(url);
}

// Makes the picture (`picture` may render it) and its PNG on a background queue, then hands the
// PNG to Stories on the main queue, unless it is empty or Stories cannot be opened any more;
// `beforeHandOver` runs there just before it, `done` after it with whether it happened.
void shareInBackground(std::function<KivEditor::ImageRef()> picture,
                       std::function<void()> beforeHandOver, std::function<void(bool)> done) {
  std::function<std::string(const ui::Image&)> encoder;
  {
    // Copied under the lock, so a share keeps the encoder it began with even if setStoriesEncoder
    // is called meanwhile.
    std::lock_guard guard(settings().lock);
    encoder = settings().storiesEncoder;
  }
  if (!encoder) encoder = KivEditor::storiesPNG;
  // Entering before the block is queued leaves no gap in which waitForSavesInFlight could miss
  // this worker.
  savesInFlight()->enter();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)
      ->async([picture = std::move(picture), encoder = std::move(encoder),
               beforeHandOver = std::move(beforeHandOver), done = std::move(done)]() mutable {
        // Declared first, so it is destroyed last: the group is left only after the main-queue
        // block has been queued.
        struct Leave {
          ~Leave() { savesInFlight()->leave(); }
        } leave;
        std::string png;
        if (const auto image = picture()) png = encoder(*image);
        // The picture (and the edit it was rendered from) goes here, not on the main queue.
        picture = nullptr;
        fnd::DispatchQueue::main()->async([png = std::move(png),
                                           beforeHandOver = std::move(beforeHandOver),
                                           done = std::move(done)] {
          // Looked up again because rendering takes time and Stories may have gone since the first
          // check.
          const auto url = png.empty() ? std::nullopt : storiesURL();
          if (url) {
            if (beforeHandOver) beforeHandOver();
            handToStories(png, *url);
          }
          if (done) done(url.has_value());
        });
      });
}

}  // namespace

void KivEditor::setApplicationIdentifier(std::string identifier) {
  std::lock_guard guard(settings().lock);
  settings().applicationIdentifier = std::move(identifier);
}

std::string KivEditor::applicationIdentifier() {
  std::lock_guard guard(settings().lock);
  return settings().applicationIdentifier;
}

void KivEditor::setAnalytics(std::shared_ptr<KivEditorAnalytics> analytics) {
  std::lock_guard guard(settings().lock);
  settings().analytics = std::move(analytics);
}

// Images are shared by pointer, but the adjustments are cloned, so a change made during the render
// does not reach it. The photo record is not handed to the copy.
std::shared_ptr<KivEditor> KivEditor::renderSnapshot() const {
  std::shared_ptr<KivEditor> copy(new KivEditor());
  copy->originalImage = originalImage;
  copy->previewImage = previewImage;
  copy->scale = scale;
  copy->originalSource = originalSource;
  copy->originalImageSize = originalImageSize;
  copy->selectedFilter = selectedFilter;
  copy->filterIntensity = filterIntensity;
  copy->currentFilterIntensity = currentFilterIntensity;
  copy->textRenderPadding = textRenderPadding;
  copy->textAlignment = textAlignment;
  copy->textLayers = textLayers;
  copy->adjustments = std::make_shared<LAdjustments>(*adjustments);
  // The clone above still points at the live mask view, so it is replaced by fixed images.
  if (const auto& mask = adjustments->drawingView)
    copy->adjustments->drawingView = std::make_shared<FixedMask>(*mask);
  copy->croppedImage = croppedImage;
  copy->textRenderScale = textRenderScale;
  return copy;
}

// Blocks until the workers in the group have left it. A save whose first main-queue block has not
// run yet is not counted. Workers post to the main queue without waiting for it, so they can
// finish while the main thread is blocked here.
void KivEditor::waitForSavesInFlight() { savesInFlight()->wait(); }

void KivEditor::saveEdit(std::function<void(bool saved)> completion) {
  saveEditKeepingPicture([completion = std::move(completion)](bool saved, const ImageRef&) {
    if (completion) completion(saved);
  });
}

void KivEditor::saveEditKeepingPicture(
    std::function<void(bool saved, ImageRef picture)> completion) {
  // The no-op stands in for a null completion because persistRenderedImage calls it without
  // checking.
  if (!completion) completion = [](bool, const ImageRef&) {};
  fnd::DispatchQueue::main()->async(
      [weak = weak_from_this(), completion = std::move(completion)]() mutable {
        // The editor is held weakly: if it was released before this block runs, nothing is written
        // and the completion gets false.
        auto self = weak.lock();
        if (!self) {
          if (completion) completion(false, nullptr);
          return;
        }
        // A photo whose picture could not be read is not saved: it would be stored without one.
        if (!self->hasPicture()) {
          fnd::print("saveEdit: the photo has no picture; nothing is saved");
          if (completion) completion(false, nullptr);
          return;
        }
        // The edit must be on the record before persistRenderedImage, whose last step saves that
        // record with its file names.
        self->writeEditToDocument();
        self->persistRenderedImage(std::move(completion));
        recordEditEvent("saveToMirvok", *self);
        if (auto analytics = installedAnalytics()) analytics->logFirstSave();
      });
}

// A cropped image, a loaded original or just the original's known size is enough. The size matters
// when the original is not held in memory: no image but 451 by 300 gives true, 0 by 0 gives false.
bool KivEditor::hasPicture() const {
  const auto has = [](const ImageRef& image) {
    return image && image->pixelWidth() > 0 && image->pixelHeight() > 0;
  };
  if (croppedImage && has(croppedImage->originalImage)) return true;
  return has(originalImage) || (originalImageSize.width > 0 && originalImageSize.height > 0);
}

// Copies the edit through field tables, whose entries pair a column writer with a pointer to an
// adjustment member. It uses the view context, so it belongs on the main queue.
void KivEditor::writeEditToDocument() {
  KivImage& r = *originalKivImage;
  const LAdjustments& a = *adjustments;
  for (const auto& f : kFloatFields) f.row.write(r, a.*f.adjustment);
  // Integer 16 columns: out-of-range values are clamped rather than failing the save.
  for (const auto& f : kIntFields) f.row.write(r, a.*f.adjustment);

  // A record may have no HSL row; one is created the first time and reused by later saves.
  auto hsl = r.hsl();
  if (!hsl) {
    hsl = HSL::make(StoreEnvironment::viewContext());
    r.setHsl(hsl);
    fnd::print("Skapar HSL object");
  }
  for (const auto& f : kHSLFields) f.row.write(*hsl, a.*f.adjustment);

  // Sorting a copy leaves the editor's own order alone. Layers with z-indexes 2 and 0 are stored
  // as 0, then 2.
  std::vector<TextLayerModel> layers = textLayers;
  sortTextLayersByZIndex(layers);
  r.setTextOverlay("");
  r.setTextStyle("none");
  r.setTextPosition(0);
  r.setTextSize(1);
  r.setTextColor(0);

  auto context = StoreEnvironment::viewContext();
  r.replaceTextLayers(layers, context);

  // Without a mask the flag goes back to false, so an earlier mask's inversion does not linger.
  r.setMaskInvert(a.drawingView ? a.drawingView->inverted() : false);
  r.setFilter(selectedFilter);
  r.setFilterIntensity(filterIntensity);
}

void KivEditor::persistRenderedImage(std::function<void(bool, ImageRef)> completion) {
  // The full-resolution render and the encoding of its files run on a background queue from a
  // snapshot of the edit, so the main thread stays free and the editor may change meanwhile;
  // the files are then named on the record and saved on the main queue, where the view context
  // lives.
  std::optional<KivImageCore::MaskImages> mask;
  // The mask images are picked up here because the worker must not touch the mask view. A view
  // without an image leaves the optional empty.
  if (const auto& view = adjustments->drawingView)
    if (auto image = view->maskImage())
      mask = KivImageCore::MaskImages{image, view->visibleMaskImage()};
  ImageRef cropped = croppedImage ? croppedImage->originalImage : nullptr;
  savesInFlight()->enter();
  // The capture initialisers run here, not on the worker, so the snapshot and file target are
  // taken on the main queue. The record has its own capture, so the save can finish after the
  // editor is released.
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)
      ->async([snapshot = renderSnapshot(), record = originalKivImage,
               target = KivImageCore::editFilesTarget(*originalKivImage), cropped, mask,
               completion = std::move(completion)]() mutable {
        struct Leave {
          ~Leave() { savesInFlight()->leave(); }
        } leave;
        ImageRef rendered = snapshot->renderFullResolutionImage(true);
        // Dropped before encoding starts, so the snapshot's images are not held longer than the
        // render needs them.
        snapshot.reset();
        if (!rendered || rendered->pixelWidth() <= 0 || rendered->pixelHeight() <= 0) {
          fnd::print("saveEdit: the picture could not be rendered; nothing is saved");
          return fnd::DispatchQueue::main()->async(
              [completion = std::move(completion)] { completion(false, nullptr); });
        }
        auto files = KivImageCore::writeEditImageFiles(target, rendered, cropped, mask);
        fnd::DispatchQueue::main()->async(
            [record, files, rendered, completion = std::move(completion)] {
              const bool saved = KivImageCore::recordEditImageFiles(record, files);
              // finishSave
              clearRenderCaches();
              fnd::returnFreedMemory(kFreedMemoryDelay);
              // Another trip through the main queue lets this block end before the caller's code
              // runs. The picture is passed on only if the save succeeded.
              fnd::DispatchQueue::main()->async([completion, saved, rendered] {
                completion(saved, saved ? rendered : nullptr);
              });
            });
      });
}

// Pastes the edit stored on a record. Straighten, the mask, and the input image with its size
// belong to this photo, so they are carried into the scratch adjustments before those replace the
// current ones.
void KivEditor::copyEdit(const KivImage& from, std::function<void(bool saved)> completion) {
  // Read first into a scratch editor: a refused value leaves this editor untouched.
  std::shared_ptr<KivEditor> scratch(new KivEditor());
  readRowValues(*scratch, from);
  scratch->adjustments->straighten = adjustments->straighten;
  scratch->adjustments->drawingView = adjustments->drawingView;
  scratch->adjustments->inputImage = adjustments->inputImage;
  scratch->adjustments->inputImageSize = adjustments->inputImageSize;
  adjustments = scratch->adjustments;
  selectedFilter = scratch->selectedFilter;
  filterIntensity = scratch->filterIntensity;
  textOverlay = scratch->textOverlay;
  textPosition = scratch->textPosition;
  textSize = scratch->textSize;
  textColorPreset = scratch->textColorPreset;
  textStyle = scratch->textStyle;
  loadTextLayers(from);
  migrateLegacyTextOverlay();
  // The reset runs on failure as well as success, and before the caller's completion.
  saveEdit([weak = weak_from_this(), completion = std::move(completion)](bool saved) {
    if (auto self = weak.lock()) self->resetAll();
    if (completion) completion(saved);
  });
}

// Assigns the tabled members in place, so what the tables leave out, such as straighten, stays
// this photo's own. No reset follows.
void KivEditor::copyEdit(const KivEditor& e, std::function<void(bool saved)> completion) {
  const LAdjustments& from = *e.adjustments;
  LAdjustments& a = *adjustments;
  for (const auto& f : kFloatFields) a.*f.adjustment = from.*f.adjustment;
  for (const auto& f : kIntFields) a.*f.adjustment = from.*f.adjustment;
  for (const auto& f : kHSLFields) a.*f.adjustment = from.*f.adjustment;
  selectedFilter = e.selectedFilter;
  filterIntensity = e.filterIntensity;
  textOverlay.clear();
  textStyle = "none";
  textPosition = 0;
  textSize = 1;
  textColorPreset = 0;
  textLayers = e.textLayers;
  saveEdit([completion = std::move(completion)](bool saved) { completeOnMain(completion, saved); });
}

// Checks for Stories first, so no render is spent when it cannot be opened. Without a ready
// picture the snapshot is taken now, and later edits do not change what is shared.
void KivEditor::shareToInstagramStories(ImageRef rendered, std::function<void(bool)> done) {
  if (!storiesURL()) return completeOnMain(done, false);
  std::function<ImageRef()> picture;
  if (rendered)
    picture = [rendered = std::move(rendered)] { return rendered; };
  else
    picture = [snapshot = renderSnapshot()] { return snapshot->renderFullResolutionImage(true); };
  shareInBackground(
      std::move(picture),
      [weak = weak_from_this()] {
        // Recorded only if the editor still exists at hand-over; the share goes ahead without it.
        if (const auto editor = weak.lock()) recordEditEvent("exportToStory", *editor);
      },
      std::move(done));
}

// Passes no hand-over hook, so no edit event is recorded.
void KivEditor::sharePictureToInstagramStories(ImageRef picture, std::function<void(bool)> done) {
  if (!picture || !storiesURL()) return completeOnMain(done, false);
  shareInBackground([picture = std::move(picture)] { return picture; }, nullptr, std::move(done));
}

// Returns the PNG as base64 text, not raw bytes. A missing bitmap or destination, a failed
// finalize or empty data gives an empty string, which shareInBackground takes as nothing to share.
std::string KivEditor::storiesPNG(const ui::Image& picture) {
  auto bitmap = cgImage(picture);
  auto destination = cg::ImageDestination::createWithData("public.png", 1);
  if (!bitmap || !destination) return {};
  destination->addImage(bitmap);
  if (!destination->finalize() || destination->data().empty()) return {};
  return fnd::base64Encode(destination->data());
}

// A null function brings back storiesPNG.
void KivEditor::setStoriesEncoder(std::function<std::string(const ui::Image&)> encoder) {
  std::lock_guard guard(settings().lock);
  settings().storiesEncoder = std::move(encoder);
}

}  // namespace mirvok
