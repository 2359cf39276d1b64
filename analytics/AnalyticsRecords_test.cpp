/*
 * Pins the analytics records by comparing them with literal expectations: key names, field order,
 * value types, rounding and shortening. Each case fills an editor, a photo, a PresetParams or an
 * error, runs one builder, then compares the full field list or single values found by key. Edit
 * values are tested first because the photo log embeds them; error events, log documents and text
 * cutting follow. The two error tables share one error class that can pose as either export
 * subsystem.
 */
#include "analytics/AnalyticsRecords.h"

#include <gtest/gtest.h>

#include "Model/KivImage.h"
#include "Model/PresetParams.h"
#include "Model/TextLayer.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/Error.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

// Drops the values but keeps the order, so one comparison with a list catches missing, extra and
// misplaced keys together.
std::vector<std::string> keys(const AnalyticsFields& fields) {
  std::vector<std::string> out;
  for (const auto& f : fields) out.push_back(f.key);
  return out;
}

// Finds a field by key: the first match wins and a missing key gives nullptr. The pointer leads
// into `fields`, so the record must outlive it, and the lookup has to be repeated once the record
// is reassigned.
const svc::FieldValue* value(const AnalyticsFields& fields, const std::string& key) {
  for (const auto& f : fields)
    if (f.key == key) return &f.value;
  return nullptr;
}

// The complete order for an edit that has a look. Spellings such as "cromatic" are the recorded
// names and must match to the letter. Adding or removing a key here also moves the totals 46 and
// 45 and the fixed positions in the photo log test.
const std::vector<std::string> kEditKeys = {
    "filter", "filterIntensity", "textLayers", "brightness", "contrast", "whiteBalance", "tint",
    "saturation", "vibrance", "highlight", "shadow", "sharpen", "focus", "filmBlur", "vignette",
    "motionRadius", "motionAngle", "grainAmount", "grainSize", "grainColor", "smearRadius",
    "smearIntensity", "halationSpread", "halationAmount", "shoulder", "skinTone", "loRes",
    "cromatic", "chromaticID", "texturePaperID", "textureLightID", "textureDigitalID",
    "textureDustID", "texturePaperIntensity", "textureLightIntensity", "textureDigitalIntensity",
    "textureDustIntensity", "textureEdgeID", "textureEdgeInset", "texturePaperRotation",
    "textureLightRotation", "textureDigitalRotation", "textureDustRotation",
    "textureEdgeRotation", "colorToneID", "colorToneIntensity"};

// The fixture supplies context(), in which stored photos and their text layers are created.
class EditParametersTest : public test::StoreFixture {};

// The expected values mix fields set here with untouched ones: contrast 1.0, smearRadius 10.0 and
// colorToneIntensity 1.0 are the editor's defaults. "textLayers" records how many layers there
// are, here 2, not their contents.
TEST_F(EditParametersTest, AnEditorGivesTheFortySixKeysInOrderWithItsValues) {
  auto editor = KivEditor::make(test::picture(8, 6), {8, 6});
  editor->selectedFilter = "KODAK 200";
  editor->filterIntensity = 0.75f;
  editor->adjustments->grainAmount = 0.3f;
  editor->adjustments->grainSize = 3;
  editor->adjustments->chromaticID = 4;
  editor->adjustments->textureEdgeRotation = 180;
  editor->adjustments->whiteBalance = 5200.5f;
  editor->textLayers.resize(2);
  const auto fields = editParameters(*editor);
  EXPECT_EQ(keys(fields), kEditKeys);
  const std::vector<std::pair<std::string, svc::FieldValue>> expected = {
      {"filter", "KODAK 200"},       {"filterIntensity", 0.75f},   {"textLayers", 2},
      {"grainAmount", 0.3f},         {"grainSize", 3},             {"chromaticID", 4},
      {"textureEdgeRotation", 180},  {"whiteBalance", 5200.5f},    {"contrast", 1.0f},
      {"smearRadius", 10.0f},        {"colorToneIntensity", 1.0f}};
  for (const auto& [key, want] : expected) {
    SCOPED_TRACE(key);
    // Stops before the dereference below, which would otherwise go through a null pointer when a
    // key is missing.
    ASSERT_NE(value(fields, key), nullptr);
    EXPECT_EQ(*value(fields, key), want);  // floats reach the record unrounded
  }
}

// Only "filter" depends on a look being set: without one the record has 46 - 1 = 45 fields, and
// zero text layers are still written as 0.
TEST_F(EditParametersTest, AStoredPhotoWithoutALookHasNoFilterKey) {
  auto photo = KivImage::make(context());
  photo->setFilterIntensity(0.5f);
  photo->setTexturePaperID(7);
  photo->setSmearIntensity(0.25f);
  auto fields = editParameters(*photo);
  EXPECT_EQ(fields.size(), 45u);
  EXPECT_EQ(value(fields, "filter"), nullptr);
  EXPECT_EQ(*value(fields, "textLayers"), svc::FieldValue(0));
  EXPECT_EQ(*value(fields, "texturePaperID"), svc::FieldValue(7));
  EXPECT_EQ(*value(fields, "smearIntensity"), svc::FieldValue(0.25f));

  // With a look set, the full key list must match again, so "filter" has to return at the front
  // rather than be appended.
  photo->setFilter("SUNNY");
  for (int i = 0; i < 3; ++i) photo->addToTextLayers(TextLayer::make(context()));
  fields = editParameters(*photo);
  EXPECT_EQ(keys(fields), kEditKeys);
  EXPECT_EQ(*value(fields, "textLayers"), svc::FieldValue(3));
}

// The source is compared as a whole and without regard to case, so "my own edits" is not the
// user's own and keeps its name. "straße" becoming "STRASSE" needs Unicode upper-casing that can
// lengthen the text; converting byte by byte would fail this row.
TEST(AnalyticsEvents, PresetAppliedNamesTheUsersOwnEditsAlike) {
  const struct {
    std::string name, source, preset;
  } cases[] = {{"Faded", "my own", "USER GENERATED"},
               {"Faded", "My Own", "USER GENERATED"},
               {"Faded", "MY OWN", "USER GENERATED"},
               {"Faded film", "Catalog", "FADED FILM"},
               {"straße", "Gallery", "STRASSE"},
               {"Faded", "my own edits", "FADED"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(presetAppliedParameters(c.name, c.source),
              (AnalyticsFields{{"preset", c.preset}}));
  }
}

// The photo album's and the video exporter's errors, as their subsystems declare them.
class CaseError : public fnd::Error, public ExportErrorCase {
 public:
  // The base takes a copy of `name` as its description before name_ moves it away; bases are
  // initialised ahead of members, so the order holds. Such an error has code 0, which the photo
  // album row of the video table relies on.
  CaseError(Origin origin, std::string name, std::optional<std::string> message = std::nullopt,
            std::shared_ptr<const fnd::Error> wrapped = nullptr)
      : fnd::Error(name), origin_(origin), name_(std::move(name)), message_(std::move(message)),
        wrapped_(std::move(wrapped)) {}
  Origin exportErrorOrigin() const override { return origin_; }
  std::string exportErrorCase() const override { return name_; }
  std::optional<std::string> exportErrorMessage() const override { return message_; }
  // Hands out a bare pointer, null when nothing is wrapped; wrapped_ shares ownership so that the
  // pointer stays valid as long as this error lives.
  const fnd::Error* exportWrappedError() const override { return wrapped_.get(); }

 private:
  Origin origin_;
  std::string name_;
  std::optional<std::string> message_;
  std::shared_ptr<const fnd::Error> wrapped_;
};

using Origin = ExportErrorCase::Origin;

// Photo events translate the case into their own name and keep the original as the message:
// authNotGranted gives "auth_denied". Errors outside the photo album's cases add code and domain,
// and a null error yields nothing but "unknown".
TEST(AnalyticsEvents, PhotoExportErrorTable) {
  // "é" takes two bytes in UTF-8, so 100 characters are "é" plus 99 x, which is 101 bytes. That is
  // why the expected text is substr(0, 101); a cut counted in bytes would come out one x short.
  const std::string longText = "é" + std::string(120, 'x');
  // The full-disk error sits one level below the reported one. It decides the case
  // "out_of_storage", while message, code and domain still come from the outer error.
  const auto full = std::make_shared<fnd::Error>(fnd::Error::posix(28, "write"));
  const fnd::Error outOfSpace("PHPhotosErrorDomain", 3101, "The save failed.", full);
  const fnd::Error other("PHPhotosErrorDomain", 3300, longText);
  const fnd::Error silent("SomeDomain", 9, "");
  const CaseError jpeg(Origin::photoAlbum, "jpegEncodeFailed");
  const CaseError auth(Origin::photoAlbum, "authNotGranted");
  const struct {
    const char* name;
    const fnd::Error* error;
    AnalyticsFields expected;
  } cases[] = {
      {"none", nullptr, {{"error_case", "unknown"}}},
      {"jpeg", &jpeg, {{"error_case", "jpeg_encode_failed"}, {"error_message", "jpegEncodeFailed"}}},
      {"auth", &auth, {{"error_case", "auth_denied"}, {"error_message", "authNotGranted"}}},
      {"out of storage under another error", &outOfSpace,
       {{"error_case", "out_of_storage"}, {"error_message", "The save failed."},
        {"error_code", 3101}, {"error_domain", "PHPhotosErrorDomain"}}},
      {"other, cut to 100 characters", &other,
       {{"error_case", "photos_save_failed"}, {"error_message", longText.substr(0, 101)},
        {"error_code", 3300}, {"error_domain", "PHPhotosErrorDomain"}}},
      {"empty message left out", &silent,
       {{"error_case", "photos_save_failed"}, {"error_code", 9}, {"error_domain", "SomeDomain"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(photoExportErrorParameters(c.error), c.expected);
  }
}

// Video events keep the exporter's case names unchanged. The message is the one the case carries,
// even an empty one, and otherwise the case name; photosSaveFailed instead takes message, code and
// domain from the error it wraps.
TEST(AnalyticsEvents, VideoExportErrorTable) {
  const std::string domain(130, 'd');
  const auto wrapped = std::make_shared<fnd::Error>("PHPhotosErrorDomain", 3300, "Not saved.");
  const CaseError failed(Origin::videoExporter, "exportFailed", "writer stopped");
  const CaseError disk(Origin::videoExporter, "diskFull", "");
  const CaseError photos(Origin::videoExporter, "photosSaveFailed", std::nullopt, wrapped);
  const CaseError session(Origin::videoExporter, "sessionInitFailed");
  const CaseError denied(Origin::videoExporter, "photosAuthDenied");
  const CaseError cancelled(Origin::videoExporter, "cancelled");
  // Implements ExportErrorCase too, but its origin is the photo album, so the video event must
  // treat it like an ordinary error and report "unknown".
  const CaseError photoCase(Origin::photoAlbum, "authNotGranted");
  const fnd::Error other(domain, 4, "");
  const struct {
    const char* name;
    const fnd::Error& error;
    AnalyticsFields expected;
  } cases[] = {
      {"exportFailed", failed, {{"error_case", "exportFailed"}, {"error_message", "writer stopped"}}},
      {"diskFull keeps an empty message", disk, {{"error_case", "diskFull"}, {"error_message", ""}}},
      {"photosSaveFailed", photos,
       {{"error_case", "photosSaveFailed"}, {"error_message", "Not saved."}, {"error_code", 3300},
        {"error_domain", "PHPhotosErrorDomain"}}},
      {"sessionInitFailed", session,
       {{"error_case", "sessionInitFailed"}, {"error_message", "sessionInitFailed"}}},
      {"photosAuthDenied", denied,
       {{"error_case", "photosAuthDenied"}, {"error_message", "photosAuthDenied"}}},
      {"cancelled", cancelled, {{"error_case", "cancelled"}, {"error_message", "cancelled"}}},
      {"a photo album error is another error", photoCase,
       {{"error_case", "unknown"}, {"error_message", "authNotGranted"}, {"error_code", 0},
        {"error_domain", ""}}},
      {"other, domain cut", other,
       {{"error_case", "unknown"}, {"error_message", ""}, {"error_code", 4},
        {"error_domain", std::string(100, 'd')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(videoExportErrorParameters(c.error), c.expected);
  }
}

// An absent and an empty address give the same record without "email"; a given one is appended as
// the last field.
TEST(AnalyticsDocuments, FeatureRequestHasAnEmailOnlyWhenOneIsGiven) {
  const AnalyticsFields base{{"created_at", 5.5}, {"fire_userid", "u1"}, {"request", "Dark mode"}};
  EXPECT_EQ(featureRequestFields(5.5, "u1", "Dark mode", std::nullopt), base);
  EXPECT_EQ(featureRequestFields(5.5, "u1", "Dark mode", std::string()), base);
  auto withEmail = base;
  withEmail.push_back({"email", "a@b.c"});
  EXPECT_EQ(featureRequestFields(5.5, "u1", "Dark mode", std::string("a@b.c")), withEmail);
}

// The 52 fields are the 46 edit values plus six: created_at, fire_userid, export_state,
// kivs_added, imageWidth and imageHeight. kivs_added goes inside the edit, after filterIntensity,
// which pushes the last edit value to index 49.
TEST(AnalyticsDocuments, PhotoLogFieldsInOrder) {
  PresetParams edit;
  edit.selectedFilter = "SUNNY";
  const auto fields = photoExportFields(100.25, "u1", "home", editParameters(edit), 3000, 2000);
  // Has to stop the test on a mismatch, because the fixed indexes below would run past the end of
  // a shorter record.
  ASSERT_EQ(fields.size(), 52u);
  const std::vector<std::string> head = {"created_at", "fire_userid", "export_state", "filter",
                                         "filterIntensity", "kivs_added", "textLayers"};
  const auto names = keys(fields);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), head);
  EXPECT_EQ(fields[5].value, svc::FieldValue("None"));
  EXPECT_EQ(fields[49].key, "colorToneIntensity");
  EXPECT_EQ(fields[50], (AnalyticsField{"imageWidth", 3000.0}));
  EXPECT_EQ(fields[51], (AnalyticsField{"imageHeight", 2000.0}));
}

// Rounding happens in double: a float rounded to 0.1235 and then widened would not equal the
// double expected here. 99.99996 rounds up to 100.0, while whole-number fields such as grainSize
// stay integers.
TEST(AnalyticsDocuments, VideoLogRoundsEditsToFourPlacesAndTimesToThree) {
  PresetParams edit;
  edit.brightness = 0.123456f;
  edit.contrast = 0.12344f;
  edit.tint = -0.123456f;
  edit.hslMagentaLightness = 99.99996f;
  const MovieFacts movie{12.34567, 1080, 1920};
  // The trim length is taken from the unrounded times: 3.0006 - 1.00049 = 2.00011, recorded as
  // 2.0. Subtracting the rounded times, 3.001 - 1.0, would give 2.001.
  const auto fields = videoExportFields(7.0, "u1", "edit_mode", edit, std::string("Moody"), movie,
                                        1.00049, 3.0006);
  ASSERT_EQ(fields.size(), 72u);
  EXPECT_EQ(fields[68].key, "videoDuration");
  EXPECT_EQ(fields.back().key, "trimDuration");
  const std::vector<std::pair<std::string, svc::FieldValue>> expected = {
      {"kivs_added", "Moody"},         {"brightness", 0.1235},  {"contrast", 0.1234},
      {"tint", -0.1235},               {"hslMagentaLightness", 100.0},
      {"whiteBalance", 6500.0},        {"grainSize", 1},        {"chromaticID", 1},
      {"videoWidth", 1080.0},          {"videoHeight", 1920.0}, {"videoDuration", 12.346},
      {"trimStart", 1.0},              {"trimEnd", 3.001},      {"trimDuration", 2.0},
      {"created_at", 7.0}};
  for (const auto& [key, want] : expected) {
    SCOPED_TRACE(key);
    ASSERT_NE(value(fields, key), nullptr);
    EXPECT_EQ(*value(fields, key), want);
  }
}

// A NaN duration must not reach the record and becomes 0. The trim ends before it starts, 1.5 -
// 2.0004 = -0.5004, and its length is held at 0.0 instead of going negative.
TEST(AnalyticsDocuments, VideoLogOfAnUnreadableMovieAndAReversedTrim) {
  const MovieFacts unreadable{std::numeric_limits<double>::quiet_NaN(), 0, 0};
  const auto fields =
      videoExportFields(7.0, "u1", "home", PresetParams{}, std::nullopt, unreadable, 2.0004, 1.5);
  EXPECT_EQ(*value(fields, "kivs_added"), svc::FieldValue("None"));
  EXPECT_EQ(*value(fields, "videoDuration"), svc::FieldValue(0));  // the integer 0
  EXPECT_EQ(*value(fields, "videoWidth"), svc::FieldValue(0.0));
  EXPECT_EQ(*value(fields, "videoHeight"), svc::FieldValue(0.0));
  EXPECT_EQ(*value(fields, "trimStart"), svc::FieldValue(2.0));
  EXPECT_EQ(*value(fields, "trimDuration"), svc::FieldValue(0.0));
}

// The count is in code points, so multi-byte letters and the four-byte emoji are never split; a
// count beyond the end returns the text unchanged.
TEST(AnalyticsDocuments, CharactersAreCutWhole) {
  EXPECT_EQ(prefixCharacters("åäö", 2), "åä");
  EXPECT_EQ(prefixCharacters("ab", 5), "ab");
  EXPECT_EQ(prefixCharacters("😀x", 1), "😀");
}

}  // namespace
}  // namespace mirvok
