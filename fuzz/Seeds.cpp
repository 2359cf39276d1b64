/*
 * Builds small starting inputs for the fuzz targets by running the program's own encoders, plus a
 * few hand-written texts, and stores them as numbered files in one folder per target. writeSeeds()
 * is the way in: it makes a scratch folder, lets pictureSeeds() open its four picture folders
 * itself, then opens one SeedFolder for each remaining target and hands it to that target's
 * writer. Encoders that only write to disk put their files in the scratch folder, from where the
 * bytes are read back and added. An encoder that yields nothing or reports failure ends the run
 * with an exception, so a seed file is not left silently missing.
 */
#include "fuzz/Seeds.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Model/AspectRatio.h"
#include "Model/CropperState.h"
#include "Model/PresetParams.h"
#include "Model/PropertyDictionaryCoding.h"
#include "Model/ShareLinkCodec.h"
#include "export/PhotoLinkQuery.h"
#include "platform/av/TestClips.h"
#include "platform/docdb/DocumentCodec.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestTiff.h"
#include "platform/uikit/Color.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace mirvok::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Numbers the seeds of one target from seed-0 up. The count belongs to the object and not to the
// folder, so a second SeedFolder for the same target would start at seed-0 again and overwrite the
// first one's files. Keep one alive for as long as a target is being written.
class SeedFolder {
 public:
  SeedFolder(const fs::path& dir, const char* target) : dir_(dir / target) {
    // Made here and not at the first add(), so the target's folder exists even when no seed
    // follows.
    fs::create_directories(dir_);
  }
  void add(const Bytes& bytes) {
    // encoded() gives an empty vector for a type without a writer, and readFile() gives one for a
    // file it cannot open. Both end up here as an exception that names the target folder.
    if (bytes.empty())
      throw fnd::Error("seed writer: an encoder gave no bytes for " + dir_.string());
    // Opening truncates, so a second run into the same directory replaces seeds of the same
    // number. Higher numbers left by an earlier run stay.
    std::ofstream out(dir_ / ("seed-" + std::to_string(count_++)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Takes the characters without a terminating zero and goes through the overload above, so empty
  // text throws as well.
  void add(const std::string& text) { add(Bytes(text.begin(), text.end())); }

 private:
  fs::path dir_;
  int count_ = 0;
};

// w × h with a distinct value per pixel, in the format and space asked.
cg::ImageRef picture(size_t w, size_t h, cg::PixelFormat format, cg::ColorSpaceRef space) {
  auto bitmap = cg::Bitmap::make(w, h, format, space);
  // One row of four floats per pixel serves every y, since each pass overwrites all of it. It has
  // four channels whatever the bitmap's format is.
  std::vector<float> row(w * 4);
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      // Dividing by w and not w - 1 keeps the ramp below 1: with w = 16 the last column gets 15/16
      // = 0.9375.
      row[x * 4] = float(x) / float(w);
      row[x * 4 + 1] = float(y) / float(h);
      // A scrambled third channel in steps of 1/16: at x = 3, y = 2 it is (21 + 26) % 16 = 15, so
      // 0.9375. Neighbouring pixels therefore differ by more than the two smooth ramps.
      row[x * 4 + 2] = float((x * 7 + y * 13) % 16) / 16;
      // With alpha, even columns get 0.5 and odd ones 1, so a picture holds both half-clear and
      // opaque pixels.
      row[x * 4 + 3] = format.hasAlpha() ? 0.5f + float(x % 2) / 2 : 1;
    }
    bitmap->writeRow(y, row.data());
  }
  return bitmap->takeImage();
}

// One dictionary is built at the first call and shared by later callers through the reference. It
// mixes whole numbers, fractions, strings, an array and nested dictionaries, so a single picture
// takes a metadata parser through several value types.
const cg::PropertyDictionary& cameraProperties() {
  static const cg::PropertyDictionary properties{
      {cg::kImagePropertyOrientation, 6},
      {cg::kImagePropertyDPIWidth, 300.0},
      {cg::kImagePropertyDPIHeight, 300.0},
      {cg::kImagePropertyTIFFDictionary,
       cg::PropertyDictionary{{"Make", "Mirvok"}, {"Model", "Seed"}}},
      {cg::kImagePropertyExifDictionary,
       cg::PropertyDictionary{{cg::kImagePropertyExifDateTimeOriginal, "2024:05:01 10:20:30"},
                              {cg::kImagePropertyExifLensModel, "35 mm"},
                              {cg::kImagePropertyExifFNumber, 2.8},
                              {cg::kImagePropertyExifExposureTime, 0.004},
                              {cg::kImagePropertyExifISOSpeedRatings, cg::PropertyArray{200}},
                              {cg::kImagePropertyExifUserComment, "seed"}}},
      {cg::kImagePropertyGPSDictionary,
       cg::PropertyDictionary{{cg::kImagePropertyGPSLatitude, 48.85},
                              {cg::kImagePropertyGPSLatitudeRef, "N"},
                              {cg::kImagePropertyGPSLongitude, 2.35},
                              {cg::kImagePropertyGPSLongitudeRef, "E"},
                              {cg::kImagePropertyGPSAltitude, 35.0}}},
  };
  return properties;
}

// Encodes one picture as `type`. The two ways to fail differ: a type with no destination gives an
// empty result, which SeedFolder::add() turns into an exception, while a writer that starts and
// cannot finish throws here with its own message.
Bytes encoded(const cg::ImageRef& image, const std::string& type,
              const cg::PropertyDictionary& properties = {}) {
  const auto destination = cg::ImageDestination::createWithData(type, 1);
  if (!destination) return {};
  destination->addImage(image, properties);
  if (!destination->finalize())
    throw fnd::Error("seed writer: " + type + ": " + destination->errorMessage());
  return destination->data();
}

// Reads through stream buffer iterators, which do not skip whitespace bytes as formatted input
// would. A file that cannot be opened reads as empty.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A look-up picture of n steps: n × n tiles of n² pixels laid out `perRow` tiles wide.
cg::ImageRef lookupTable(int n, int perRow) {
  // Rounds up so that a last, partly used row of tiles has room: n = 4 with perRow = 3 needs (4 +
  // 2) / 3 = 2 rows.
  const int rows = (n + perRow - 1) / perRow;
  const size_t w = size_t(n * perRow), h = size_t(n * rows);
  auto bitmap = cg::Bitmap::make(w, h, cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                 cg::ColorSpace::sRGB());
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      uint8_t* p = bitmap->row(y) + x * 4;
      // Tiles count from left to right, then down. For n = 4, perRow = 2 the pixel x = 5, y = 6
      // lies in tile 1 * 2 + 1 = 3; its place inside the tile is (1, 2), so the pixel becomes red
      // 85, green 170, blue 255.
      const size_t blue = (y / size_t(n)) * size_t(perRow) + x / size_t(n);
      // The last step has to reach 255, hence the divisor n - 1, which means n must be at least 2.
      p[0] = uint8_t((x % size_t(n)) * 255 / size_t(n - 1));
      p[1] = uint8_t((y % size_t(n)) * 255 / size_t(n - 1));
      // Tiles past the n-th, in a last row that is not full, repeat the deepest blue. Without the
      // limit, tile 5 of a 4-step table would give 5 * 255 / 3 = 425, which wraps to 169 in a
      // byte.
      p[2] = uint8_t(std::min<size_t>(blue, size_t(n - 1)) * 255 / size_t(n - 1));
      p[3] = 255;
    }
  return bitmap->takeImage();
}

void shareLinkSeeds(SeedFolder& out) {
  // An edit with nothing changed comes first, as the shortest link the writer makes.
  PresetParams plain;
  out.add(plain.linkQuery("My edit"));
  PresetParams look;
  look.selectedFilter = "CFLM03";
  look.filterIntensity = 0.75f;
  look.brightness = 0.2f;
  look.grainSize = 3;
  look.whiteBalance = 5000;
  look.hslOrangeHue = -0.5f;
  look.hslRedSaturation = 110;
  look.videoFrameID = -2;
  // The ampersand in the name also separates query items, so this link depends on the name being
  // escaped.
  out.add(look.linkQuery("Salt & Pepper"));
  // Written by hand to use other key names than the text layer link below (filterId there is fid),
  // a number with an exponent, and a name in percent-encoded UTF-8, which reads as "été".
  out.add(std::string("filterId=BW01&filterIntensity=0.5&brightness=1e-05&mt=v&prn=%C3%A9t%C3%A9"));
  TextLayerModel layer;
  layer.text = "Hej / d\u00e5";
  layer.zIndex = 2;
  TextLayerModel lower;
  lower.zIndex = 1;
  lower.scale = 2.5;
  // The layers go in with zIndex 2 before 1, so the list is not yet in z order when the encoder
  // gets it.
  const auto blob = encodeLinkTextLayers({layer, lower});
  // Escaping everything outside the unreserved set keeps an & or = inside the blob from ending the
  // tl item early.
  out.add("fid=BW01&fi=1.0&tl=" +
          fnd::addingPercentEncoding(*blob, fnd::CharacterSet::urlUnreserved()) + "&prn=Text");
}

void jsonSeeds(SeedFolder& out, const fs::path& scratch) {
  // The large number is the highest unsigned 64-bit value, one that a signed 64-bit integer cannot
  // hold. The rest covers a negative fraction, escaped quotes, text outside ASCII, null and an
  // empty nested array.
  out.add(fnd::serializeJSON(fnd::Json{{"a", 1},
                                       {"b", -2.5e-3},
                                       {"key", "t\u00e9xt \"quoted\""},
                                       {"list", {true, false, nullptr, 18446744073709551615ull}},
                                       {"dict", {{"nested", fnd::Json::array()}}}},
                             true));
  // A defaults file of every kind of value, as the defaults store writes it.
  const fs::path file = scratch / "defaults.json";
  {
    // The store lives only inside this block, so it is destroyed before its file is read below.
    fnd::UserDefaults defaults(file);
    defaults.set("flag", true);
    defaults.set("a", 42);
    defaults.set("b", 0.5);
    defaults.set("key", "value");
    // Bytes such as 0, 254 and 255 cannot stand in JSON text as they are, so this value needs an
    // encoding of its own.
    defaults.set("data", fnd::Data{0, 1, 2, 254, 255});
    defaults.set("date", fnd::Date(757382400.25));
    defaults.set("list", std::vector<std::string>{"x", "y"});
    // An ordinary dictionary whose own key starts with a dollar sign, to be told apart from a
    // marker for a special type.
    defaults.set("dict", fnd::PropertyListValue::Dictionary{{"$data", "looks tagged"}, {"n", 1}});
  }
  out.add(readFile(file));
  fs::remove(file);
  // The metadata dictionary of a picture, as the photo store keeps it.
  const auto source = cg::ImageSource::createWithData(encoded(
      picture(8, 6, cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast), cg::ColorSpace::sRGB()),
      "public.jpeg", cameraProperties()));
  auto properties = source->copyProperties(0).value_or(cg::PropertyDictionary{});
  // Adds a raw byte value beside the numbers and strings, so the dictionary coding has binary data
  // to carry.
  properties["Thumbnail"] = cg::PropertyData{0xff, 0xd8, 0xff, 0x00};
  out.add(encodePropertyDictionary(properties));
}

void colorSeeds(SeedFolder& out) {
  out.add(hexString(ui::Color(1, 0.5, 0.25, 1)));
  out.add(hexString(ui::Color(0, 0, 0, 0)));
  // The written colours above come from hexString(). This one has surrounding whitespace, mixed
  // case and eight digits; the next has six digits and no leading #.
  out.add(std::string(" #12ab34CD\n"));
  out.add(std::string("ff8000"));
}

void cropperStateSeeds(SeedFolder& out) {
  // A picture turned by a quarter, with fields that agree with each other: the transform {0, 1,
  // -1, 0} is the same turn as the angle, and the scroll bounds of 262.5 × 350 are the 350 × 262.5
  // crop box with its sides swapped. The zoom scale is also the scale in imageViewTransform.
  // Change these together.
  CropperState s;
  s.viewFrame = {0, 0, 390, 844};
  s.angle = s.rotationAngle = 1.5707963267948966;
  s.imageOrientationRawValue = 4;
  s.scrollViewTransform = {0, 1, -1, 0, 0, 0};
  s.scrollViewCenter = {195, 287.5};
  s.scrollViewBounds = {0, 0, 262.5, 350};
  s.scrollViewContentOffset = {12.5, 0};
  s.scrollViewMaximumZoomScale = 20;
  s.scrollViewZoomScale = 1.3333333333333333;
  s.cropBoxFrame = {20, 247.75, 350, 262.5};
  s.imageViewTransform = {1.3333333333333333, 0, 0, 1.3333333333333333, 0, 0};
  s.imageViewBoundsSize = {350, 262.5};
  out.add(fnd::stringFromData(s.encoded()));
  // The same target also gets aspect ratios: one from the encoder, and one written by hand with
  // nothing but a description.
  out.add(fnd::serializeJSON(AspectRatio::ratio(9, 16).json()));
  out.add(std::string("{\"description\": \":9::16:\"}"));
}

// Takes the parent directory where the other writers take a SeedFolder, because it fills four
// target folders from the same formats and colour spaces.
void pictureSeeds(const fs::path& dir, const fs::path& scratch) {
  const auto rgb8 = cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast);
  const auto rgba8 = cg::PixelFormat::rgba8(cg::AlphaInfo::Last);
  const auto rgba16 = cg::PixelFormat::rgba16(cg::AlphaInfo::Last);
  const auto srgb = cg::ColorSpace::sRGB(), p3 = cg::ColorSpace::displayP3(),
             gray = cg::ColorSpace::genericGrayGamma22();
  const auto camera = cameraProperties();

  // The seeds vary size, colour space and channel count, and only the first carries the camera
  // metadata. Odd sizes such as 9 × 7 do not fill whole 8 × 8 JPEG blocks.
  SeedFolder jpeg(dir, "image_jpeg");
  jpeg.add(encoded(picture(16, 12, rgb8, srgb), "public.jpeg", camera));
  jpeg.add(encoded(picture(9, 7, rgb8, p3), "public.jpeg"));
  jpeg.add(encoded(picture(8, 8, cg::PixelFormat::gray8(), gray), "public.jpeg"));

  SeedFolder png(dir, "image_png");
  png.add(encoded(picture(16, 12, rgb8, srgb), "public.png", camera));
  png.add(encoded(picture(7, 5, rgba8, p3), "public.png"));
  png.add(encoded(picture(6, 6, rgba16, srgb), "public.png"));
  png.add(encoded(picture(5, 4, cg::PixelFormat::gray16(), gray), "public.png"));
  png.add(encoded(picture(5, 4, cg::PixelFormat::gray8(), gray), "public.png"));

  SeedFolder heif(dir, "image_heif");
  // Without a HEIC writer, encoded() would have no bytes to give and add() would throw, ending the
  // whole run. The check skips these seeds instead and leaves the folder empty.
  if (cg::ImageDestination::canWrite("public.heic")) {
    heif.add(encoded(picture(16, 12, rgb8, srgb), "public.heic", camera));
    heif.add(encoded(picture(8, 8, rgba8, p3), "public.heic"));
  }

  SeedFolder tiffs(dir, "image_tiff_raw");
  tiffs.add(cg::test::tiffFile(scratch, 12, 8, 3, 8, false));
  tiffs.add(cg::test::tiffFile(scratch, 6, 4, 3, 16, false, p3->iccData()));
  tiffs.add(cg::test::tiffFile(scratch, 6, 4, 1, 8, false, gray->iccData()));
  tiffs.add(cg::test::tiffFile(scratch, 16, 16, 3, 16, true));
}

void lookupSeeds(SeedFolder& out) {
  out.add(encoded(lookupTable(4, 2), "public.png"));   // 8 × 8
  out.add(encoded(lookupTable(16, 4), "public.png"));  // 64 × 64
  // With perRow equal to n all tiles fit in (8 + 7) / 8 = 1 row, which makes the strip.
  out.add(encoded(lookupTable(8, 8), "public.png"));   // 64 × 8 strip
  // The same table as the second seed, but JPEG is lossy, so its colours come back slightly off
  // the exact steps.
  out.add(encoded(lookupTable(16, 4), "public.jpeg"));
}

// Short movies from our writer: H.264 and HEVC, turned, with metadata.
void videoSeeds(SeedFolder& out, const fs::path& scratch) {
  av::test::ClipOptions h264;
  h264.width = 16;
  h264.height = 16;
  h264.frames = 3;
  // Starts as a copy, so the height stays 16 unless it is set below.
  av::test::ClipOptions hevc = h264;
  hevc.codec = av::kVideoCodecTypeHEVC;
  hevc.width = 64;  // x265 stores past its own lookahead buffers for frames narrower than that
  hevc.frames = 2;
  // Maps (x, y) to (16 - y, x), a quarter turn that shows the 64 × 16 frame as 16 × 64. The shift
  // of 16 is the frame's height and brings the turned picture back to x = 0 and up; it has to
  // follow if the height changes.
  hevc.transform = {0, 1, -1, 0, 16, 0};
  hevc.metadata = {{av::kMetadataKeySpaceQuickTimeMetadata,
                    av::quickTimeKeyForCommonKey(av::kMetadataCommonKeyTitle), "seed"}};
  int count = 0;
  for (const auto& clip : {h264, hevc}) {
    const fs::path file = scratch / ("clip-" + std::to_string(count++) + ".mov");
    if (av::test::writeClip(file.string(), clip) != av::AssetWriter::Status::completed)
      throw fnd::Error("seed writer: the movie writer failed on " + file.string());
    out.add(readFile(file));
  }
}

// One edit document with the fields shared by the catalog's active edits. Callers vary only name,
// medium and time, and the creation time follows as 50 seconds earlier: an update at 100 gives 50.
svc::DocumentData catalogEdit(const std::string& name, const std::string& media, int64_t updated) {
  return {
      {"name", name},
      {"media", media},
      {"editParams", "fid=FLM02&fi=0.8&gra=0.2"},
      {"tags", svc::FieldValue::Map{{"style", svc::FieldValue::Array{"warm"}}, {"tone", "soft"}}},
      {"creator", "Ann"},
      {"creatorInstagram", "ann.shoots"},
      {"saveCount", 1200},
      {"updatedAt", svc::Timestamp{updated, 5}},
      {"createdAt", svc::Timestamp{updated - 50, 0}}};
}

// A catalog as the database holds it: edits of both media, a sectioned tab, a tag row, the
// meta document with its stamps and counts, the tag facets.
void catalogSeeds(SeedFolder& out) {
  using svc::FieldValue;
  const auto section = [](const char* title, FieldValue::Array ids) {
    return FieldValue::Map{{"title", title}, {"editIds", std::move(ids)}};
  };
  fnd::Json edits = fnd::Json::object(), curations = fnd::Json::object(),
            config = fnd::Json::object();
  edits["a"] = svc::encodeDocument(catalogEdit("alpha", "photo", 100));
  edits["b"] = svc::encodeDocument(catalogEdit("Beta", "photo", 200));
  edits["v"] = svc::encodeDocument(catalogEdit("Vid", "video", 150));
  // An inactive edit with empty parameters and no tags or creator, so a reader meets missing
  // fields as well as the flag.
  edits["gone"] = svc::encodeDocument({{"name", "gone"},
                                       {"media", "photo"},
                                       {"editParams", ""},
                                       {"isActive", false},
                                       {"updatedAt", svc::Timestamp{90, 0}}});
  curations["tab"] = svc::encodeDocument(
      {{"title", "Tab"},
       {"media", "photo"},
       {"type", "tab"},
       {"sections", FieldValue::Array{section(" First", {"a"}), section("", {"b", "a", "zz"})}},
       {"coverVideo", "https://example.com/cover.mp4"},
       {"updatedAt", svc::Timestamp{100, 0}}});
  curations["warm"] = svc::encodeDocument({{"title", "Warm"},
                                           {"media", "photo"},
                                           {"type", "row"},
                                           {"sourceTag", "style:warm"},
                                           {"tagKeys", FieldValue::Array{"style:warm"}},
                                           {"sortOrder", 1},
                                           {"updatedAt", svc::Timestamp{100, 0}}});
  // Has no type field, and lists its edit ids directly instead of in sections.
  curations["clips"] = svc::encodeDocument({{"title", "Clips"},
                                            {"media", "video"},
                                            {"editIds", FieldValue::Array{"v"}},
                                            {"editSort", "newest"},
                                            {"updatedAt", svc::Timestamp{120, 0}}});
  // The three stamps share the same first part and differ only in the second, so a comparison that
  // ignores the second part sees them as equal. The count of 40 for "b" also differs from the 1200
  // in the edit itself.
  config["catalogMeta"] = svc::encodeDocument({{"editsUpdatedAt", svc::Timestamp{10, 1}},
                                               {"curationsUpdatedAt", svc::Timestamp{10, 2}},
                                               {"tagsUpdatedAt", svc::Timestamp{10, 3}},
                                               {"saveCounts", FieldValue::Map{{"b", 40}}}});
  config["editTags-photo"] = svc::encodeDocument(
      {{"facets",
        FieldValue::Array{FieldValue::Map{
            {"key", "style"},
            {"label", "Style"},
            {"options", FieldValue::Array{FieldValue::Map{
                            {"key", "warm"}, {"label", "Warm"}, {"featured", true}}}}}}}});
  out.add(fnd::serializeJSON(
      fnd::Json{{"edits", edits}, {"curations", curations}, {"config", config}}));
  // A small catalog with one edit and neither curations nor config, for the paths where whole
  // collections are absent.
  out.add(fnd::serializeJSON(fnd::Json{{"edits", {{"v", edits["v"]}}}}));
}

// Documents of every kind of value, as both engines store them.
void documentSeeds(SeedFolder& out) {
  using svc::FieldValue;
  out.add(
      svc::encodeDocumentText({{"null", nullptr},
                               {"yes", true},
                               {"int", int64_t(-9007199254740993)},
                               {"double", 0.1},
                               {"nan", std::nan("")},
                               {"inf", -HUGE_VAL},
                               {"text", "t\u00e9xt"},
                               {"ts", svc::Timestamp{1700000000, 999999999}},
                               {"list", FieldValue::Array{1, "two", FieldValue::Array{}}},
                               {"map", FieldValue::Map{{"a.b", FieldValue::Map{{"c", 1.5}}}}}}));
  // Even a document without fields must encode to some text, since add() rejects an empty result.
  out.add(svc::encodeDocumentText({}));
}

// Photo edits as the share sheet writes their links.
void incomingEditSeeds(SeedFolder& out) {
  const cg::Size size{8, 6};
  // A small white picture is enough, as only the edit's settings go into the link and not pixels.
  // This editor stays untouched, to give the plain link.
  auto plain = KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), size, 1), size);
  out.add(photoLinkQuery(plain->appliedEdits(), *plain, "Plain"));
  auto edit = KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), size, 1), size);
  edit->selectedFilter = "FLM02";
  edit->filterIntensity = 0.6f;
  edit->adjustments->brightness = 0.3f;
  edit->adjustments->whiteBalance = 5200;
  edit->adjustments->tint = -8;
  edit->adjustments->grainAmount = 0.25f;
  edit->adjustments->grainSize = 2;
  edit->adjustments->sharpen = 0.4f;
  edit->adjustments->texturePaperID = 1;
  TextLayerModel layer;
  layer.text = "Hej";
  edit->textLayers = {layer};
  out.add(photoLinkQuery(edit->appliedEdits(), *edit, "Warm + grain"));
  // Every other tool with a key set away from its default: a long link.
  using A = LAdjustments;
  // Pointers to members let one loop set many fields. The whole numbers need a table of their own
  // because their pointer type differs.
  const std::pair<float A::*, float> floats[] = {
      {&A::contrast, 1.05f},
      {&A::saturation, 0.8f},
      {&A::vibrance, 0.1f},
      {&A::highlight, 0.9f},
      {&A::shadow, 0.2f},
      {&A::skinTone, 0.3f},
      {&A::smearIntensity, 0.5f},
      {&A::halationAmount, 0.4f},
      {&A::shoulder, 0.2f},
      {&A::motionRadius, 4},
      {&A::motionAngle, 30},
      {&A::hazy, 0.3f},
      {&A::vignette, 0.5f},
      {&A::loRes, 0.2f},
      {&A::cromatic, 0.3f},
      {&A::hslRedHue, -10},
      {&A::hslBlueSaturation, 80},
      {&A::hslMagentaLightness, 120},
      {&A::textureDustIntensity, 0.75f},
      {&A::textureEdgeInset, 0.1f},
      {&A::colorToneIntensity, 0.5f},
  };
  const std::pair<int64_t A::*, int64_t> ints[] = {{&A::motionMode, 1},     {&A::chromaticID, 2},
                                                   {&A::textureLightID, 2}, {&A::textureDustID, 3},
                                                   {&A::textureEdgeID, 1},  {&A::colorToneID, 2}};
  // The same editor is used on, so the last link holds these values on top of the filter, grain,
  // paper and text layer set before.
  for (const auto& [field, value] : floats) (*edit->adjustments).*field = value;
  for (const auto& [field, value] : ints) (*edit->adjustments).*field = value;
  out.add(photoLinkQuery(edit->appliedEdits(), *edit, "Everything"));
}

}  // namespace

void writeSeeds(const fs::path& dir) {
  // The process id keeps two runs into the same directory from sharing scratch files. As the
  // folder lies below `dir`, creating it also creates `dir`.
  const fs::path scratch = dir / (".scratch-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  pictureSeeds(dir, scratch);
  // The names become folder names, and the replay test looks up each target's seeds by its name,
  // so they must match the target table. Writers that need files on disk get the scratch path
  // through a lambda.
  const std::pair<const char*, std::function<void(SeedFolder&)>> folders[] = {
      {"share_link", shareLinkSeeds},
      {"json", [&](SeedFolder& out) { jsonSeeds(out, scratch); }},
      {"color_hex", colorSeeds},
      {"lookup_picture", lookupSeeds},
      {"cropper_state", cropperStateSeeds},
      {"video_container", [&](SeedFolder& out) { videoSeeds(out, scratch); }},
      {"catalog_documents", catalogSeeds},
      {"document_codec", documentSeeds},
      {"incoming_edit", incomingEditSeeds},
  };
  for (const auto& [target, write] : folders) {
    // A new SeedFolder for each pass starts the numbering at seed-0 again.
    SeedFolder out(dir, target);
    write(out);
  }
  fs::remove_all(scratch);
}

}  // namespace mirvok::fuzz
