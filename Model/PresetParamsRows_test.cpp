/*
 * Checks the conversions between stored edit rows and PresetParams: applyEdit writes a record into
 * a photo or video row, and fromKivPreset or fromVideoPreset reads it back. The tables kFloats and
 * kInts pair a field name with a member pointer, so a loop can cover the listed fields, while
 * photoKey and videoKey give the attribute name, or an empty string where that kind of row does
 * not store the field. Some tests reopen the store before reading, others work on the live row.
 * The last ones cover fallbacks, layer order, the older text attributes and the light presets.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Model/HSL.h"
#include "Model/KivPreset.h"
#include "Model/MirvokModel.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/PresetParams.h"
#include "Model/PresetsLight.h"
#include "Model/TextLayer.h"
#include "Model/VideoPresetsLight.h"
#include "Model/testdata/EditFieldNames.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"

namespace mirvok {
namespace {

using test::fullEdit;
using test::kFloats;
using test::kInts;
using test::kVideoOnly;
using test::photoOnly;

// Compares the fields a kind of edit carries; the others must hold their defaults.
void expectFields(const PresetParams& actual, const PresetParams& carried,
                  bool (*carries)(const std::string&)) {
  // Comparing uncarried fields with a fresh record catches a conversion that fills in a field its
  // row does not store.
  const PresetParams defaults;
  for (const auto& f : kFloats) {
    SCOPED_TRACE(f.name);
    // The member pointer picks the same field from each record, and the name decides which record
    // supplies the expected value.
    EXPECT_EQ(actual.*f.field, carries(f.name) ? carried.*f.field : defaults.*f.field);
  }
  for (const auto& f : kInts) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(actual.*f.field, carries(f.name) ? carried.*f.field : defaults.*f.field);
  }
}
// Shared and photo-only fields both pass; only the video-only names are refused.
bool photoCarries(const std::string& n) { return !kVideoOnly.count(n); }
// The mirror of photoCarries: shared and video-only fields pass.
bool videoCarries(const std::string& n) { return !photoOnly(n); }
// Makes expectFields compare each listed field with its default, so the carried argument has no
// effect and callers can pass the same record twice.
bool carriesNothing(const std::string&) { return false; }

class ConversionTest : public test::StoreFixture {};

// A new row that nobody edited must read as an untouched record, so the stored defaults and those
// of PresetParams have to agree.
TEST_F(ConversionTest, DefaultRowsConvertToTheDefaultEdit) {
  auto photo = KivPreset::make(context());
  auto video = MirvokVideoPreset::make(context());
  context()->save();
  PresetParams p = PresetParams::fromKivPreset(*photo);
  EXPECT_EQ(p.selectedFilter, "NO FILTER");
  EXPECT_EQ(p.filterIntensity, 1.0f);
  EXPECT_TRUE(p.textLayers.empty());
  expectFields(p, p, carriesNothing);
  // The editor starts paper texture and colour tone at 1.0; a stored default edit holds 0.
  EXPECT_EQ(p.texturePaperIntensity, 0.0f);
  EXPECT_EQ(p.colorToneIntensity, 0.0f);
  // The row has no HSL relation, so these come from PresetParams itself.
  EXPECT_EQ(p.hslBlueLightness, 100.0f);  // no HSL row: lightness and saturation 100
  EXPECT_EQ(p.hslBlueSaturation, 100.0f);
  PresetParams v = PresetParams::fromVideoPreset(*video);
  EXPECT_EQ(v.selectedFilter, "NO FILTER");
  expectFields(v, v, carriesNothing);
  EXPECT_EQ(v.textureDigitalIntensity, 1.0f);
  EXPECT_EQ(v.textureDustIntensity, 1.0f);
  EXPECT_EQ(v.textureLightIntensity, 1.0f);
  EXPECT_EQ(v.texturePaperIntensity, 0.0f);
  EXPECT_EQ(v.videoArchiveIntensity, 0.5f);
  EXPECT_EQ(v.videoEdgeInset, 1.0f);
  EXPECT_EQ(v.videoChromaticID, 1);
}

// Takes an edit through applyEdit, a save, a reopened store and back, then writes the result onto
// the same row again.
TEST_F(ConversionTest, FullPhotoEditSurvivesRowParamsRow) {
  PresetParams edit = fullEdit();
  TextLayerModel a, b;
  a.text = "top";
  a.zIndex = 2;
  // These fractions are exact in binary, so the equality checks hold even if a value passes
  // through a 32-bit float.
  a.rotation = 0.75;
  a.scale = 1.5;
  a.centerX = 0.25;
  a.alignment = 2;
  a.positionPreset = 7;
  a.sizePreset = -1;
  a.colorPreset = 3;
  a.colorHex = "#FF0000FF";
  a.styleId = "serif";
  // Fixed dates far from the present, so a conversion that fell back to the current time would
  // fail.
  a.createdAt = fnd::Date(1000);
  b.text = "bottom";
  b.zIndex = 1;
  b.createdAt = fnd::Date(2000);
  // The layer with the higher zIndex comes first, so the read order shows whether the conversion
  // sorts.
  edit.textLayers = {a, b};
  auto row = KivPreset::make(context());
  row->applyEdit(edit);
  context()->save();
  // The URI is taken before the store is reopened and then resolved by the new coordinator, so the
  // row is looked up afresh rather than reached through the old object.
  auto uri = row->objectID().uriRepresentation();
  openStore();
  auto again = std::dynamic_pointer_cast<KivPreset>(
      context()->existingObject(*container_->persistentStoreCoordinator()->managedObjectID(uri)));
  // The cast gives null for a row of another type, and the next lines dereference it.
  ASSERT_TRUE(again);
  PresetParams p = PresetParams::fromKivPreset(*again);
  EXPECT_EQ(p.selectedFilter, "KD200");
  EXPECT_EQ(p.filterIntensity, 0.625f);
  expectFields(p, edit, photoCarries);
  ASSERT_EQ(p.textLayers.size(), 2u);
  EXPECT_EQ(p.textLayers[0].text, "bottom");  // sorted by zIndex
  const TextLayerModel& top = p.textLayers[1];
  EXPECT_EQ(top.id, a.id);
  EXPECT_EQ(top.styleId, "serif");
  EXPECT_EQ(top.colorHex, "#FF0000FF");
  EXPECT_EQ(top.rotation, 0.75);
  EXPECT_EQ(top.scale, 1.5);
  EXPECT_EQ(top.centerX, 0.25);
  EXPECT_EQ(top.alignment, 2);
  EXPECT_EQ(top.positionPreset, 7);
  EXPECT_EQ(top.sizePreset, -1);
  EXPECT_EQ(top.colorPreset, 3);
  EXPECT_EQ(top.createdAt, fnd::Date(1000));
  // The edit lists top before bottom while the conversion returns bottom before top, so the
  // expected record is sorted the same way before comparing.
  PresetParams sorted = edit;
  sortTextLayersByZIndex(sorted.textLayers);
  EXPECT_TRUE(p.isEquivalent(sorted));
  // Writing the read edit back changes nothing.
  again->applyEdit(p);
  EXPECT_TRUE(PresetParams::fromKivPreset(*again).isEquivalent(sorted));
  context()->save();
  // The edit was applied twice with two layers; a count of four would mean the first pair was left
  // behind.
  EXPECT_EQ(context()->count(TextLayer::fetchRequest()), 2u);  // old layers replaced
  // The second applyEdit must not leave an extra HSL row either.
  EXPECT_EQ(context()->count(HSL::fetchRequest()), 1u);
}

// The same path for a video row, found by a fetch after reopening. Photo-only fields must come
// back as defaults, and there are no text layers to read.
TEST_F(ConversionTest, FullVideoEditSurvivesRowParamsRow) {
  PresetParams edit = fullEdit();
  auto row = MirvokVideoPreset::make(context());
  row->applyEdit(edit);
  context()->save();
  openStore();
  auto rows = context()->fetch<MirvokVideoPreset>(MirvokVideoPreset::fetchRequest());
  ASSERT_EQ(rows.size(), 1u);
  PresetParams p = PresetParams::fromVideoPreset(*rows[0]);
  EXPECT_EQ(p.selectedFilter, "KD200");
  expectFields(p, edit, videoCarries);
  EXPECT_TRUE(p.textLayers.empty());
}

// Each field under its own attribute, checked against the attribute names rather than only in a
// round trip: applyEdit writes it there, and the conversion reads it from there.
TEST_F(ConversionTest, PhotoFieldsAreStoredUnderTheirAttributes) {
  const PresetParams edit = fullEdit();
  auto row = KivPreset::make(context());
  row->applyEdit(edit);
  const auto rowHsl = row->hsl();
  ASSERT_TRUE(rowHsl);
  // For a photo edit the HSL values live in a related row, so the field name decides which object
  // is asked. The reference stays valid only while the caller's pointers keep the rows alive.
  auto holder = [](const std::shared_ptr<KivPreset>& r, const std::shared_ptr<HSL>& hsl,
                   const char* n) -> cd::ManagedObject& {
    if (test::inHSLRow(n)) return *hsl;
    return *r;
  };
  for (const auto& f : kFloats) {
    SCOPED_TRACE(f.name);
    // An empty key means a photo row does not store this field, so it is skipped.
    if (auto key = test::photoKey(f.name); !key.empty()) {
      EXPECT_EQ(holder(row, rowHsl, f.name).floatValue(key), edit.*f.field);
    }
  }
  for (const auto& f : kInts) {
    SCOPED_TRACE(f.name);
    if (auto key = test::photoKey(f.name); !key.empty()) {
      EXPECT_EQ(row->integerValue(key), edit.*f.field);
    }
  }
  EXPECT_EQ(row->filter(), "KD200");

  // The second half goes the other way: a row is filled by attribute name and read by the
  // conversion, without applyEdit. Writer and reader thus cannot hide a shared wrong name from
  // each other.
  auto stored = KivPreset::make(context());
  const auto storedHsl = HSL::make(context());
  // The relation must be set, since fromKivPreset reaches the HSL values only through hsl().
  stored->setHsl(storedHsl);
  stored->setFilter("FUJI");
  PresetParams expected;
  expected.selectedFilter = "FUJI";
  // Counting up gives each float its own value and each integer its own, so two swapped attributes
  // of one type would show.
  float v = 2;
  int64_t n = 100;
  for (const auto& f : kFloats)
    if (auto key = test::photoKey(f.name); !key.empty()) {
      holder(stored, storedHsl, f.name).setFloat(key, v);
      // The increment comes after both uses: the first field stores and expects 2, the next 3.
      expected.*f.field = v++;
    }
  for (const auto& f : kInts)
    if (auto key = test::photoKey(f.name); !key.empty()) {
      stored->setInteger(key, n);
      expected.*f.field = n++;
    }
  const PresetParams p = PresetParams::fromKivPreset(*stored);
  EXPECT_EQ(p.selectedFilter, "FUJI");
  expectFields(p, expected, photoCarries);
}

// Works like the photo version, but a video row holds its HSL values itself, so no second object
// is involved.
TEST_F(ConversionTest, VideoFieldsAreStoredUnderTheirAttributes) {
  const PresetParams edit = fullEdit();
  auto row = MirvokVideoPreset::make(context());
  row->applyEdit(edit);
  for (const auto& f : kFloats) {
    SCOPED_TRACE(f.name);
    if (auto key = test::videoKey(f.name); !key.empty()) {
      EXPECT_EQ(row->floatValue(key), edit.*f.field);
    }
  }
  for (const auto& f : kInts) {
    SCOPED_TRACE(f.name);
    if (auto key = test::videoKey(f.name); !key.empty()) {
      EXPECT_EQ(row->integerValue(key), edit.*f.field);
    }
  }
  EXPECT_EQ(row->selectedFilterId(), "KD200");

  auto stored = MirvokVideoPreset::make(context());
  stored->setSelectedFilterId("FUJI");
  PresetParams expected;
  expected.selectedFilter = "FUJI";
  float v = 2;
  int64_t n = 100;
  for (const auto& f : kFloats)
    if (auto key = test::videoKey(f.name); !key.empty()) {
      // Only fields with a video key get a value; the others keep their defaults in the expected
      // record as well.
      stored->setFloat(key, v);
      expected.*f.field = v++;
    }
  for (const auto& f : kInts)
    if (auto key = test::videoKey(f.name); !key.empty()) {
      stored->setInteger(key, n);
      expected.*f.field = n++;
    }
  const PresetParams p = PresetParams::fromVideoPreset(*stored);
  EXPECT_EQ(p.selectedFilter, "FUJI");
  expectFields(p, expected, videoCarries);
}

TEST_F(ConversionTest, EveryIntegerIsClampedToTheStoredRange) {
  PresetParams edit;
  bool high = true;
  for (const auto& f : kInts) {
    // Alternates between 2^40 and -2^20, both outside 16 bits. 2^40 also has zero in its low 32
    // bits, so narrowing before clamping would store 0 instead of 32767.
    edit.*f.field = high ? int64_t(1) << 40 : -(int64_t(1) << 20);
    high = !high;
  }
  auto photo = KivPreset::make(context());
  photo->applyEdit(edit);
  auto video = MirvokVideoPreset::make(context());
  video->applyEdit(edit);
  for (const auto& f : kInts) {
    SCOPED_TRACE(f.name);
    // The sign of the input tells which end of the range to expect.
    const int64_t clamped = edit.*f.field > 0 ? 32767 : -32768;
    if (auto key = test::photoKey(f.name); !key.empty()) {
      EXPECT_EQ(photo->integerValue(key), clamped);
    }
    if (auto key = test::videoKey(f.name); !key.empty()) {
      EXPECT_EQ(video->integerValue(key), clamped);
    }
  }
  // The clamped values must also be accepted when the context is saved.
  EXPECT_NO_THROW(context()->save());
}

// Reads the clamped values back through the conversion instead of by attribute name.
TEST_F(ConversionTest, IntegersOutsideTheStoredRangeAreClamped) {
  PresetParams edit;
  edit.grainSize = 1 << 20;
  // The cast comes before the shift because 1 << 40 would overflow an int.
  edit.colorToneID = -(int64_t(1) << 40);
  auto row = KivPreset::make(context());
  row->applyEdit(edit);
  context()->save();
  PresetParams p = PresetParams::fromKivPreset(*row);
  EXPECT_EQ(p.grainSize, 32767);
  EXPECT_EQ(p.colorToneID, -32768);
}

TEST_F(ConversionTest, TextLayerRowFallbacks) {
  auto row = TextLayer::make(context());
  // Clearing the id forces the UUID fallback; text, style and colour are left unset to reach
  // theirs.
  row->setId(std::nullopt);
  row->setRotation(0.5f);
  row->setZIndex(-3);
  // Taken before the conversion, so a createdAt that falls back to the current time cannot be
  // earlier. An equal time is allowed, as the clock may not have moved on.
  auto before = fnd::Date::now();
  TextLayerModel layer = TextLayerModel::fromEntity(*row);
  EXPECT_EQ(layer.text, "");
  EXPECT_EQ(layer.styleId, "none");
  EXPECT_EQ(layer.colorHex, "#FFFFFFFF");
  EXPECT_GE(layer.createdAt, before);
  EXPECT_EQ(layer.rotation, 0.5);
  EXPECT_EQ(layer.zIndex, -3);
  EXPECT_NE(TextLayerModel::fromEntity(*row).id, layer.id);  // a fresh UUID each time
}

TEST_F(ConversionTest, PresetLayersComeInZIndexOrder) {
  auto preset = KivPreset::make(context());
  // Neither this order nor its reverse is sorted, so the expected result cannot come from creation
  // order alone.
  for (int z : {2, 0, 1}) {
    auto layer = TextLayer::make(context());
    layer->setText("z" + std::to_string(z));
    layer->setZIndex(z);
    layer->setPreset(preset);  // set from the layer's side
  }
  // The layers show up on the preset's side without a save in between.
  EXPECT_EQ(preset->textLayers().size(), 3u);
  auto p = PresetParams::fromKivPreset(*preset);
  ASSERT_EQ(p.textLayers.size(), 3u);
  EXPECT_EQ(p.textLayers[0].text, "z0");
  EXPECT_EQ(p.textLayers[1].text, "z1");
  EXPECT_EQ(p.textLayers[2].text, "z2");
}

// The older text attribute is trimmed before it is judged: absent or blank text gives no layer,
// and padded text gives one layer holding "Hello".
TEST_F(ConversionTest, LegacyTextStandsForOneLayer) {
  struct Case {
    const char* label;
    std::optional<std::string> text;
    size_t layers;
  };
  for (const Case& c : {Case{"absent", std::nullopt, 0}, Case{"blank", " \n\t \r\n", 0},
                        Case{"padded", "  Hello \n", 1}}) {
    SCOPED_TRACE(c.label);
    auto preset = KivPreset::make(context());
    preset->setTextOverlay(c.text);
    // Style and placement are set in the cases without text too, which shows that the text alone
    // decides whether a layer exists.
    preset->setTextStyle("mono");
    preset->setTextPosition(3);
    preset->setTextSize(2);
    preset->setTextColor(1);
    auto p = PresetParams::fromKivPreset(*preset);
    ASSERT_EQ(p.textLayers.size(), c.layers);
    // No layer exists in these cases, so indexing the list below would be out of bounds.
    if (!c.layers) continue;
    const auto& l = p.textLayers[0];
    EXPECT_EQ(l.text, "Hello");
    EXPECT_EQ(l.styleId, "mono");
    // Centre, zIndex and alignment are not set on the row by this test, so these are the fixed
    // values the conversion supplies. Style, position, size and colour follow the setters above.
    EXPECT_EQ(l.centerX, 0.5);
    EXPECT_EQ(l.centerY, 0.5);
    EXPECT_EQ(l.zIndex, 0);
    EXPECT_EQ(l.alignment, 1);
    EXPECT_EQ(l.positionPreset, 3);
    EXPECT_EQ(l.sizePreset, 2);
    EXPECT_EQ(l.colorPreset, 1);
  }
}

TEST_F(ConversionTest, SavedRowsBecomeLightPresets) {
  auto named = KivPreset::make(context());
  named->setPresetName("Mood");
  // Set on the row so that the empty catalogID checked below is known to come from savedPresets
  // and not from missing data.
  named->setCatalogID("abc");
  named->setFilter("FUJI");
  auto unnamed = KivPreset::make(context());
  auto video = MirvokVideoPreset::make(context());
  context()->save();
  auto presets = PresetsLight::savedPresets([&] {
    return std::vector<std::shared_ptr<KivPreset>>{named, unnamed};
  });
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].name, "Mood");
  EXPECT_EQ(presets[0].params.selectedFilter, "FUJI");
  EXPECT_EQ(presets[0].objectID, named->objectID());
  EXPECT_FALSE(presets[0].catalogID);
  EXPECT_FALSE(presets[0].thumbnail);
  // With no catalog ID, the key of a saved preset is the URI of its stored row.
  EXPECT_EQ(presets[0].stableKey(), named->objectID().uriRepresentation().absoluteString());
  // The second row was given no name, so it shows the fallback.
  EXPECT_EQ(presets[1].name, "Edit");
  auto videos = VideoPresetsLight::savedPresets(
      [&] { return std::vector<std::shared_ptr<MirvokVideoPreset>>{video}; });
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].name, "Edit");
  EXPECT_EQ(videos[0].objectID, video->objectID());
}

}  // namespace
}  // namespace mirvok
