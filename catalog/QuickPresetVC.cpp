/*
 * Shows presets as a horizontal strip of sections, with thumbnails rendered in the background, and
 * hands a tapped preset to the home screen. In photo mode two paths fill the thumbnails:
 * warmPhotoThumbs walks the whole list while configurePhotoCell renders what a visible cell lacks.
 * Both store into presetLight_ on the main queue, and the first result stays. In video mode the
 * installed renderer makes the whole batch at once, and the strip reloads when it is done. The
 * mode and the source image or frame must be set before the view loads, because viewDidLoad starts
 * the warming.
 */
#include "catalog/QuickPresetVC.h"

#include <cmath>
#include <mutex>

#include "Model/KivImage.h"
#include "Model/PresetsLight.h"
#include "Model/VideoPresetsLight.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Switch.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/RenderGate.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr cg::Size kItemSize{86, 110};
// Three times kItemSize on each side: 86 × 3 = 258 and 110 × 3 = 330. Keep the two in step, or
// thumbnails will no longer match the cell's shape.
constexpr cg::Size kRenderSize{258, 330};
constexpr double kLineSpacing = 6;
constexpr double kHeaderWidth = 14;

// Guards the renderer below, which is shared by all controllers.
std::mutex rendererMutex;
QuickPresetVC::VideoThumbnailRenderer& videoRenderer() {
  static QuickPresetVC::VideoThumbnailRenderer renderer;
  return renderer;
}

// Changes ASCII letters alone. The bytes of a multi-byte UTF-8 character fall outside a to z and
// pass through, so "café" becomes "CAFé".
std::string uppercased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

std::shared_ptr<QuickPresetCell> QuickPresetCell::make() {
  auto cell = std::shared_ptr<QuickPresetCell>(new QuickPresetCell());
  cell->init();
  cell->wrapperView = ui::View::make();
  cell->editImageView = ui::ImageView::make();
  cell->editImageView->setContentMode(ui::ContentMode::scaleAspectFill);
  cell->editImageView->setClipsToBounds(true);
  cell->editOverlayView = ui::View::make();
  cell->editNameLabel = ui::Label::make();
  cell->loading = ui::ActivityIndicatorView::make();
  // Added before wrapperView so that it lies underneath: the spinner shows while the wrapper's
  // alpha is 0, and the image covers it at 1.
  cell->contentView()->addSubview(cell->loading);
  cell->contentView()->addSubview(cell->wrapperView);
  cell->wrapperView->addSubview(cell->editImageView);
  cell->wrapperView->addSubview(cell->editOverlayView);
  cell->wrapperView->addSubview(cell->editNameLabel);
  return cell;
}

void QuickPresetCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  wrapperView->setFrame(b);
  editImageView->setFrame(b);
  editOverlayView->setFrame(b);
  // In a cell 86 by 110 the label starts at y 88, is 74 wide and 16 high, and leaves 6 points
  // beneath it.
  editNameLabel->setFrame({6, b.height() - 22, b.width() - 12, 16});
  loading->setCenter({b.width() / 2, b.height() / 2});
}

std::shared_ptr<QuickPresetVC> QuickPresetVC::make() {
  return std::shared_ptr<QuickPresetVC>(new QuickPresetVC());
}

QuickPresetVC::QuickPresetVC()
    : imgOriginal(ui::Image::named("shareedit")), presetLight_(PresetsLight::collections()) {}

void QuickPresetVC::registerScene() {
  ui::Storyboard::registerScene("Main", "QuickPresetVC", [] { return QuickPresetVC::make(); });
}

void QuickPresetVC::setVideoThumbnailRenderer(VideoThumbnailRenderer renderer) {
  std::lock_guard lock(rendererMutex);
  videoRenderer() = std::move(renderer);
}

const std::vector<PresetCollectionLight>& QuickPresetVC::sections() {
  if (mode == PresetMode::photo) return presetLight_;
  // The video list is built on first use and kept, so the returned reference stays good for later
  // calls and photo mode does not pay for it.
  if (!videoPresetCollections_) videoPresetCollections_ = VideoPresetsLight::collections();
  return *videoPresetCollections_;
}

void QuickPresetVC::viewDidLoad() {
  auto layout = ui::CollectionViewFlowLayout::make();
  layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  collection_ = ui::CollectionView::make(view()->bounds(), layout);
  collection_->setAccessibilityIdentifier("quickPreset.strip");
  // The identifiers here must match those used in cellForItem and viewForSupplementaryElement.
  collection_->registerCell("editCell", [] { return QuickPresetCell::make(); });
  collection_->registerSupplementaryView(ui::CollectionView::elementKindSectionHeader, "header",
                                         [] { return ui::CollectionReusableView::make(); });
  auto self = std::static_pointer_cast<QuickPresetVC>(shared_from_this());
  collection_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  collection_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  view()->addSubview(collection_);
  collection_->reloadData();
  if (mode == PresetMode::photo)
    warmPhotoThumbs();
  else
    warmVideoThumbs();
}

void QuickPresetVC::viewDidLayoutSubviews() { collection_->setFrame(view()->bounds()); }

void QuickPresetVC::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The photo loop reads this flag before each item, so it stops after the thumbnail in hand
  // instead of rendering the rest for a closed strip.
  warming_->store(false);
}

void QuickPresetVC::closeTap() { dismiss(true); }

// Returns the "noimage" placeholder when there is no source, the render comes back empty or the
// editor throws. Callers store that placeholder like any other thumbnail, so the item is not tried
// again.
std::shared_ptr<const ui::Image> QuickPresetVC::renderThumb(
    const LightweightPreset& item, const std::shared_ptr<const ui::Image>& source) {
  std::shared_ptr<const ui::Image> out;
  if (source) {
    try {
      const auto pass = RenderGate::shared().enter(RenderGate::Kind::thumbnail);
      auto editor = makePreviewEditor(item.params, source, KivImage::make(nullptr), kRenderSize);
      if (const auto rendered = editor->renderPreviewImage(true)) {
        const cg::Size s = rendered->size();
        // The larger ratio makes the result cover the target on both sides. A 300 by 300 render
        // gives 0.86 and 1.1, so it becomes 330 by 330, and the cell's aspect fill crops the extra
        // width.
        const double f = std::max(kRenderSize.width / s.width, kRenderSize.height / s.height);
        out = resized(*rendered, {s.width * f, s.height * f});
      }
    } catch (const fnd::Error&) {
      // A value the editor refuses: the placeholder shows.
    }
  }
  return out ? out : ui::Image::named("noimage");
}

void QuickPresetVC::warmPhotoThumbs() {
  if (warming_->load()) return;
  warming_->store(true);
  std::shared_ptr<const ui::Image> source;
  if (imgOriginal) {
    const cg::Size s = imgOriginal->size();
    // A zero side would make the division below infinite; such an image falls through to the
    // placeholder.
    if (s.width != 0 && s.height != 0) {
      // Brings the shorter side to 660: 1320 by 880 gives 0.5 and 0.75, so the source becomes 990
      // by 660. It is scaled once here rather than from full size for every preset.
      const double f = std::max(660 / s.width, 660 / s.height);
      source = resized(*imgOriginal, {s.width * f, s.height * f});
    }
  }
  if (!source) source = ui::Image::named("noimage");
  // The list to render is a copy; finished thumbnails are stored on the main queue.
  const auto sectionsCopy = presetLight_;
  std::weak_ptr<QuickPresetVC> weak = std::static_pointer_cast<QuickPresetVC>(shared_from_this());
  // The flag is held by shared pointer, so the loop can still read it after the controller is
  // gone.
  const auto warming = warming_;
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, warming, sectionsCopy, source] {
    for (size_t s = 0; s < sectionsCopy.size(); ++s) {
      for (size_t i = 0; i < sectionsCopy[s].items.size(); ++i) {
        // The jump leaves both loops but still reaches the block that clears the flag; a plain
        // return would leave it set and block later warming.
        if (!warming->load() || weak.expired()) goto done;
        if (sectionsCopy[s].items[i].thumbnail) continue;
        const auto thumb = renderThumb(sectionsCopy[s].items[i], source);
        fnd::DispatchQueue::main()->async([weak, s, i, thumb] {
          auto self = weak.lock();
          if (!self || s >= self->presetLight_.size() || i >= self->presetLight_[s].items.size())
            return;
          // A visible cell may have stored its own render since the list was copied; that one is
          // kept.
          if (!self->presetLight_[s].items[i].thumbnail)
            self->presetLight_[s].items[i].thumbnail = thumb;
        });
      }
    }
  done:
    // The main queue runs blocks in order, so the flag drops after the thumbnails posted above are
    // stored.
    fnd::DispatchQueue::main()->async([weak, warming] {
      if (weak.lock()) warming->store(false);
    });
  });
}

void QuickPresetVC::warmVideoThumbs() {
  if (warming_->load() || !videoFirstFrame) return;
  VideoThumbnailRenderer renderer;
  {
    // The renderer is copied under the lock and called without it, so a long render does not hold
    // up setVideoThumbnailRenderer.
    std::lock_guard lock(rendererMutex);
    renderer = videoRenderer();
  }
  if (!renderer) return;
  // Set after the early returns, because without a renderer nothing would clear it again.
  warming_->store(true);
  // A copy, so the background render does not read the controller's own list.
  const auto collections = sections();
  const ci::Image frame = *videoFirstFrame;
  const float scale = videoRenderScale;
  std::weak_ptr<QuickPresetVC> weak = std::static_pointer_cast<QuickPresetVC>(shared_from_this());
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)
      ->async([weak, renderer, collections, frame, scale] {
        auto thumbs = renderer(collections, frame, scale);
        fnd::DispatchQueue::main()->async([weak, thumbs = std::move(thumbs)] {
          auto self = weak.lock();
          if (!self) return;
          self->videoThumbs_ = thumbs;
          self->warming_->store(false);
          // Cells configured before this found no thumbnail and show a spinner; the reload
          // configures them again from the new map.
          self->collection_->reloadData();
        });
      });
}

int64_t QuickPresetVC::numberOfSections(ui::CollectionView&) {
  return static_cast<int64_t>(sections().size());
}

int64_t QuickPresetVC::numberOfItems(ui::CollectionView&, int64_t section) {
  return static_cast<int64_t>(sections().at(static_cast<size_t>(section)).items.size());
}

std::shared_ptr<ui::CollectionViewCell> QuickPresetVC::cellForItem(ui::CollectionView& cv,
                                                                   const ui::IndexPath& ip) {
  auto dequeued = cv.dequeueReusableCell("editCell", ip);
  auto cell = std::dynamic_pointer_cast<QuickPresetCell>(dequeued);
  if (!cell) return ui::CollectionViewCell::make();
  cell->contentView()->layer().setBorderWidth(1);
  cell->contentView()->layer().setBorderColor(ui::Color(0, 0, 0, 0.05));
  cell->editOverlayView->layer().setBorderWidth(1);
  cell->editOverlayView->layer().setBorderColor(ui::Color::black());
  cell->editNameLabel->setTextColor(ui::Color::whiteColor());
  // The third item of the first section gets "quickPreset.cell.0.2".
  cell->setAccessibilityIdentifier("quickPreset.cell." + std::to_string(ip.section) + "." +
                                   std::to_string(ip.item));
  if (mode == PresetMode::photo)
    configurePhotoCell(*cell, ip);
  else
    configureVideoCell(*cell, ip);
  return cell;
}

void QuickPresetVC::configurePhotoCell(QuickPresetCell& cell, const ui::IndexPath& ip) {
  cell.loading->startAnimating();
  // A reused cell still carries its previous image and name, so it stays hidden until its own are
  // ready.
  cell.wrapperView->setAlpha(0);
  // Copied on the main thread, since stored thumbnails may change while the background block reads
  // the item.
  const auto item =
      presetLight_.at(static_cast<size_t>(ip.section)).items.at(static_cast<size_t>(ip.item));
  const auto original = imgOriginal;
  std::weak_ptr<QuickPresetVC> weak = std::static_pointer_cast<QuickPresetVC>(shared_from_this());
  auto cellRef = std::static_pointer_cast<QuickPresetCell>(cell.shared_from_this());
  fnd::DispatchQueue::global(fnd::QoS::background)->async([weak, cellRef, ip, item, original] {
    if (weak.expired()) return;
    // Null means the item already had a thumbnail, and the main block then shows the stored one.
    const auto thumb = item.thumbnail ? nullptr : renderThumb(item, original);
    fnd::DispatchQueue::main()->async([weak, cellRef, ip, thumb] {
      auto self = weak.lock();
      if (!self) return;
      auto& stored = self->presetLight_.at(static_cast<size_t>(ip.section))
                         .items.at(static_cast<size_t>(ip.item));
      // Stored before the reuse check below, so a render that comes too late for its cell still
      // serves the next one.
      if (!stored.thumbnail && thumb) stored.thumbnail = thumb;
      const auto shown = self->collection_->indexPathForCell(*cellRef);
      if (!shown || *shown != ip) return;  // reused for another item meanwhile
      ui::View::animate(0.3, [cellRef, name = uppercased(stored.name), image = stored.thumbnail] {
        cellRef->editNameLabel->setText(name);
        cellRef->editImageView->setImage(image);
        cellRef->wrapperView->setAlpha(1);
      });
    });
  });
}

void QuickPresetVC::configureVideoCell(QuickPresetCell& cell, const ui::IndexPath& ip) {
  const auto& item =
      sections().at(static_cast<size_t>(ip.section)).items.at(static_cast<size_t>(ip.item));
  cell.editNameLabel->setText(uppercased(item.name));
  // Thumbnails are looked up by preset name, so the renderer's keys must equal item.name exactly;
  // presets with the same name share one image.
  const auto it = videoThumbs_.find(item.name);
  if (it != videoThumbs_.end()) {
    cell.loading->stopAnimating();
    cell.editImageView->setImage(it->second);
    cell.wrapperView->setAlpha(1);
  } else {
    // Both branches set the spinner and the alpha, because a reused cell may arrive in either
    // state.
    cell.loading->startAnimating();
    cell.wrapperView->setAlpha(0);
  }
}

std::shared_ptr<ui::CollectionReusableView> QuickPresetVC::viewForSupplementaryElement(
    ui::CollectionView& cv, const std::string& kind, const ui::IndexPath& ip) {
  if (kind != ui::CollectionView::elementKindSectionHeader)
    return ui::CollectionReusableView::make();
  auto header = cv.dequeueReusableSupplementaryView(kind, "header", ip);
  // A reused header still holds its old label, and without this the titles would pile up.
  for (const auto& sub : header->subviews()) sub->removeFromSuperview();
  const cg::Rect b = header->bounds();
  const auto& section = sections().at(static_cast<size_t>(ip.section));
  // Laid out sideways: the width comes from the header's height and the height from its width. In
  // a header 14 by 110 the label is 104 by 14, and a quarter turn about its centre makes it 14
  // wide and 104 high, reading from bottom to top.
  auto label = ZLabelSubHeader::make<ZLabelSubHeader>({0, 0, b.height() - 6, b.width()});
  label->setTextAlignment(ui::TextAlignment::center);
  label->setText(uppercased(section.section) + " (" + std::to_string(section.items.size()) + ")");
  label->setCenter({b.midX(), b.midY()});
  label->setTransform(cg::AffineTransform::rotation(-M_PI / 2));
  header->addSubview(label);
  return header;
}

void QuickPresetVC::didSelectItem(ui::CollectionView& cv, const ui::IndexPath& ip) {
  if (auto cell = std::dynamic_pointer_cast<QuickPresetCell>(cv.cellForItem(ip)))
    cell->loading->startAnimating();
  // The home is held weakly. If it has gone, the strip still closes and nothing is applied.
  const auto home = homeVC.lock();
  if (home) home->startLoading();
  const auto& section = sections().at(static_cast<size_t>(ip.section));
  // The preset, section name and videos are copied before dismissal, so the calls to the home do
  // not depend on this controller's lists.
  const LightweightPreset preset = section.items.at(static_cast<size_t>(ip.item));
  const std::string name = section.section;
  const auto videos = selectedVideos;
  const bool video = mode == PresetMode::video;
  dismiss(true);
  if (!home) return;
  if (video)
    home->applyEditToVideo(preset, name, videos);
  else
    home->applyEditToSelectedPhotos(preset, name);
}

std::optional<cg::Size> QuickPresetVC::sizeForItem(ui::CollectionView&, const ui::IndexPath&) {
  return kItemSize;
}

std::optional<double> QuickPresetVC::minimumLineSpacing(ui::CollectionView&, int64_t) {
  return kLineSpacing;
}

std::optional<cg::Size> QuickPresetVC::referenceSizeForHeader(ui::CollectionView& cv, int64_t) {
  // As tall as the strip, which gives the rotated title its full length to run along.
  return cg::Size{kHeaderWidth, cv.bounds().height()};
}

}  // namespace mirvok
