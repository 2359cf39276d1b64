/*
 * Builds ordered lists of key and value fields that describe edits, applied presets, export
 * errors, feature requests and exports, and converts such lists into analytics parameters or
 * document data. The functions keep no state and send nothing; the caller passes in the time and
 * the user ID. Photo edits go through the shared key table, and the result can be handed to
 * photoExportFields, which adds its own fields around it. Video exports have their own key list,
 * with rounded numbers. Error texts are cut to a common length.
 */
#include "analytics/AnalyticsRecords.h"

#include <cmath>

#include "Model/KivImage.h"
#include "Model/PresetParams.h"
#include "platform/foundation/Error.h"
#include "render/photo/KivEditorPresets.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

// Counted in characters as prefixCharacters counts them, so the text can take more than 100 bytes.
constexpr size_t kErrorTextLimit = 100;
constexpr const char* kPhotosErrorDomain = "PHPhotosErrorDomain";

// Keys 3–46 of the edit parameter set after "textLayers", each with the PresetParams member that
// holds it (chromaticID is the edit's videoChromaticID).
struct EditKey {
  const char* key;
  // Exactly one of the two pointers must be set: the readers test real and otherwise use integer
  // without a check. An integer entry therefore needs an explicit nullptr in second place.
  float PresetParams::*real = nullptr;
  int64_t PresetParams::*integer = nullptr;
};
// The order here is the order of the fields in both overloads that read the table. The key is also
// the name by which a KivImage is asked for its value, so changing one affects the lookup as well
// as the output.
constexpr EditKey kEditKeys[] = {
    {"brightness", &PresetParams::brightness},
    {"contrast", &PresetParams::contrast},
    {"whiteBalance", &PresetParams::whiteBalance},
    {"tint", &PresetParams::tint},
    {"saturation", &PresetParams::saturation},
    {"vibrance", &PresetParams::vibrance},
    {"highlight", &PresetParams::highlight},
    {"shadow", &PresetParams::shadow},
    {"sharpen", &PresetParams::sharpen},
    {"focus", &PresetParams::focus},
    {"filmBlur", &PresetParams::filmBlur},
    {"vignette", &PresetParams::vignette},
    {"motionRadius", &PresetParams::motionRadius},
    {"motionAngle", &PresetParams::motionAngle},
    {"grainAmount", &PresetParams::grainAmount},
    {"grainSize", nullptr, &PresetParams::grainSize},
    {"grainColor", nullptr, &PresetParams::grainColor},
    {"smearRadius", &PresetParams::smearRadius},
    {"smearIntensity", &PresetParams::smearIntensity},
    {"halationSpread", &PresetParams::halationSpread},
    {"halationAmount", &PresetParams::halationAmount},
    {"shoulder", &PresetParams::shoulder},
    {"skinTone", &PresetParams::skinTone},
    {"loRes", &PresetParams::loRes},
    {"cromatic", &PresetParams::cromatic},
    {"chromaticID", nullptr, &PresetParams::videoChromaticID},
    {"texturePaperID", nullptr, &PresetParams::texturePaperID},
    {"textureLightID", nullptr, &PresetParams::textureLightID},
    {"textureDigitalID", nullptr, &PresetParams::textureDigitalID},
    {"textureDustID", nullptr, &PresetParams::textureDustID},
    {"texturePaperIntensity", &PresetParams::texturePaperIntensity},
    {"textureLightIntensity", &PresetParams::textureLightIntensity},
    {"textureDigitalIntensity", &PresetParams::textureDigitalIntensity},
    {"textureDustIntensity", &PresetParams::textureDustIntensity},
    {"textureEdgeID", nullptr, &PresetParams::textureEdgeID},
    {"textureEdgeInset", &PresetParams::textureEdgeInset},
    {"texturePaperRotation", nullptr, &PresetParams::texturePaperRotation},
    {"textureLightRotation", nullptr, &PresetParams::textureLightRotation},
    {"textureDigitalRotation", nullptr, &PresetParams::textureDigitalRotation},
    {"textureDustRotation", nullptr, &PresetParams::textureDustRotation},
    {"textureEdgeRotation", nullptr, &PresetParams::textureEdgeRotation},
    {"colorToneID", nullptr, &PresetParams::colorToneID},
    {"colorToneIntensity", &PresetParams::colorToneIntensity},
};

void appendErrorText(AnalyticsFields& out, const char* key, const std::string& text) {
  out.push_back({key, prefixCharacters(text, kErrorTextLimit)});
}

// The code is kept whole, while the domain is cut like any other error text.
void appendCodeAndDomain(AnalyticsFields& out, const fnd::Error& error) {
  out.push_back({"error_code", error.code()});
  appendErrorText(out, "error_domain", error.domain());
}

}  // namespace

// Returns the first count UTF-8 code points and never cuts through a multi-byte sequence. For
// "aéb" and a count of 2 it passes one byte, then two, and returns the three bytes of "aé". A
// shorter text comes back whole. A symbol composed of several code points counts as several.
std::string prefixCharacters(const std::string& text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; i < text.size() && n < count; ++n) {
    ++i;  // past the lead byte, then its continuation bytes
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

// Goes through PresetParams, so an editor and a preset with equal values give the same fields.
AnalyticsFields editParameters(const KivEditor& editor) {
  return editParameters(presetParams(editor));
}

// Reads a saved photo by attribute name. Without a filter the "filter" field is left out and the
// list starts with filterIntensity, whereas the PresetParams overload always writes it.
AnalyticsFields editParameters(const KivImage& photo) {
  AnalyticsFields out;
  if (const auto filter = photo.filter()) out.push_back({"filter", *filter});
  out.push_back({"filterIntensity", photo.filterIntensity()});
  // Only the number of text layers is recorded, not what they say.
  out.push_back({"textLayers", static_cast<int64_t>(photo.textLayers().size())});
  for (const auto& k : kEditKeys) {
    if (k.real) out.push_back({k.key, photo.floatValue(k.key)});
    else out.push_back({k.key, photo.integerValue(k.key)});
  }
  return out;
}

AnalyticsFields editParameters(const PresetParams& edit) {
  AnalyticsFields out{{"filter", edit.selectedFilter},
                      {"filterIntensity", edit.filterIntensity},
                      {"textLayers", static_cast<int64_t>(edit.textLayers.size())}};
  for (const auto& k : kEditKeys) {
    if (k.real) out.push_back({k.key, edit.*k.real});
    else out.push_back({k.key, edit.*k.integer});
  }
  return out;
}

// Presets from the user's own section are reported under one common label, so the name the user
// chose is not passed on. The source is compared in upper case: "My Own" gives "USER GENERATED",
// while "avelon" from another section gives "AVELON".
AnalyticsFields presetAppliedParameters(const std::string& name, const std::string& source) {
  return {{"preset", uppercased(source) == "MY OWN" ? "USER GENERATED" : uppercased(name)}};
}

// A null error is not a storage error. One match anywhere in the chain is enough, and each code is
// checked together with its domain because the same number means something else in another domain.
bool isOutOfStorageError(const fnd::Error* error) {
  if (!error) return false;
  return error->chainContains(fnd::kCocoaErrorDomain, 640) ||
         error->chainContains(fnd::kPOSIXErrorDomain, 28) ||
         error->chainContains(kPhotosErrorDomain, 3305);
}

// Three outcomes: no error gives only "unknown", a photo album case gives a label and its case
// name, and anything else is sorted by storage and gets code and domain. An ExportErrorCase from
// another origin takes the last path.
AnalyticsFields photoExportErrorParameters(const fnd::Error* error) {
  if (!error) return {{"error_case", "unknown"}};
  AnalyticsFields out;
  const auto* cased = dynamic_cast<const ExportErrorCase*>(error);
  if (cased && cased->exportErrorOrigin() == ExportErrorCase::Origin::photoAlbum) {
    const std::string name = cased->exportErrorCase();
    // Every case name except jpegEncodeFailed is reported as auth_denied, so a new photo album
    // case needs its own branch here.
    out.push_back({"error_case", name == "jpegEncodeFailed" ? "jpeg_encode_failed" : "auth_denied"});
    if (!name.empty()) appendErrorText(out, "error_message", name);
    return out;
  }
  out.push_back({"error_case", isOutOfStorageError(error) ? "out_of_storage" : "photos_save_failed"});
  // An empty description adds no error_message field; the code and domain still follow.
  if (const std::string text = error->localizedDescription(); !text.empty())
    appendErrorText(out, "error_message", text);
  appendCodeAndDomain(out, *error);
  return out;
}

// Unlike the photo version, this one reports the case name itself as error_case. The message
// depends on the case: the text carried by the error, the description of the wrapped error, or the
// case name again.
AnalyticsFields videoExportErrorParameters(const fnd::Error& error) {
  AnalyticsFields out;
  const auto* cased = dynamic_cast<const ExportErrorCase*>(&error);
  // The type alone is not enough: a case of another origin also counts as unknown, and its case
  // name is not reported.
  if (!cased || cased->exportErrorOrigin() != ExportErrorCase::Origin::videoExporter) {
    out.push_back({"error_case", "unknown"});
    appendErrorText(out, "error_message", error.localizedDescription());
    appendCodeAndDomain(out, error);
    return out;
  }
  const std::string name = cased->exportErrorCase();
  out.push_back({"error_case", name});
  if (name == "exportFailed" || name == "diskFull") {
    appendErrorText(out, "error_message", cased->exportErrorMessage().value_or(""));
  } else if (const fnd::Error* wrapped = cased->exportWrappedError(); name == "photosSaveFailed") {
    // The wrapped error may be missing. The message is then empty, and no code or domain is added.
    appendErrorText(out, "error_message", wrapped ? wrapped->localizedDescription() : "");
    if (wrapped) appendCodeAndDomain(out, *wrapped);
  } else {
    appendErrorText(out, "error_message", name);
  }
  return out;
}

AnalyticsFields featureRequestFields(double now, const std::string& uid, const std::string& request,
                                     const std::optional<std::string>& email) {
  AnalyticsFields out{{"created_at", now}, {"fire_userid", uid}, {"request", request}};
  // A missing and an empty address are treated alike: the field is left out.
  if (email && !email->empty()) out.push_back({"email", *email});
  return out;
}

// Expects a list such as editParameters returns and copies it in order between the general fields
// and the picture size.
AnalyticsFields photoExportFields(double now, const std::string& uid, const std::string& source,
                                  const AnalyticsFields& edit, double width, double height) {
  AnalyticsFields out{{"created_at", now}, {"fire_userid", uid}, {"export_state", source}};
  for (const auto& field : edit) {
    out.push_back(field);
    // Placed right after filterIntensity, where the video fields have it too. A list without
    // filterIntensity gets no kivs_added.
    if (field.key == "filterIntensity") out.push_back({"kivs_added", "None"});
  }
  out.push_back({"imageWidth", width});
  out.push_back({"imageHeight", height});
  return out;
}

// Rounds to the given number of decimals, halves away from zero: 1.23456 with 3 places becomes
// 1234.56, then 1235, then 1.235.
double roundedTo(double value, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(value * scale) / scale;
}

AnalyticsFields videoExportFields(double now, const std::string& uid, const std::string& source,
                                  const PresetParams& e,
                                  const std::optional<std::string>& appliedEditName,
                                  const MovieFacts& movie, double trimStart, double trimEnd) {
  AnalyticsFields out{{"created_at", now}, {"fire_userid", uid}, {"export_state", source},
                      {"filter", e.selectedFilter}};
  // Widening a float exposes its binary error; 0.1f becomes about 0.1000000015, and rounding to 4
  // places brings it back to 0.1.
  const auto f = [&](const char* key, float value) {
    out.push_back({key, roundedTo(static_cast<double>(value), 4)});
  };
  const auto i = [&](const char* key, int64_t value) { out.push_back({key, value}); };
  f("filterIntensity", e.filterIntensity);
  out.push_back({"kivs_added", appliedEditName.value_or("None")});
  f("brightness", e.brightness);
  f("contrast", e.contrast);
  f("whiteBalance", e.whiteBalance);
  f("tint", e.tint);
  f("saturation", e.saturation);
  f("vibrance", e.vibrance);
  f("highlight", e.highlight);
  f("shadow", e.shadow);
  f("sharpen", e.sharpen);
  f("focus", e.focus);
  f("filmBlur", e.filmBlur);
  f("vignette", e.vignette);
  f("grainAmount", e.grainAmount);
  i("grainSize", e.grainSize);
  i("grainColor", e.grainColor);
  f("smearRadius", e.smearRadius);
  f("smearIntensity", e.smearIntensity);
  f("skinTone", e.skinTone);
  f("loRes", e.loRes);
  f("cromatic", e.cromatic);
  i("colorToneID", e.colorToneID);
  f("colorToneIntensity", e.colorToneIntensity);
  // Three parallel tables in the same colour order. The loop joins them by index and takes the
  // name only from this one, so a colour moved in one table must move in all three.
  const std::pair<const char*, const float*> hsl[] = {
      {"Red", &e.hslRedHue},       {"Orange", &e.hslOrangeHue}, {"Yellow", &e.hslYellowHue},
      {"Green", &e.hslGreenHue},   {"Aqua", &e.hslAquaHue},     {"Blue", &e.hslBlueHue},
      {"Purple", &e.hslPurpleHue}, {"Magenta", &e.hslMagentaHue}};
  const float* saturations[] = {&e.hslRedSaturation,    &e.hslOrangeSaturation,
                                &e.hslYellowSaturation, &e.hslGreenSaturation,
                                &e.hslAquaSaturation,   &e.hslBlueSaturation,
                                &e.hslPurpleSaturation, &e.hslMagentaSaturation};
  const float* lightnesses[] = {&e.hslRedLightness,    &e.hslOrangeLightness,
                                &e.hslYellowLightness, &e.hslGreenLightness,
                                &e.hslAquaLightness,   &e.hslBlueLightness,
                                &e.hslPurpleLightness, &e.hslMagentaLightness};
  // Band 0 writes hslRedHue, hslRedSaturation and hslRedLightness, then the next colour follows.
  for (size_t band = 0; band < std::size(hsl); ++band) {
    const std::string prefix = std::string("hsl") + hsl[band].first;
    f((prefix + "Hue").c_str(), *hsl[band].second);
    f((prefix + "Saturation").c_str(), *saturations[band]);
    f((prefix + "Lightness").c_str(), *lightnesses[band]);
  }
  f("halationSpread", e.halationSpread);
  f("halationAmount", e.halationAmount);
  f("shoulder", e.shoulder);
  f("exposurePulseIntensity", e.exposurePulseIntensity);
  f("frameRateStep", e.frameRateStep);
  i("chromaticID", e.videoChromaticID);
  i("videoFrameID", e.videoFrameID);
  f("videoEdgeInset", e.videoEdgeInset);
  i("videoArchiveID", e.videoArchiveID);
  f("videoArchiveIntensity", e.videoArchiveIntensity);
  i("videoDistortionID", e.videoDistortionID);
  f("videoDistortionIntensity", e.videoDistortionIntensity);
  i("videoDisplayID", e.videoDisplayID);
  f("videoDisplayIntensity", e.videoDisplayIntensity);
  out.push_back({"videoWidth", movie.width});
  out.push_back({"videoHeight", movie.height});
  // The duration may be infinite or NaN; it is then recorded as 0.
  if (std::isfinite(movie.durationSeconds))
    out.push_back({"videoDuration", roundedTo(movie.durationSeconds, 3)});
  else
    out.push_back({"videoDuration", int64_t{0}});
  out.push_back({"trimStart", roundedTo(trimStart, 3)});
  out.push_back({"trimEnd", roundedTo(trimEnd, 3)});
  // An end before the start gives 0 instead of a negative length. The difference is taken before
  // rounding, so it can be 0.001 off the difference of the two rounded fields.
  out.push_back({"trimDuration", roundedTo(std::max(trimEnd - trimStart, 0.0), 3)});
  return out;
}

// Passes on strings, 64-bit integers and doubles; a value of another kind is dropped without
// notice. If a key occurs twice, the later value replaces the earlier one.
svc::Analytics::Parameters eventParameters(const AnalyticsFields& fields) {
  svc::Analytics::Parameters out;
  for (const auto& [key, value] : fields) {
    if (const auto* s = value.as<std::string>()) out[key] = *s;
    else if (const auto* i = value.as<std::int64_t>()) out[key] = *i;
    else if (const auto* d = value.as<double>()) out[key] = *d;
  }
  return out;
}

// Copies each value as it is, whatever its kind, unlike eventParameters. Here too the last of two
// equal keys wins.
svc::DocumentData documentData(const AnalyticsFields& fields) {
  svc::DocumentData out;
  for (const auto& [key, value] : fields) out[key] = value;
  return out;
}

}  // namespace mirvok
