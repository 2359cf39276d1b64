/*
 * Gives typed access to a video row whose values are stored under string keys. Each accessor pair
 * passes one key to the typed getters and setters inherited from VideoEditRow, which also supplies
 * the edit attributes shared with MirvokVideoPreset. Metadata is the exception, being encoded and
 * decoded on the way. Changes stay in the row's context until that context is saved.
 */
#pragma once

#include <memory>

#include "Model/VideoEditRow.h"
#include "platform/coredata/FetchRequest.h"
#include "platform/graphics/PropertyValue.h"

namespace cd {
// A forward declaration is enough, as make only names the context inside a shared_ptr.
class ManagedObjectContext;
}

namespace mirvok {

// One gallery video with its current edit.
class MirvokVideo : public VideoEditRow {
 public:
  using VideoEditRow::VideoEditRow;
  static std::shared_ptr<MirvokVideo> make(
      const std::shared_ptr<cd::ManagedObjectContext>& context);
  // The entity name must match the one passed to makeRow in make, or fetches would look for a
  // different entity.
  static cd::FetchRequest fetchRequest() { return cd::FetchRequest("MirvokVideo"); }

  // This is an attribute of the row, separate from the objectID() that Core Data assigns.
  std::optional<fnd::UUID> id() const { return uuidValue("id"); }
  void setId(const std::optional<fnd::UUID>& v) { setUuid("id", v); }
  std::optional<std::string> folderName() const { return stringValue("folderName"); }
  void setFolderName(const std::optional<std::string>& v) { setString("folderName", v); }
  int64_t sourceType() const { return integerValue("sourceType"); }
  // No range check is made here; an integer too large for its attribute makes the save fail, not
  // this call.
  void setSourceType(int64_t v) { setInteger("sourceType", v); }
  std::optional<std::string> photosAssetLocalIdentifier() const {
    return stringValue("photosAssetLocalIdentifier");
  }
  void setPhotosAssetLocalIdentifier(const std::optional<std::string>& v) {
    setString("photosAssetLocalIdentifier", v);
  }
  std::optional<std::string> originalFileName() const { return stringValue("originalFileName"); }
  void setOriginalFileName(const std::optional<std::string>& v) {
    setString("originalFileName", v);
  }
  std::optional<std::string> originalFileExt() const { return stringValue("originalFileExt"); }
  void setOriginalFileExt(const std::optional<std::string>& v) { setString("originalFileExt", v); }
  std::optional<fnd::Date> created_at() const { return dateValue("created_at"); }
  void setCreated_at(const std::optional<fnd::Date>& v) { setDate("created_at", v); }
  std::optional<fnd::Date> updated_at() const { return dateValue("updated_at"); }
  // No other setter in this class writes updated_at, so code that changes a row sets it
  // separately.
  void setUpdated_at(const std::optional<fnd::Date>& v) { setDate("updated_at", v); }
  std::optional<fnd::Date> captureDate() const { return dateValue("captureDate"); }
  void setCaptureDate(const std::optional<fnd::Date>& v) { setDate("captureDate", v); }
  // Nothing when absent or unreadable. Setting throws fnd::JSONError for a dictionary that JSON
  // cannot hold (see PropertyDictionaryCoding.h).
  std::optional<cg::PropertyDictionary> metadata() const;
  void setMetadata(const std::optional<cg::PropertyDictionary>& v);
  // Numbers and flags are returned as plain values, so unlike the optional properties they cannot
  // report that nothing was set.
  double videoDurationSeconds() const { return doubleValue("videoDurationSeconds"); }
  void setVideoDurationSeconds(double v) { setDouble("videoDurationSeconds", v); }
  double trimStart() const { return doubleValue("trimStart"); }
  // The trim points and the duration are written independently and are not compared with one
  // another here.
  void setTrimStart(double v) { setDouble("trimStart", v); }
  double trimEnd() const { return doubleValue("trimEnd"); }
  void setTrimEnd(double v) { setDouble("trimEnd", v); }
  float frameRate() const { return floatValue("frameRate"); }
  void setFrameRate(float v) { setFloat("frameRate", v); }
  int64_t naturalWidthPx() const { return integerValue("naturalWidthPx"); }
  void setNaturalWidthPx(int64_t v) { setInteger("naturalWidthPx", v); }
  int64_t naturalHeightPx() const { return integerValue("naturalHeightPx"); }
  void setNaturalHeightPx(int64_t v) { setInteger("naturalHeightPx", v); }
  int64_t preferredTransformAngleDeg() const { return integerValue("preferredTransformAngleDeg"); }
  void setPreferredTransformAngleDeg(int64_t v) { setInteger("preferredTransformAngleDeg", v); }
  bool hasAudio() const { return boolValue("hasAudio"); }
  void setHasAudio(bool v) { setBool("hasAudio", v); }
  // Unlike metadata, these bytes are neither encoded nor decoded by this class.
  std::optional<fnd::Data> cropperState() const { return dataValue("cropperState"); }
  void setCropperState(const std::optional<fnd::Data>& v) { setData("cropperState", v); }
  std::optional<std::string> thumbnailFileName() const { return stringValue("thumbnailFileName"); }
  void setThumbnailFileName(const std::optional<std::string>& v) {
    setString("thumbnailFileName", v);
  }
  std::optional<fnd::Date> thumbnailUpdatedAt() const { return dateValue("thumbnailUpdatedAt"); }
  // Setting thumbnailFileName does not set this date; the two take separate calls.
  void setThumbnailUpdatedAt(const std::optional<fnd::Date>& v) {
    setDate("thumbnailUpdatedAt", v);
  }
};

}  // namespace mirvok
