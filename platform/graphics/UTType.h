#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cg {

// A uniform type identifier from the system's table, with conformance through its parents.
// Unknown filename extensions give a dynamic type that conforms only to public.data.
class UTType {
 public:
  static std::optional<UTType> withIdentifier(const std::string& identifier);
  // The type for an extension (any case) that conforms to `supertype`, or nothing.
  static std::optional<UTType> withFilenameExtension(const std::string& extension,
                                                     const UTType& supertype = data());

  static const UTType& item();
  static const UTType& data();
  static const UTType& content();
  static const UTType& image();
  static const UTType& jpeg();
  static const UTType& png();
  static const UTType& tiff();
  static const UTType& heic();
  static const UTType& heif();
  static const UTType& webP();
  static const UTType& rawImage();
  static const UTType& livePhoto();
  static const UTType& audiovisualContent();
  static const UTType& movie();
  static const UTType& video();
  static const UTType& quickTimeMovie();
  static const UTType& mpeg4Movie();

  const std::string& identifier() const { return identifier_; }
  // First extension of the table row; empty for abstract types.
  std::string preferredFilenameExtension() const;
  bool isDynamic() const { return dynamic_; }
  bool conforms(const UTType& other) const;

  friend bool operator==(const UTType& a, const UTType& b) {
    return a.identifier_ == b.identifier_;
  }

 private:
  explicit UTType(std::string id, bool dynamic = false)
      : identifier_(std::move(id)), dynamic_(dynamic) {}
  std::string identifier_;
  bool dynamic_ = false;
};

}  // namespace cg
