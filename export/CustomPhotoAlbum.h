#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analytics/AnalyticsRecords.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/Image.h"

namespace fnd {
class DispatchQueue;
}
namespace ph {
class AssetCollection;
}

namespace mirvok {

inline constexpr const char* kCustomPhotoAlbumTitle = "MIRVOK";
inline constexpr const char* kCustomPhotoAlbumErrorDomain = "CustomPhotoAlbum.SaveError";

// Why the album writer refused a photo; callers word it for the user.
class CustomPhotoAlbumError : public fnd::Error, public ExportErrorCase {
 public:
  enum class SaveError { authNotGranted, jpegEncodeFailed };
  explicit CustomPhotoAlbumError(SaveError error);
  SaveError saveError() const { return static_cast<SaveError>(code()); }
  Origin exportErrorOrigin() const override { return Origin::photoAlbum; }
  std::string exportErrorCase() const override {
    return saveError() == SaveError::authNotGranted ? "authNotGranted" : "jpegEncodeFailed";
  }
};

// Puts exported photos into the photo library's album "MIRVOK": checks the access, finds or
// makes the album, writes the JPEG with its metadata to a temporary file and has the library
// take it over. One serial queue runs every save, so two saves never make two albums.
class CustomPhotoAlbum : public std::enable_shared_from_this<CustomPhotoAlbum> {
 public:
  using ErrorRef = std::shared_ptr<const fnd::Error>;
  using Completion = std::function<void(bool success, ErrorRef error)>;

  static std::shared_ptr<CustomPhotoAlbum> shared();
  // A writer of its own (the shared one is made with this).
  static std::shared_ptr<CustomPhotoAlbum> make();

  // The album titled exactly "MIRVOK", or none (also without read-write access).
  static std::shared_ptr<const ph::AssetCollection> fetchAlbum();

  // Saves the picture with the source's metadata and a description. `completion` runs once, on
  // the main queue, after this returns: (true, none) when the photo is in the album; (false,
  // the reason) otherwise: access not granted, no JPEG, the temporary file or the album could
  // not be written, or the library refused the photo. Nothing is left in the temporary folder.
  void save(std::shared_ptr<const ui::Image> image,
            std::optional<cg::PropertyDictionary> metadata,
            std::optional<std::string> description, Completion completion);

  // The album once found; read on the writer's queue.
  std::shared_ptr<const ph::AssetCollection> assetCollection() const;

  CustomPhotoAlbum();  // use make()

 private:
  void saveNow(const std::shared_ptr<const ui::Image>& image,
               const std::optional<cg::PropertyDictionary>& metadata,
               const std::optional<std::string>& description, const Completion& completion);
  void addImage(const std::shared_ptr<const ui::Image>& image,
                const std::optional<cg::PropertyDictionary>& metadata,
                const std::optional<std::string>& description, const Completion& completion);

  std::shared_ptr<fnd::DispatchQueue> queue_;
  std::shared_ptr<const ph::AssetCollection> assetCollection_;
};

}  // namespace mirvok
