/*
 * Translates metadata between ImageIO-style property dictionaries and the EXIF, IPTC and XMP
 * records that exiv2 parses and writes. Reading runs the map functions, which sort tags into one
 * dictionary per group; writing runs the build functions and lets exiv2 rewrite the encoded file
 * in memory or produce a bare EXIF block. The rename tables serve both directions, and special
 * cases are decided on the ImageIO spelling of a key. The public functions that use exiv2 call
 * initExiv2() first. A failed read gives an empty result, while a failed write throws; a single
 * entry that does not fit its tag is dropped without failing the rest.
 */
#include "platform/graphics/Metadata.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageProperties.h"

namespace cg::metadata {

namespace {

// The XMP toolkit is not reentrant; exiv2 takes this lock around it.
std::mutex& xmpMutex() {
  // A function-local static is built on first use, and the language makes that thread-safe.
  static std::mutex m;
  return m;
}

// Called with true to enter the toolkit and false to leave it. Both calls of a pair must come from
// the same thread, and std::mutex does not allow that thread to lock again in between.
void xmpLock(void*, bool lock) {
  if (lock)
    xmpMutex().lock();
  else
    xmpMutex().unlock();
}

// Concurrent first callers wait in call_once until the setup is complete, so none meets a
// half-initialised toolkit. Muting the log applies to the whole process: failures are then seen
// only through exceptions and return codes.
void initExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(xmpLock, nullptr);
  });
}

// ImageIO key ↔ exiv2 tag name where they differ.
struct Rename {
  const char* imageIO;
  const char* exiv2;
};
// Only names that differ belong here; both lookups pass any other name through unchanged.
constexpr Rename kExifRenames[] = {
    {"FocalLenIn35mmFilm", "FocalLengthIn35mmFilm"}, {"SubsecTime", "SubSecTime"},
    {"SubsecTimeOriginal", "SubSecTimeOriginal"},    {"SubsecTimeDigitized", "SubSecTimeDigitized"},
    {"FlashPixVersion", "FlashpixVersion"},
};
constexpr Rename kIptcRenames[] = {
    {"Caption/Abstract", "Caption"},
    {"By-line", "Byline"},
    {"By-lineTitle", "BylineTitle"},
    {"CopyrightNotice", "Copyright"},
    {"Province/State", "ProvinceState"},
    {"Country/PrimaryLocationName", "CountryName"},
    {"Country/PrimaryLocationCode", "CountryCode"},
    {"Writer/Editor", "Writer"},
    {"SupplementalCategory", "SuppCategory"},
    {"OriginalTransmissionReference", "TransmissionReference"},
};
constexpr Rename kAuxRenames[] = {{"LensModel", "Lens"}};

// Reading direction: exiv2's SubSecTime becomes SubsecTime, and a name without an entry is
// returned as it came.
template <size_t N>
std::string toImageIO(const Rename (&table)[N], const std::string& exiv2) {
  for (const Rename& r : table)
    if (exiv2 == r.exiv2) return r.imageIO;
  return exiv2;
}
// Writing direction. A key already in exiv2's spelling also works, since Byline matches no ImageIO
// name and passes through.
template <size_t N>
std::string toExiv2(const Rename (&table)[N], const std::string& imageIO) {
  for (const Rename& r : table)
    if (imageIO == r.imageIO) return r.exiv2;
  return imageIO;
}

// Drops the prefix, so GPSLatitude becomes Latitude. The version tag is an exception, as it would
// otherwise turn into VersionID.
std::string gpsKeyOf(const std::string& tag) {
  if (tag == "GPSVersionID") return "GPSVersion";
  return tag.rfind("GPS", 0) == 0 ? tag.substr(3) : tag;
}
// The inverse of gpsKeyOf(). The prefix is added without a check, so keys must come without it.
std::string gpsTagOf(const std::string& key) {
  if (key == "GPSVersion") return "GPSVersionID";
  return "GPS" + key;
}

// Exif keys ImageIO always reports as arrays.
const std::set<std::string>& arrayKeys() {
  // Looked up after renaming, hence FlashPixVersion and not exiv2's spelling. Without this set a
  // lone ISO value of 400 would be reported as a number instead of [400].
  static const std::set<std::string> k = {"ISOSpeedRatings",   "SubjectArea",
                                          "LensSpecification", "ExifVersion",
                                          "FlashPixVersion",   "ComponentsConfiguration",
                                          "GPSVersion"};
  return k;
}

// Layout tags of the file itself: never copied into another file's IFD0.
const std::set<std::string>& structuralTIFF() {
  // Consulted in both directions: mapExif() does not report these tags, and buildExif() ignores
  // them in a caller's dictionary, where a stale strip offset would describe pixel data that is
  // not in the new file.
  static const std::set<std::string> k = {"ImageWidth",
                                          "ImageLength",
                                          "BitsPerSample",
                                          "Compression",
                                          "PhotometricInterpretation",
                                          "StripOffsets",
                                          "SamplesPerPixel",
                                          "RowsPerStrip",
                                          "StripByteCounts",
                                          "PlanarConfiguration",
                                          "TileWidth",
                                          "TileLength",
                                          "TileOffsets",
                                          "TileByteCounts",
                                          "JPEGInterchangeFormat",
                                          "JPEGInterchangeFormatLength",
                                          "ExifTag",
                                          "GPSTag",
                                          "SubIFDs",
                                          "NewSubfileType",
                                          "InterColorProfile",
                                          "XMLPacket"};
  return k;
}

// Limits numeric values both ways: convertExif() drops a tag with more components, and
// allNumbers() refuses a longer array. Text is not held to it.
constexpr long kMaxComponents = 256;

// Expects the ImageIO spelling, so callers must pass the renamed key and not exiv2's
// FlashpixVersion.
bool isVersionKey(const std::string& key) {
  return key == "ExifVersion" || key == "FlashPixVersion";
}

// Turns one tag into a property value, or nothing when it is empty, too long or of an unhandled
// type. `key` is the name the value will be reported under and selects the special cases. Comments
// and text come first because their count is in characters and must not meet the component limit.
std::optional<PropertyValue> convertExif(const Exiv2::Exifdatum& d, const std::string& key) {
  const long n = long(d.count());
  if (n <= 0) return std::nullopt;
  const Exiv2::TypeId t = d.typeId();
  if (key == "UserComment") {
    // The comment type separates the text from its character-set marker. A value of another class
    // falls through to the general rules.
    if (auto* c = dynamic_cast<const Exiv2::CommentValue*>(&d.value())) {
      std::string s = c->comment();
      while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
      return PropertyValue(s);
    }
  }
  // The stored count includes the terminating zero, so trailing zeros are removed; trailing spaces
  // stay, unlike in a user comment.
  if (t == Exiv2::asciiString) {
    std::string s = d.toString();
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return PropertyValue(s);
  }
  if (n > kMaxComponents) return std::nullopt;
  const bool forceArray = arrayKeys().count(key) > 0;
  if (t == Exiv2::undefined && isVersionKey(key)) {
    // "0232" → [2, 3, 2]
    PropertyArray a;
    std::string s;
    // The components are character codes: 48 50 51 50 spells 0232.
    for (long i = 0; i < n; ++i) s += char(d.toLong(i));
    // Only leading zeros are dropped, so 0100 gives [1, 0, 0]. textFor() pads back to four digits
    // when writing.
    size_t i = 0;
    while (i < s.size() && s[i] == '0') ++i;
    for (; i < s.size(); ++i)
      if (s[i] >= '0' && s[i] <= '9') a.push_back(int64_t(s[i] - '0'));
    return PropertyValue(a);
  }
  const bool rational = t == Exiv2::unsignedRational || t == Exiv2::signedRational;
  const bool real = rational || t == Exiv2::tiffFloat || t == Exiv2::tiffDouble;
  const bool integer = t == Exiv2::unsignedByte || t == Exiv2::unsignedShort ||
                       t == Exiv2::unsignedLong || t == Exiv2::signedByte ||
                       t == Exiv2::signedShort || t == Exiv2::signedLong || t == Exiv2::undefined;
  if (!real && !integer) return std::nullopt;
  auto element = [&](long i) -> PropertyValue {
    if (rational) {
      const Exiv2::Rational r = d.toRational(i);
      // A zero denominator reads as 0 instead of infinity or NaN, which allNumbers() would refuse
      // if the dictionary were written back.
      return PropertyValue(r.second == 0 ? 0.0 : double(r.first) / double(r.second));
    }
    if (real) return PropertyValue(double(d.toFloat(i)));
    return PropertyValue(int64_t(d.toLong(i)));
  };
  // A single component is reported as a plain value unless the key is one that must be an array.
  if (n == 1 && !forceArray) return element(0);
  if (t == Exiv2::undefined && n > 16) return std::nullopt;  // opaque blocks
  PropertyArray a;
  for (long i = 0; i < n; ++i) a.push_back(element(i));
  return PropertyValue(a);
}

// Handles the values stored as three rationals and leaves everything else, including such a tag
// with another count or type, to convertExif().
std::optional<PropertyValue> convertGPS(const Exiv2::Exifdatum& d, const std::string& key) {
  const bool angle =
      key == "Latitude" || key == "Longitude" || key == "DestLatitude" || key == "DestLongitude";
  if ((angle || key == "TimeStamp") && d.count() == 3 && d.typeId() == Exiv2::unsignedRational) {
    double v[3];
    for (long i = 0; i < 3; ++i) {
      const Exiv2::Rational r = d.toRational(i);
      v[i] = r.second == 0 ? 0.0 : double(r.first) / double(r.second);
    }
    // Degrees, minutes and seconds become decimal degrees: 48, 51 and 29.52 give 48 + 0.85 +
    // 0.0082 = 48.8582. The result is never negative; the hemisphere stays in its own reference
    // key.
    if (angle) return PropertyValue(v[0] + v[1] / 60 + v[2] / 3600);
    char buf[32];
    // Whole seconds print as 09:05:07 and fractional ones as 09:05:07.50, where the width of 5
    // counts the point and both decimals.
    if (v[2] == std::floor(v[2]))
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(v[0]), int(v[1]), int(v[2]));
    else
      std::snprintf(buf, sizeof buf, "%02d:%02d:%05.2f", int(v[0]), int(v[1]), v[2]);
    return PropertyValue(std::string(buf));
  }
  return convertExif(d, key);
}

// Sorts the tags of three exiv2 groups into the TIFF, Exif and GPS dictionaries and ignores the
// other groups. A dictionary is added to `out` only when it has an entry, so callers can take its
// presence as meaning there is data.
void mapExif(const Exiv2::ExifData& ed, PropertyDictionary& out) {
  PropertyDictionary tiff, exif, gps;
  for (const Exiv2::Exifdatum& d : ed) {
    const std::string group = d.groupName(), tag = d.tagName();
    if (tag.empty() || tag.rfind("0x", 0) == 0) continue;  // unnamed tags
    if (group == "Image") {
      if (structuralTIFF().count(tag)) continue;
      if (auto v = convertExif(d, tag)) tiff[tag] = *v;
    } else if (group == "Photo") {
      if (tag == "MakerNote" || tag == "InteroperabilityTag") continue;
      // Renamed before converting, because the array and version checks in convertExif() compare
      // ImageIO names.
      const std::string key = toImageIO(kExifRenames, tag);
      if (auto v = convertExif(d, key)) exif[key] = *v;
    } else if (group == "GPSInfo") {
      const std::string key = gpsKeyOf(tag);
      if (auto v = convertGPS(d, key)) gps[key] = *v;
    }
  }
  // A valid orientation is reported twice, at the top level and in the TIFF dictionary; one
  // outside 1 to 8 stays in the TIFF dictionary only. This has to run before that dictionary is
  // moved away below.
  if (auto it = tiff.find("Orientation"); it != tiff.end()) {
    const auto o = it->second.integer();
    if (o && *o >= 1 && *o <= 8) out[kImagePropertyOrientation] = *o;
  }
  if (!tiff.empty()) out[kImagePropertyTIFFDictionary] = std::move(tiff);
  if (!exif.empty()) out[kImagePropertyExifDictionary] = std::move(exif);
  if (!gps.empty()) out[kImagePropertyGPSDictionary] = std::move(gps);
}

// Reports the Application2 record only. Repeatable datasets collect into an array, and for the
// others the last one in the file wins.
void mapIptc(const Exiv2::IptcData& id, PropertyDictionary& out) {
  PropertyDictionary iptc;
  static const std::set<std::string> repeatable = {"Keywords", "By-line", "SupplementalCategory"};
  for (const Exiv2::Iptcdatum& d : id) {
    if (d.recordName() != "Application2") continue;
    const std::string key = toImageIO(kIptcRenames, d.tagName());
    if (key.empty() || key.rfind("0x", 0) == 0 || key == "RecordVersion") continue;
    const std::string value = d.toString();
    if (repeatable.count(key)) {
      PropertyValue& slot = iptc[key];
      // A slot just created is not an array yet, so the first value sets it up and later ones
      // append. A single keyword is therefore still reported as an array of one.
      if (!slot.isArray()) slot = PropertyArray{};
      slot.array()->push_back(value);
    } else {
      iptc[key] = value;
    }
  }
  if (!iptc.empty()) out[kImagePropertyIPTCDictionary] = std::move(iptc);
}

// Takes only the properties of the aux namespace, and reports them as strings even where they look
// like numbers.
void mapXmp(const Exiv2::XmpData& xd, PropertyDictionary& out) {
  PropertyDictionary aux;
  for (const Exiv2::Xmpdatum& d : xd) {
    if (d.groupName() != "aux") continue;
    aux[toImageIO(kAuxRenames, d.tagName())] = d.toString();
  }
  if (!aux.empty()) out[kImagePropertyExifAuxDictionary] = std::move(aux);
}

// Best rational for v with both terms in 32 bits.
std::pair<int64_t, int64_t> rationalOf(double v) {
  const double a = std::abs(v);
  // Continued fraction expansion: p1/q1 is the current approximation and p0/q0 the one before it.
  // For 1.75 the steps give 1/1, then 2/1, then 7/4, where the loop stops.
  int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double x = a;
  for (int i = 0; i < 40; ++i) {
    const double f = std::floor(x);
    // Checked before the cast. With both factors bounded like this, the products below stay within
    // 64 bits.
    if (f > 2e9) break;
    const int64_t ai = int64_t(f);
    const int64_t p2 = ai * p1 + p0, q2 = ai * q1 + q0;
    // Leaving here keeps the last fraction whose terms both fit a signed 32-bit number.
    if (p2 > 2147483647 || q2 > 2147483647) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    // Close enough is 1e-9 absolute for values up to 1 and 1e-9 relative above.
    if (std::abs(a - double(p1) / double(q1)) <= 1e-9 * std::max(1.0, a)) break;
    const double frac = x - f;
    // The remainder is practically zero, and its reciprocal would blow up.
    if (frac < 1e-12) break;
    x = 1 / frac;
  }
  // Still zero only when the very first step was refused, for a magnitude above 2e9.
  if (q1 == 0) return {0, 1};
  return {v < 0 ? -p1 : p1, q1};
}

// Accepts a number or a non-empty array made up of numbers; booleans are refused even where they
// would convert. The bound of 2e9 keeps the later rounding to integers and rationalOf() in range.
// After a false return `out` may hold part of the values and must not be used.
bool allNumbers(const PropertyValue& v, std::vector<double>& out) {
  out.clear();
  if (auto n = v.number(); n && !v.isBool()) {
    out.push_back(*n);
  } else if (auto* a = v.array()) {
    if (a->empty() || a->size() > size_t(kMaxComponents)) return false;
    for (const PropertyValue& e : *a) {
      auto n = e.number();
      if (!n || e.isBool()) return false;
      out.push_back(*n);
    }
  } else {
    return false;
  }
  for (double d : out)
    if (!std::isfinite(d) || std::abs(d) > 2e9) return false;
  return true;
}

bool isAscii(const std::string& s) {
  // Read as unsigned because plain char may be signed, and then bytes from 0x80 up would compare
  // as negative.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// The text exiv2 reads for a value of type `t`, or nothing when `v` does not fit.
std::optional<std::string> textFor(Exiv2::TypeId t, const std::string& key, const PropertyValue& v,
                                   bool gps) {
  // Components are separated by spaces and rationals written as p/q. The special forms are tried
  // first, and what they do not take goes on to the general number rules.
  std::vector<double> nums;
  if (t == Exiv2::asciiString) {
    // Numbers are not turned into text for a text tag; the tag is dropped instead.
    if (!v.string()) return std::nullopt;
    return *v.string();
  }
  if (gps && t == Exiv2::unsignedRational) {
    if ((key == "Latitude" || key == "Longitude" || key == "DestLatitude" ||
         key == "DestLongitude") &&
        v.number() && !v.isBool()) {
      // The sign is discarded because the tag is unsigned, so a southern or western position
      // depends on the caller supplying the reference key as well.
      const double a = std::abs(*v.number());
      if (!std::isfinite(a) || a > 360) return std::nullopt;
      const double deg = std::floor(a), minutes = std::floor((a - deg) * 60);
      const double sec = (a - deg - minutes / 60) * 3600;
      // 48.8582 gives 48/1 51/1 295200/10000. Should the seconds round up to 60, the three parts
      // still add up to the right angle.
      return std::to_string(int64_t(deg)) + "/1 " + std::to_string(int64_t(minutes)) + "/1 " +
             std::to_string(int64_t(std::llround(sec * 10000))) + "/10000";
    }
    if (key == "TimeStamp" && v.string()) {
      int h = 0, m = 0;
      double s = 0;
      if (std::sscanf(v.string()->c_str(), "%d:%d:%lf", &h, &m, &s) != 3) return std::nullopt;
      // Seconds below 61 leave room for a leap second. The comparison is written in the positive
      // and then negated so that NaN fails too.
      if (h < 0 || h > 24 || m < 0 || m > 59 || !(s >= 0 && s < 61)) return std::nullopt;
      // Hundredths of a second are kept: 12:30:05.5 gives 12/1 30/1 550/100.
      return std::to_string(h) + "/1 " + std::to_string(m) + "/1 " +
             std::to_string(int64_t(std::llround(s * 100))) + "/100";
    }
  }
  // The reverse of the version case in convertExif(): [2, 3, 2] is padded to 0232 and written as
  // the character codes 48 50 51 50.
  if (t == Exiv2::undefined && isVersionKey(key)) {
    if (!allNumbers(v, nums)) return std::nullopt;
    std::string digits;
    for (double d : nums) {
      if (d < 0 || d > 9) return std::nullopt;
      digits += char('0' + int(d));
    }
    while (digits.size() < 4) digits = "0" + digits;
    std::string out;
    for (char c : digits) out += std::to_string(int(c)) + " ";
    return out;
  }
  if (!allNumbers(v, nums)) return std::nullopt;
  std::string out;
  const bool rational = t == Exiv2::unsignedRational || t == Exiv2::signedRational;
  const bool unsignedType = t == Exiv2::unsignedRational || t == Exiv2::unsignedShort ||
                            t == Exiv2::unsignedLong || t == Exiv2::unsignedByte ||
                            t == Exiv2::undefined;
  for (double d : nums) {
    // One element out of range drops the whole tag; values are not clamped.
    if (unsignedType && d < 0) return std::nullopt;
    if (t == Exiv2::unsignedShort && d > 65535) return std::nullopt;
    if ((t == Exiv2::unsignedByte || t == Exiv2::undefined) && d > 255) return std::nullopt;
    if (!out.empty()) out += ' ';
    if (rational) {
      const auto [p, q] = rationalOf(d);
      out += std::to_string(p) + "/" + std::to_string(q);
    } else if (t == Exiv2::tiffFloat || t == Exiv2::tiffDouble) {
      out += std::to_string(d);
    } else {
      out += std::to_string(int64_t(std::llround(d)));
    }
  }
  return out;
}

// A tag appears once: a later value (the written resolution over the source's) replaces it.
void putExif(Exiv2::ExifData& ed, const Exiv2::ExifKey& k, const Exiv2::Value* value) {
  // add() appends even when the tag is already there, so the old entry must go first. It stores a
  // copy of the value, which lets callers pass the address of a local one.
  if (auto it = ed.findKey(k); it != ed.end()) ed.erase(it);
  ed.add(k, value);
}

// `exivKey` is the full exiv2 name that decides where the tag goes and its type; `key` is the
// ImageIO name that textFor() uses for its special cases. Whatever does not fit is dropped
// silently, so one bad entry cannot stop the others from being written.
void setExif(Exiv2::ExifData& ed, const std::string& exivKey, const std::string& key,
             const PropertyValue& v, bool gps) {
  try {
    const Exiv2::ExifKey k(exivKey);
    if (key == "UserComment") {
      if (!v.string()) return;
      // The comment type takes its character set as a prefix of the text. Text beyond ASCII is
      // declared as Unicode.
      const std::string charset = isAscii(*v.string()) ? "Ascii" : "Unicode";
      Exiv2::CommentValue c;
      if (c.read("charset=" + charset + " " + *v.string()) != 0) return;
      putExif(ed, k, &c);
      return;
    }
    // The tag decides the type, not the property: a 2.0 given for a 16-bit tag is written as 2.
    const Exiv2::TypeId t = k.defaultTypeId();
    const auto text = textFor(t, key, v, gps);
    if (!text) return;
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(t);
    if (value->read(*text) != 0) return;
    putExif(ed, k, value.get());
  } catch (const std::exception&) {
    // Unknown tag name: ImageIO drops it too.
  }
}

// The order matters, since a later setExif() replaces an earlier one: the TIFF dictionary goes in
// first, then the top-level resolution over its values, and the real pixel size last.
Exiv2::ExifData buildExif(const PropertyDictionary& p, size_t width, size_t height) {
  Exiv2::ExifData ed;
  if (const PropertyDictionary* tiff = dictionaryValue(p, kImagePropertyTIFFDictionary))
    for (const auto& [key, v] : *tiff)
      if (!structuralTIFF().count(key) && key != "Orientation")
        setExif(ed, "Exif.Image." + key, key, v, false);
  // The top-level orientation takes precedence, and the TIFF one is used only when there is no
  // integer at the top level. A top-level 9 therefore writes no orientation at all, even beside a
  // TIFF value of 6.
  std::optional<int64_t> orientation;
  if (auto it = p.find(kImagePropertyOrientation); it != p.end())
    orientation = it->second.integer();
  if (!orientation)
    if (const PropertyDictionary* tiff = dictionaryValue(p, kImagePropertyTIFFDictionary))
      if (auto it = tiff->find("Orientation"); it != tiff->end())
        orientation = it->second.integer();
  if (orientation && *orientation >= 1 && *orientation <= 8)
    setExif(ed, "Exif.Image.Orientation", "Orientation", *orientation, false);
  // Returns 0 for a missing, non-numeric, non-finite or implausibly large entry, so one test
  // against 0 covers them all.
  auto positive = [&](const char* k) {
    auto it = p.find(k);
    const double v = it == p.end() ? 0.0 : it->second.number().value_or(0.0);
    return std::isfinite(v) && v > 0 && v < 1e6 ? v : 0.0;
  };
  const double dpiX = positive(kImagePropertyDPIWidth), dpiY = positive(kImagePropertyDPIHeight);
  // Both or neither, because the two resolutions share one unit tag; 2 means inches.
  if (dpiX > 0 && dpiY > 0) {
    setExif(ed, "Exif.Image.XResolution", "XResolution", dpiX, false);
    setExif(ed, "Exif.Image.YResolution", "YResolution", dpiY, false);
    setExif(ed, "Exif.Image.ResolutionUnit", "ResolutionUnit", 2, false);
  }
  if (const PropertyDictionary* exif = dictionaryValue(p, kImagePropertyExifDictionary)) {
    // The source's pixel dimensions are skipped because the written picture may differ in size;
    // the actual ones are set below.
    for (const auto& [key, v] : *exif)
      if (key != "PixelXDimension" && key != "PixelYDimension" && key != "MakerNote")
        setExif(ed, "Exif.Photo." + toExiv2(kExifRenames, key), key, v, false);
  }
  if (const PropertyDictionary* gps = dictionaryValue(p, kImagePropertyGPSDictionary))
    for (const auto& [key, v] : *gps) setExif(ed, "Exif.GPSInfo." + gpsTagOf(key), key, v, true);
  // The size alone is no reason to create EXIF data: with no other tag the block stays empty and
  // the callers can skip it.
  if (!ed.empty() && width && height) {
    setExif(ed, "Exif.Photo.PixelXDimension", "PixelXDimension", int64_t(width), false);
    setExif(ed, "Exif.Photo.PixelYDimension", "PixelYDimension", int64_t(height), false);
  }
  return ed;
}

// The tags every JPEG's EXIF must hold (version 2.32): the versions, the colour space (sRGB, or
// uncalibrated when an ICC profile describes it), the component order, where chroma is sited, the
// resolution (72 dpi unless given), and a GPS block's version.
void addRequiredJpegExif(Exiv2::ExifData& ed, bool hasICCProfile) {
  // `text` lists decimal byte values separated by spaces, not characters.
  const auto bytes = [&](const char* key, const char* text) {
    Exiv2::DataValue v(Exiv2::undefined);
    if (v.read(text) == 0) putExif(ed, Exiv2::ExifKey(key), &v);
  };
  const auto uint16 = [&](const char* key, uint16_t value) {
    Exiv2::UShortValue v;
    v.value_.push_back(value);
    putExif(ed, Exiv2::ExifKey(key), &v);
  };
  // The codes spell 0232 here and 0100 on the next line. These tags, like the colour space and
  // chroma position, replace whatever the caller's dictionary supplied.
  bytes("Exif.Photo.ExifVersion", "48 50 51 50");
  bytes("Exif.Photo.FlashpixVersion", "48 49 48 48");
  bytes("Exif.Photo.ComponentsConfiguration", "1 2 3 0");
  uint16("Exif.Photo.ColorSpace", hasICCProfile ? 0xFFFF : 1);
  uint16("Exif.Image.YCbCrPositioning", 1);
  const bool gps = std::any_of(
      ed.begin(), ed.end(), [](const Exiv2::Exifdatum& d) { return d.groupName() == "GPSInfo"; });
  // Only filled in when missing, unlike the tags above, so a version given by the caller survives.
  if (gps && ed.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID")) == ed.end()) {
    Exiv2::DataValue version(Exiv2::unsignedByte);
    if (version.read("2 3 0 0") == 0)
      putExif(ed, Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID"), &version);
  }
  if (ed.findKey(Exiv2::ExifKey("Exif.Image.XResolution")) == ed.end() ||
      ed.findKey(Exiv2::ExifKey("Exif.Image.YResolution")) == ed.end()) {
    Exiv2::URationalValue dpi;
    // If either resolution is missing both are set, together with the unit, so that a given value
    // is never paired with a default in another unit.
    dpi.value_.push_back({72, 1});
    putExif(ed, Exiv2::ExifKey("Exif.Image.XResolution"), &dpi);
    putExif(ed, Exiv2::ExifKey("Exif.Image.YResolution"), &dpi);
    uint16("Exif.Image.ResolutionUnit", 2);
  }
}

Exiv2::IptcData buildIptc(const PropertyDictionary& p) {
  Exiv2::IptcData id;
  const PropertyDictionary* iptc = dictionaryValue(p, kImagePropertyIPTCDictionary);
  if (!iptc) return id;
  // Adds one dataset; called once per array element, it produces the repeated datasets that
  // mapIptc() collects again. An unknown name throws inside and loses only this value.
  auto add = [&](const std::string& key, const std::string& value) {
    try {
      const Exiv2::IptcKey k("Iptc.Application2." + toExiv2(kIptcRenames, key));
      Exiv2::Value::AutoPtr v =
          Exiv2::Value::create(Exiv2::IptcDataSets::dataSetType(k.tag(), k.record()));
      if (v->read(value) != 0) return;
      id.add(k, v.get());
    } catch (const std::exception&) {
    }
  };
  // Strings and the strings inside arrays are written; values of other kinds are skipped.
  for (const auto& [key, v] : *iptc) {
    if (v.string())
      add(key, *v.string());
    else if (auto* a = v.array())
      for (const PropertyValue& e : *a)
        if (e.string()) add(key, *e.string());
  }
  // Set only when there is text to describe. Otherwise the data would never be empty and
  // writeFile() would rewrite files for nothing.
  if (!id.empty()) {
    // UTF-8 text, as the IPTC envelope says.
    id["Iptc.Envelope.CharacterSet"] = std::string("\x1b%G");
  }
  return id;
}

// Strings are taken as they are and finite numbers in their printed form; booleans, arrays and the
// rest are left out.
Exiv2::XmpData buildXmp(const PropertyDictionary& p) {
  Exiv2::XmpData xd;
  if (const PropertyDictionary* aux = dictionaryValue(p, kImagePropertyExifAuxDictionary)) {
    for (const auto& [key, v] : *aux) {
      std::string text;
      if (v.string())
        text = *v.string();
      else if (auto n = v.number(); n && !v.isBool() && std::isfinite(*n))
        text = v.description();
      else
        continue;
      try {
        xd["Xmp.aux." + toExiv2(kAuxRenames, key)] = text;
      } catch (const std::exception&) {
      }
    }
  }
  return xd;
}

}  // namespace

// All or nothing: if any part fails to parse, the result is empty even when the EXIF tags had
// already been mapped. The size check is there because exiv2 takes the length as a long.
PropertyDictionary readFile(const uint8_t* data, size_t size) {
  PropertyDictionary out;
  if (!data || size == 0 || size > size_t(LONG_MAX)) return out;
  initExiv2();
  try {
    Exiv2::Image::AutoPtr img = Exiv2::ImageFactory::open(data, long(size));
    if (!img.get()) return out;
    img->readMetadata();
    mapExif(img->exifData(), out);
    mapIptc(img->iptcData(), out);
    mapXmp(img->xmpData(), out);
  } catch (const std::exception&) {
    return {};  // garbage metadata reads as none
  }
  return out;
}

// Takes a bare block that begins with its TIFF header, as makeExifBlock() produces it, with no
// image file around it. The 8 bytes are the length of that header, and the 64 MiB cap keeps the
// cast to 32 bits exact.
PropertyDictionary readExifBlock(const uint8_t* data, size_t size) {
  PropertyDictionary out;
  if (!data || size < 8 || size > (64u << 20)) return out;
  initExiv2();
  try {
    Exiv2::ExifData ed;
    Exiv2::ExifParser::decode(ed, data, uint32_t(size));
    mapExif(ed, out);
  } catch (const std::exception&) {
    return {};
  }
  return out;
}

// Gives the bytes of the thumbnail stored in the EXIF data, still compressed. The result is empty
// for no thumbnail, one that is not a JPEG, or a file that cannot be parsed.
std::vector<uint8_t> embeddedThumbnail(const uint8_t* data, size_t size) {
  if (!data || size == 0 || size > size_t(LONG_MAX)) return {};
  initExiv2();
  try {
    Exiv2::Image::AutoPtr img = Exiv2::ImageFactory::open(data, long(size));
    if (!img.get()) return {};
    img->readMetadata();
    // Refers to the image's EXIF data without copying it, so `img` has to stay alive until the
    // thumbnail is copied out.
    Exiv2::ExifThumbC thumb(img->exifData());
    if (std::string(thumb.mimeType()) != "image/jpeg") return {};
    const Exiv2::DataBuf buf = thumb.copy();
    if (buf.size_ <= 0) return {};
    return std::vector<uint8_t>(buf.pData_, buf.pData_ + buf.size_);
  } catch (const std::exception&) {
    return {};
  }
}

// Looks only at which keys are present, not at their contents. The resolution keys do not count,
// so a dictionary with nothing but a DPI leaves the file as it was encoded.
bool hasWritableMetadata(const PropertyDictionary& p) {
  for (const char* k :
       {kImagePropertyOrientation, kImagePropertyTIFFDictionary, kImagePropertyExifDictionary,
        kImagePropertyGPSDictionary, kImagePropertyIPTCDictionary, kImagePropertyExifAuxDictionary})
    if (p.count(k)) return true;
  return false;
}

// Replaces the contents of `file` with a version that carries the metadata. The new bytes are
// assigned as the last step, so `file` keeps its encoded picture when exiv2 throws along the way.
void writeFile(std::vector<uint8_t>& file, const PropertyDictionary& p, size_t width,
               size_t height) {
  if (!hasWritableMetadata(p)) return;
  initExiv2();
  try {
    Exiv2::ExifData ed = buildExif(p, width, height);
    Exiv2::IptcData id = buildIptc(p);
    Exiv2::XmpData xd = buildXmp(p);
    // The keys were present but no value survived conversion, so the file is not touched.
    if (ed.empty() && id.empty() && xd.empty()) return;
    Exiv2::Image::AutoPtr img = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    if (!img.get()) throw ImageIOError("metadata: cannot open the encoded file");
    if (img->imageType() == Exiv2::ImageType::jpeg && !ed.empty()) {
      // Must come before the set calls below, because reading fills in the image's own metadata
      // and would overwrite theirs.
      img->readMetadata();  // for its ICC profile
      addRequiredJpegExif(ed, img->iccProfileDefined());
    }
    img->setExifData(ed);
    // A format without IPTC skips it, and the other metadata is still written.
    if (img->supportsMetadata(Exiv2::mdIptc)) img->setIptcData(id);
    img->setXmpData(xd);
    img->writeMetadata();
    // The rewritten file lives in exiv2's own buffer, which has to be opened and rewound before it
    // can be read back.
    Exiv2::BasicIo& io = img->io();
    io.open();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buf = io.read(long(io.size()));
    io.close();
    if (buf.size_ <= 0) throw ImageIOError("metadata: rewriting the file gave no data");
    file.assign(buf.pData_, buf.pData_ + buf.size_);
  } catch (const fnd::Error&) {
    // Goes on unchanged; the handler below turns other exceptions, such as exiv2's, into
    // ImageIOError.
    throw;
  } catch (const std::exception& e) {
    throw ImageIOError(std::string("metadata: cannot write: ") + e.what());
  }
}

// Encodes the EXIF part alone, for callers that place the block themselves; IPTC and aux entries
// are not included. The tags required in a JPEG are not added here, and the result is empty when
// no tag could be written.
std::vector<uint8_t> makeExifBlock(const PropertyDictionary& p, size_t width, size_t height) {
  if (!hasWritableMetadata(p)) return {};
  initExiv2();
  try {
    Exiv2::ExifData ed = buildExif(p, width, height);
    if (ed.empty()) return {};
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, ed);
    return std::vector<uint8_t>(blob.begin(), blob.end());
  } catch (const std::exception& e) {
    throw ImageIOError(std::string("metadata: cannot encode EXIF: ") + e.what());
  }
}

}  // namespace cg::metadata
