#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/docdb/FieldValue.h"
#include "platform/services/Analytics.h"

namespace fnd {
class Error;
}

namespace mirvok {

class KivEditor;
class KivImage;
struct PresetParams;

// One named value of an event or a log document; records keep their fields in build order.
struct AnalyticsField {
  std::string key;
  svc::FieldValue value;
  friend bool operator==(const AnalyticsField&, const AnalyticsField&) = default;
};
using AnalyticsFields = std::vector<AnalyticsField>;

// How an export failure names itself to the export error events. The photo album's save errors
// and the video exporter's errors implement it next to fnd::Error; any other error is described
// by its description, domain and code.
class ExportErrorCase {
 public:
  enum class Origin { photoAlbum, videoExporter };
  virtual ~ExportErrorCase() = default;
  virtual Origin exportErrorOrigin() const = 0;
  // The case's name: "authNotGranted", "jpegEncodeFailed"; "exportFailed", "diskFull",
  // "photosSaveFailed", "sessionInitFailed", "photosAuthDenied", "cancelled".
  virtual std::string exportErrorCase() const = 0;
  // The message a case carries ("exportFailed", "diskFull").
  virtual std::optional<std::string> exportErrorMessage() const { return std::nullopt; }
  // The error a case wraps ("photosSaveFailed").
  virtual const fnd::Error* exportWrappedError() const { return nullptr; }
};

// The 46 edit values shared by the edit events and the photo export logs, in their fixed order.
// A stored photo without a look has no "filter".
AnalyticsFields editParameters(const KivEditor& editor);
AnalyticsFields editParameters(const KivImage& photo);
AnalyticsFields editParameters(const PresetParams& edit);

// "preset" of "presetApplied": "USER GENERATED" for the user's own edits, else the name upper-cased.
AnalyticsFields presetAppliedParameters(const std::string& name, const std::string& source);
// "photoExportError" and "videoExportError".
AnalyticsFields photoExportErrorParameters(const fnd::Error* error);
AnalyticsFields videoExportErrorParameters(const fnd::Error& error);
// The error's domain and code lie in the device-out-of-space set, here or under it.
bool isOutOfStorageError(const fnd::Error* error);

// The first `count` characters (code points) of UTF-8 text.
std::string prefixCharacters(const std::string& text, size_t count);

// Log documents. `now` is seconds since 1970.
AnalyticsFields featureRequestFields(double now, const std::string& uid, const std::string& request,
                                     const std::optional<std::string>& email);
// An "exports" document: time, user, source, the edit with "kivs_added", the picture's size.
AnalyticsFields photoExportFields(double now, const std::string& uid, const std::string& source,
                                  const AnalyticsFields& edit, double width, double height);
// What a video export log reads from its movie.
struct MovieFacts {
  double durationSeconds = 0;  // not finite when unreadable
  double width = 0, height = 0;
};
AnalyticsFields videoExportFields(double now, const std::string& uid, const std::string& source,
                                  const PresetParams& edit,
                                  const std::optional<std::string>& appliedEditName,
                                  const MovieFacts& movie, double trimStart, double trimEnd);
// Half away from zero at `places` decimals, in double.
double roundedTo(double value, int places);

svc::Analytics::Parameters eventParameters(const AnalyticsFields& fields);
svc::DocumentData documentData(const AnalyticsFields& fields);

}  // namespace mirvok
