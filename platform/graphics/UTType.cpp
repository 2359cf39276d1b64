/*
 * Answers which file types exist, which extensions they have and what they conform to, all from
 * one constant table. Conformance walks from a type's row up through its parents by identifier, so
 * the table forms a graph joined by strings. Lookup by extension scans the same rows and, failing
 * those, makes a dynamic type that has no row and is treated as a child of public.data. The named
 * accessors give shared instances that last for the process.
 */
#include "platform/graphics/UTType.h"

#include <algorithm>
#include <cctype>

namespace cg {

namespace {

// Extensions are written in lower case without a dot, as lookups compare them exactly after
// lowering the input. The first one is the preferred extension.
struct Row {
  const char* identifier;
  std::vector<const char*> parents;
  std::vector<const char*> extensions;
};

// Built on first use and never changed, so pointers to its rows stay valid. A new row's parents
// need rows of their own, or the walk stops there, and must not lead back to the row, as the walk
// has no guard against cycles. Each extension is in one row only; with a duplicate, the earlier
// row that fits the supertype would win.
const std::vector<Row>& table() {
  static const std::vector<Row> rows = {
      {"public.item", {}, {}},
      {"public.content", {}, {}},
      {"public.data", {"public.item"}, {}},
      {"public.image", {"public.data", "public.content"}, {}},
      {"public.jpeg", {"public.image"}, {"jpeg", "jpg", "jpe"}},
      {"public.png", {"public.image"}, {"png"}},
      {"public.tiff", {"public.image"}, {"tiff", "tif"}},
      {"public.heif-standard", {"public.image"}, {}},
      {"public.heic", {"public.heif-standard"}, {"heic"}},
      {"public.heif", {"public.heif-standard"}, {"heif"}},
      {"org.webmproject.webp", {"public.image"}, {"webp"}},
      {"com.apple.live-photo", {}, {}},
      {"public.camera-raw-image", {"public.image"}, {}},
      {"com.adobe.raw-image", {"public.camera-raw-image"}, {"dng"}},
      {"com.nikon.raw-image", {"public.camera-raw-image"}, {"nef"}},
      {"com.nikon.nrw-raw-image", {"public.camera-raw-image"}, {"nrw"}},
      {"com.canon.cr2-raw-image", {"public.camera-raw-image"}, {"cr2"}},
      {"com.canon.cr3-raw-image", {"public.camera-raw-image"}, {"cr3"}},
      {"com.canon.crw-raw-image", {"public.camera-raw-image"}, {"crw"}},
      {"com.sony.arw-raw-image", {"public.camera-raw-image"}, {"arw"}},
      {"com.sony.sr2-raw-image", {"public.camera-raw-image"}, {"sr2"}},
      {"com.sony.raw-image", {"public.camera-raw-image"}, {"srf"}},
      {"com.fuji.raw-image", {"public.camera-raw-image"}, {"raf"}},
      {"com.panasonic.rw2-raw-image", {"public.camera-raw-image"}, {"rw2"}},
      {"com.panasonic.raw-image", {"public.camera-raw-image"}, {"raw"}},
      {"com.olympus.raw-image", {"public.camera-raw-image"}, {"orf"}},
      {"com.pentax.raw-image", {"public.camera-raw-image"}, {"pef"}},
      {"com.samsung.raw-image", {"public.camera-raw-image"}, {"srw"}},
      {"com.hasselblad.3fr-raw-image", {"public.camera-raw-image"}, {"3fr"}},
      {"com.hasselblad.fff-raw-image", {"public.camera-raw-image"}, {"fff"}},
      {"com.phaseone.raw-image", {"public.camera-raw-image"}, {"iiq"}},
      {"com.leica.rwl-raw-image", {"public.camera-raw-image"}, {"rwl"}},
      {"com.kodak.raw-image", {"public.camera-raw-image"}, {"dcr", "kdc"}},
      {"com.leafamerica.raw-image", {"public.camera-raw-image"}, {"mos"}},
      {"com.mamiya.raw-image", {"public.camera-raw-image"}, {"mef"}},
      {"com.epson.raw-image", {"public.camera-raw-image"}, {"erf"}},
      {"com.konicaminolta.raw-image", {"public.camera-raw-image"}, {"mrw"}},
      {"com.sigma.raw-image", {"public.camera-raw-image"}, {"x3f"}},
      {"com.gopro.raw-image", {"public.camera-raw-image"}, {"gpr"}},
      {"public.audiovisual-content", {"public.data", "public.content"}, {}},
      {"public.movie", {"public.audiovisual-content"}, {}},
      {"public.video", {"public.movie"}, {}},
      {"com.apple.quicktime-movie", {"public.movie"}, {"mov", "qt"}},
      {"public.mpeg-4", {"public.movie"}, {"mp4", "mpg4"}},
      {"com.apple.m4v-video", {"public.movie"}, {"m4v"}},
      {"public.mpeg", {"public.movie"}, {"mpg", "mpeg"}},
      {"public.avi", {"public.movie"}, {"avi"}},
      {"public.hevc", {"public.movie"}, {"hevc"}},
  };
  return rows;
}

// Identifiers are compared exactly, case included. Null means the table has no such row.
const Row* find(const std::string& id) {
  for (const Row& r : table())
    if (id == r.identifier) return &r;
  return nullptr;
}

// Depth-first search through the parents. For public.heic and target public.data it goes through
// public.heif-standard and public.image and then matches. The equality test comes first, so an
// identifier conforms to itself even without a row.
bool conformsTo(const std::string& id, const std::string& target) {
  if (id == target) return true;
  const Row* r = find(id);
  if (!r) return false;
  for (const char* p : r->parents)
    if (conformsTo(p, target)) return true;
  return false;
}

}  // namespace

// Dynamic types have no row, so their identifiers are not accepted here.
std::optional<UTType> UTType::withIdentifier(const std::string& identifier) {
  if (find(identifier)) return UTType(identifier);
  return std::nullopt;
}

std::optional<UTType> UTType::withFilenameExtension(const std::string& extension,
                                                    const UTType& supertype) {
  if (extension.empty()) return std::nullopt;
  std::string ext = extension;
  // tolower is undefined for negative values, which a plain char above 127 may have; hence the
  // unsigned char parameter.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const Row& r : table())
    for (const char* e : r.extensions)
      if (ext == e) {
        // A matching row that does not fit the supertype is passed over, not returned: "jpg" asked
        // for as a movie finds public.jpeg, fails here and goes on to the dynamic type.
        UTType t(r.identifier);
        if (t.conforms(supertype)) return t;
      }
  // Made from the lowered extension, so "XYZ" and "xyz" give equal types. It fits only a supertype
  // of public.data, public.item or itself; asked for as an image, an unknown extension gives
  // nothing.
  UTType dyn("dyn.ext-" + ext, true);
  if (dyn.conforms(supertype)) return dyn;
  return std::nullopt;
}

// A dynamic type has no row to walk from, so its walk starts at public.data. It therefore also
// conforms to public.item, but not to public.content.
bool UTType::conforms(const UTType& other) const {
  if (dynamic_)
    return other.identifier_ == identifier_ || conformsTo("public.data", other.identifier_);
  return conformsTo(identifier_, other.identifier_);
}

// Dynamic types have no row and abstract ones no extensions, and both give an empty string.
std::string UTType::preferredFilenameExtension() const {
  const Row* r = find(identifier_);
  return r && !r->extensions.empty() ? r->extensions.front() : std::string();
}

// Like the accessors below, builds its instance on the first call, so it can be used during static
// initialisation elsewhere, and the reference stays valid. The identifier is not checked against
// the table here: a misspelt one would conform only to itself.
const UTType& UTType::item() {
  static const UTType t("public.item");
  return t;
}
const UTType& UTType::data() {
  static const UTType t("public.data");
  return t;
}
// A root beside public.item: images and audiovisual types reach both, through separate parents.
const UTType& UTType::content() {
  static const UTType t("public.content");
  return t;
}
const UTType& UTType::image() {
  static const UTType t("public.image");
  return t;
}
const UTType& UTType::jpeg() {
  static const UTType t("public.jpeg");
  return t;
}
const UTType& UTType::png() {
  static const UTType t("public.png");
  return t;
}
const UTType& UTType::tiff() {
  static const UTType t("public.tiff");
  return t;
}
const UTType& UTType::heic() {
  static const UTType t("public.heic");
  return t;
}
// A sibling of public.heic under public.heif-standard, so neither of the two conforms to the
// other.
const UTType& UTType::heif() {
  static const UTType t("public.heif");
  return t;
}
const UTType& UTType::webP() {
  static const UTType t("org.webmproject.webp");
  return t;
}
// The parent of the vendors' raw rows; it has no extension of its own but conforms to
// public.image.
const UTType& UTType::rawImage() {
  static const UTType t("public.camera-raw-image");
  return t;
}
// Its row has no parents, so it conforms only to itself and not to public.image.
const UTType& UTType::livePhoto() {
  static const UTType t("com.apple.live-photo");
  return t;
}
const UTType& UTType::audiovisualContent() {
  static const UTType t("public.audiovisual-content");
  return t;
}
const UTType& UTType::movie() {
  static const UTType t("public.movie");
  return t;
}
// A child of public.movie without extensions. File types such as public.mpeg-4 are its siblings,
// so test for public.movie to accept those.
const UTType& UTType::video() {
  static const UTType t("public.video");
  return t;
}
const UTType& UTType::quickTimeMovie() {
  static const UTType t("com.apple.quicktime-movie");
  return t;
}
const UTType& UTType::mpeg4Movie() {
  static const UTType t("public.mpeg-4");
  return t;
}

}  // namespace cg
