#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace ph {

enum class MediaType { unknown = 0, image = 1, video = 2, audio = 3 };

// CLLocation's coordinate and altitude: degrees north and east, metres above sea level.
struct Location {
  double latitude = 0, longitude = 0, altitude = 0;
  bool operator==(const Location&) const = default;
};

// Videos shot at this rate or faster are slow motion.
inline constexpr double kSlowMotionFrameRate = 120;

// Where an asset's file lives: in the library folder (made by the app) or in the imported
// folder, read in place.
enum class AssetOrigin { library = 0, imported = 1 };

// One asset's row of the library index.
struct AssetRecord {
  std::string localIdentifier;
  MediaType mediaType = MediaType::unknown;
  AssetOrigin origin = AssetOrigin::library;
  // Relative to the library folder or the imported folder, "/"-separated.
  std::string relativePath;
  std::string originalFilename;
  std::string uniformTypeIdentifier;
  std::optional<fnd::Date> creationDate;
  std::optional<Location> location;
  double duration = 0;
  int64_t pixelWidth = 0, pixelHeight = 0;
  double frameRate = 0;
  bool slowMotion = false;
  // Set while the asset's original lives only in the cloud: the simulated download time.
  std::optional<double> cloudDownloadSeconds;
};

// One album's row.
struct AlbumRecord {
  std::string localIdentifier;
  std::string title;
};

}  // namespace ph
