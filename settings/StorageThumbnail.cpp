/*
 * Loads a storage row's thumbnail through a process-wide cache and draws the row's picture with
 * its badge and border. The view's task starts loadThumbnail on a background queue and puts the
 * result into view state on main. loadThumbnail turns the source into a path, looks it up by path
 * and modification time, and decodes only on a miss.
 */
#include "settings/StorageThumbnail.h"

#include <sys/stat.h>

#include "Model/KivImageCore.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/swiftui/Task.h"
#include "platform/uikit/Image.h"
#include "settings/PictureView.h"
#include "settings/StorageTexts.h"

namespace mirvok {
namespace {

using namespace sui;

// Seconds since 1970 of the file's last change; 0 when it cannot be read.
double modificationTime(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  // Nanoseconds are kept as a fraction, so 500000000 of them add 0.5 and two writes within a
  // second can differ.
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
}

}  // namespace

StorageThumbnailCache& storageThumbnailCache() {
  // Created once, on first use, and never deleted, so a load still running at process exit does
  // not meet a destroyed cache.
  static StorageThumbnailCache* cache = [] {
    auto* c = new StorageThumbnailCache();
    c->setCountLimit(400);
    return c;
  }();
  return *cache;
}

std::shared_ptr<const ui::Image> StorageThumbnail::downsampledImage(const std::filesystem::path& file,
                                                                    double maxPixelSize) {
  const auto source = cg::ImageSource::createWithURL(file.string());
  if (!source) return nullptr;
  const auto thumbnail =
      source->createThumbnail(0, {{cg::kImageSourceCreateThumbnailFromImageAlways, true},
                                  {cg::kImageSourceCreateThumbnailWithTransform, true},
                                  {cg::kImageSourceShouldCacheImmediately, true},
                                  {cg::kImageSourceThumbnailMaxPixelSize, maxPixelSize}});
  if (!thumbnail) return nullptr;
  return ui::Image::make(*thumbnail);
}

std::shared_ptr<const ui::Image> StorageThumbnail::loadThumbnail(
    const StorageItem::ThumbSource& source, double maxPixelSize) {
  std::filesystem::path file;
  if (const auto* photo = std::get_if<StorageItem::PhotoThumb>(&source)) {
    const auto folder = documentFolder(KivImageCore::documentsDirectory(), photo->folder);
    // The file name is resolved by the same helper as the folder; if either yields no path,
    // nothing is loaded.
    const auto path = folder ? documentFolder(*folder, photo->file) : std::nullopt;
    if (!path) return nullptr;
    file = *path;
  } else if (const auto* path = std::get_if<std::filesystem::path>(&source)) {
    file = *path;
  } else {
    return nullptr;
  }
  // The time is read before decoding. If the file is rewritten meanwhile, the picture is stored
  // under the old time and the next load decodes again.
  const std::string key = thumbnailCacheKey(file, modificationTime(file));
  if (auto cached = storageThumbnailCache().object(key)) return *cached;
  std::shared_ptr<const ui::Image> image;
  if (const auto* photo = std::get_if<StorageItem::PhotoThumb>(&source))
    image = KivImageCore::downsampledImage(photo->file, photo->folder, maxPixelSize);
  else
    image = downsampledImage(file, maxPixelSize);
  // Failures are not stored, so a file that appears later is found on the next try.
  if (image) storageThumbnailCache().setObject(image, key);
  return image;
}

AnyView StorageThumbnail::body(Context& ctx) const {
  auto image = ctx.state(std::shared_ptr<const ui::Image>());
  std::vector<AnyView> layers = {
      AnyView(sui::Color(ui::Color::named("ColorMuted").value_or(ui::Color(0.5, 0.5, 0.5))))
          .opacity(0.25)};
  if (image())
    layers.push_back(pictureView(image(), ui::ContentMode::scaleAspectFill)
                         .transition(Transition::opacity())
                         .accessibilityIdentifier("storage.thumbnailImage"));
  // Clipped because an aspect-fill picture can extend past the frame.
  AnyView view = ZStack(std::move(layers)).frame(kWidth, kHeight).clipped();
  if (item.isVideo())
    view = view.overlay(AnyView(Image::system("play.fill"))
                            .font(ui::Font::systemFont(9, ui::Font::Weight::bold))
                            .foregroundColor(ui::Color::whiteColor())
                            .shadow(ui::Color(0, 0, 0, 0.5), 2)
                            .padding(5)
                            .accessibilityIdentifier("storage.playBadge"),
                        Alignment::bottomLeading());
  // The border lies on top and must let touches through to what is below it.
  view = view.overlay(Rectangle().strokeBorder(ui::Color::black(), 1).allowsHitTesting(false));
  // Copied, so that the background work does not depend on this view struct still existing.
  const StorageItem::ThumbSource source = item.thumb;
  return view.task(item.id.uriRepresentation().absoluteString(), [image, source](Task task) {
    // A picture already in state is kept, with no second load.
    if (image()) return;
    fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([image, source, task] {
      auto loaded = loadThumbnail(source, kMaxPixelSize);
      fnd::DispatchQueue::main()->async([image, task, loaded] {
        // Cancelling does not interrupt a decode, so the check comes after it, on main, before the
        // state is touched. A failed load sets null, which leaves just the muted ground.
        if (task.isCancelled()) return;
        withAnimation(Animation::easeInOut(0.15), [&] { image.set(loaded); });
      });
    });
  });
}

}  // namespace mirvok
