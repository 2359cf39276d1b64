#pragma once

#include <memory>

#include "Model/PhotoEditRow.h"
#include "platform/coredata/FetchRequest.h"
#include "platform/graphics/PropertyValue.h"

namespace cd {
class ManagedObjectContext;
}

namespace mirvok {

// One gallery photo with its current edit and its document files.
class KivImage : public PhotoEditRow {
 public:
  using PhotoEditRow::PhotoEditRow;
  static std::shared_ptr<KivImage> make(const std::shared_ptr<cd::ManagedObjectContext>& context);
  static cd::FetchRequest fetchRequest() { return cd::FetchRequest("KivImage"); }

  std::optional<fnd::Date> created_at() const { return dateValue("created_at"); }
  void setCreated_at(const std::optional<fnd::Date>& v) { setDate("created_at", v); }
  std::optional<std::string> folderName() const { return stringValue("folderName"); }
  void setFolderName(const std::optional<std::string>& v) { setString("folderName", v); }
  std::optional<std::string> originalImageURL() const { return stringValue("originalImageURL"); }
  void setOriginalImageURL(const std::optional<std::string>& v) {
    setString("originalImageURL", v);
  }
  std::optional<std::string> processedImageURL() const { return stringValue("processedImageURL"); }
  void setProcessedImageURL(const std::optional<std::string>& v) {
    setString("processedImageURL", v);
  }
  std::optional<std::string> thumbnailFileName() const { return stringValue("thumbnailFileName"); }
  void setThumbnailFileName(const std::optional<std::string>& v) {
    setString("thumbnailFileName", v);
  }
  std::optional<std::string> croppedImageURL() const { return stringValue("croppedImageURL"); }
  void setCroppedImageURL(const std::optional<std::string>& v) { setString("croppedImageURL", v); }
  std::optional<std::string> maskImageURL() const { return stringValue("maskImageURL"); }
  void setMaskImageURL(const std::optional<std::string>& v) { setString("maskImageURL", v); }
  std::optional<std::string> visMaskImageURL() const { return stringValue("visMaskImageURL"); }
  void setVisMaskImageURL(const std::optional<std::string>& v) { setString("visMaskImageURL", v); }
  bool maskInvert() const { return boolValue("maskInvert"); }
  void setMaskInvert(bool v) { setBool("maskInvert", v); }
  // Nothing when absent or unreadable. Setting throws fnd::JSONError for a dictionary that JSON
  // cannot hold (see PropertyDictionaryCoding.h).
  std::optional<cg::PropertyDictionary> metadata() const;
  void setMetadata(const std::optional<cg::PropertyDictionary>& v);
  std::optional<fnd::Data> originalImage() const { return dataValue("originalImage"); }
  void setOriginalImage(const std::optional<fnd::Data>& v) { setData("originalImage", v); }
  std::optional<fnd::Data> processedImage() const { return dataValue("processedImage"); }
  void setProcessedImage(const std::optional<fnd::Data>& v) { setData("processedImage", v); }
  std::optional<fnd::Data> croppedImage() const { return dataValue("croppedImage"); }
  void setCroppedImage(const std::optional<fnd::Data>& v) { setData("croppedImage", v); }

  // A scratch copy in no context with every attribute value, without hsl and text layers; it is
  // never saved.
  std::shared_ptr<KivImage> detachedCopy() const;
  // The file the gallery grid shows: the thumbnail, else the processed picture, else the
  // original, else none.
  std::optional<std::string> previewFileName() const;
};

}  // namespace mirvok
