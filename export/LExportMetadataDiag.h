#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/graphics/PropertyValue.h"

namespace mirvok {

// A developer check of the export's metadata: whether the camera fields survive encoding,
// re-encoding and the import into the photo library. Off unless the launch argument
// "--mirvok-exif-debug" or the setting "exifDiagnosticsEnabled" turns it on, and only in debug
// builds; it never changes what the export writes, and never logs a location or the camera
// owner. Each operation does nothing when it is off (runIngestMatrix still completes).
class LExportMetadataDiag {
 public:
  static bool isEnabled();

  // "📷 EXIFDEBUG " + message on the console and to the "export-exif" log.
  static void log(const std::string& message);
  // The dictionary's keys, sorted, as ["A", "B"].
  static std::string sortedKeys(const cg::PropertyDictionary& dictionary);

  // How the written JPEG keeps the fields of `expected`.
  static void compare(const std::string& label, const fnd::Data& data,
                      const std::optional<cg::PropertyDictionary>& expected);
  // Every variant of the metadata on a 64 × 64 test picture.
  static void bisect(const cg::PropertyDictionary& metadata);
  // The written JPEG encoded again with the metadata, compared.
  static void reinject(const cg::PropertyDictionary& metadata, const fnd::Data& data);
  // The JPEG written to Documents under `fileName` (a single name; anything else is refused).
  static void dump(const fnd::Data& data, const std::string& fileName);
  // The keys and camera fields of a metadata dictionary, each line starting with `label`.
  static void dumpMetadata(const std::optional<cg::PropertyDictionary>& metadata,
                           const std::string& label);
  // The asset the export created, read back from the library and compared.
  static void verifyPhotosAsset(const std::string& localIdentifier, const fnd::Data& writtenData);
  // With "--mirvok-exif-ingest-matrix" too: four extra assets saved in different ways
  // ("mirvok-ingest-<tag>.jpg"), each read back and compared.
  static void runIngestMatrix(const fnd::Data& data, std::function<void()> completion);
};

}  // namespace mirvok
