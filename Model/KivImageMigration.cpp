// The one-time migration of legacy picture data inside photo records into document files.

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/PictureBitmaps.h"
#include "Model/StoreEnvironment.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDoneKey = "migrateImagesToDisk";

// What one batch wrote, so a batch that is not stored can take it back.
struct WrittenFiles {
  std::vector<std::string> newFolders;
  std::vector<std::pair<std::string, std::string>> files;  // (folder, file) in older folders

  void remove() const {
    for (const auto& folder : newFolders) KivImageCore::discardImageFolder(folder);
    for (const auto& [folder, file] : files) KivImageCore::deleteStoredFile(file, folder);
  }
};

// The legacy data as a picture that carries its orientation, or nothing.
KivImageCore::Picture decodePicture(const fnd::Data& data) {
  auto source = cg::ImageSource::createWithData(std::vector<uint8_t>(data.begin(), data.end()));
  if (!source) return nullptr;
  auto bitmap = source->createImage(0);
  if (!bitmap) return nullptr;
  int64_t orientation = 1;
  if (auto props = source->copyProperties(0)) {
    auto it = props->find(cg::kImagePropertyOrientation);
    if (it != props->end()) orientation = it->second.integer().value_or(1);
  }
  return makePicture(std::move(bitmap), 1, imageOrientation(orientation));
}

// True when the file decodes to a picture of the expected pixel size.
bool readsBack(const std::string& file, const std::string& folder, const ui::Image& expected) {
  try {
    auto path = fnd::safeJoin(fnd::safeJoin(KivImageCore::documentsDirectory(), folder), file);
    auto source = cg::ImageSource::createWithURL(path.string());
    auto bitmap = source ? source->createImage(0) : nullptr;
    return bitmap && int64_t(bitmap->width()) == expected.pixelWidth() &&
           int64_t(bitmap->height()) == expected.pixelHeight();
  } catch (const fnd::Error&) {
    return false;
  }
}

struct BlobSlot {
  const char* label;
  std::optional<fnd::Data> (KivImage::*data)() const;
  void (KivImage::*clear)(const std::optional<fnd::Data>&);
  void (KivImage::*name)(const std::optional<std::string>&);
};

const BlobSlot kSlots[] = {
    {"original", &KivImage::originalImage, &KivImage::setOriginalImage,
     &KivImage::setOriginalImageURL},
    {"processed", &KivImage::processedImage, &KivImage::setProcessedImage,
     &KivImage::setProcessedImageURL},
    {"cropped", &KivImage::croppedImage, &KivImage::setCroppedImage, &KivImage::setCroppedImageURL},
};

// Writes the record's pictures; false when a file could not be written or read back. `kept` is
// set when picture data that does not decode stays in the record.
bool migrateRecord(KivImage& record, WrittenFiles& written, bool& kept) {
  std::string folder = record.folderName().value_or("");
  bool folderIsNew = false;
  for (const auto& slot : kSlots) {
    auto data = (record.*slot.data)();
    if (!data || data->empty()) continue;
    if (folder.empty()) {
      folder = fnd::UUID().uuidString();
      folderIsNew = true;
      written.newFolders.push_back(folder);
    }
    if (slot.data == &KivImage::originalImage) fnd::print("New migration: " + folder);
    auto picture = decodePicture(*data);
    if (!picture) {
      // Clearing it would lose the picture: the data stays, and the photo keeps its old form.
      fnd::print(std::string("Migration: the ") + slot.label +
                 " picture data of a photo could not be decoded; it stays in the record");
      kept = true;
      continue;
    }
    auto name = KivImageCore::writeImageFile(*picture, folder);
    if (!name) return false;
    if (!folderIsNew) written.files.emplace_back(folder, *name);
    if (!readsBack(*name, folder, *picture)) return false;
    record.setFolderName(folder);
    (record.*slot.name)(*name);
    (record.*slot.clear)(std::nullopt);
  }
  return true;
}

// Writes one batch and saves its context; on failure the context is rolled back and the
// batch's files are removed. `undecodable` counts the photos that keep data that does not decode.
bool migrateBatchWriting(const std::vector<std::shared_ptr<KivImage>>& records,
                         const std::shared_ptr<cd::ManagedObjectContext>& context,
                         WrittenFiles& written, int64_t& undecodable) {
  try {
    int64_t kept = 0;
    for (const auto& record : records) {
      bool keeps = false;
      if (!migrateRecord(*record, written, keeps))
        throw fnd::Error("a picture file could not be written");
      if (keeps) ++kept;
    }
    context->save();
    undecodable += kept;
  } catch (const fnd::Error& e) {
    fnd::print("Error during migration batch: " + std::string(e.what()));
    context->rollback();
    written.remove();
    return false;
  }
  fnd::print("Migration batch of " + std::to_string(records.size()) + " completed");
  return true;
}

void runMigration(const std::shared_ptr<MigrationReporting>& screen, int64_t total) {
  auto viewContext = StoreEnvironment::viewContext();
  int64_t processed = 0, undecodable = 0;
  bool more = true, everyBatchStored = true;
  while (more) {
    auto context = cd::ManagedObjectContext::make(cd::ConcurrencyType::PrivateQueue);
    context->setParent(viewContext);
    WrittenFiles written;
    bool batchStored = true;
    context->performAndWait([&] {
      // Records keep their created_at, and the fetch breaks ties by the store's row order, so
      // paging by the number visited skips none.
      auto batch =
          KivImageCore::fetchImageBatch(KivImageCore::kMigrationBatchSize, processed, context);
      if (batch.empty()) {
        more = false;
        return;
      }
      batchStored = migrateBatchWriting(batch, context, written, undecodable);
      processed += int64_t(batch.size());
    });
    viewContext->performAndWait([&] {
      if (!viewContext->hasChanges()) return;
      try {
        viewContext->save();
        viewContext->reset();
      } catch (const fnd::Error& e) {
        fnd::print("Error saving to managedContext: " + std::string(e.what()));
        viewContext->rollback();
        written.remove();
        batchStored = false;
      }
    });
    if (!batchStored) everyBatchStored = false;
    const int64_t count = processed;
    if (screen)
      fnd::DispatchQueue::main()->async(
          [screen, count, total] { screen->migrationProgressed(count, total); });
  }
  const int64_t count = processed;
  // A photo whose data stays in its record is not migrated: the next start tries it again.
  const bool finished = everyBatchStored && undecodable == 0;
  fnd::DispatchQueue::main()->async([screen, count, total, finished, undecodable] {
    if (finished) {
      fnd::print("Migration to disk completed.");
      fnd::UserDefaults::standard()->set(kDoneKey, true);
    } else {
      if (undecodable > 0)
        fnd::print("Migration: " + std::to_string(undecodable) +
                   " photo(s) failed, their picture data could not be decoded");
      fnd::print("Migration to disk incomplete; it runs again at the next start.");
    }
    if (screen) screen->migrationCompleted(count, total, finished);
  });
}

}  // namespace

void KivImageCore::migrateImagesToDisk(std::shared_ptr<MigrationReporting> screen) {
  const int64_t total = imageCount();
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([screen = std::move(screen), total] {
    runMigration(screen, total);
  });
}

bool KivImageCore::migrateBatch(const std::vector<std::shared_ptr<KivImage>>& records,
                                const std::shared_ptr<cd::ManagedObjectContext>& context) {
  WrittenFiles written;
  int64_t undecodable = 0;
  return migrateBatchWriting(records, context, written, undecodable);
}

}  // namespace mirvok
