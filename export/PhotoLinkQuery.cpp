/*
 * Builds the text of a photo share link from an editor and its applied edits. photoLinkQuery goes
 * through the rows in order, looks up each row's tool in the toolKeys table and lets valueText and
 * append write the current values; the text layers and the preset name follow at the end. The
 * short keys must match those that applyLinkParameters reads, or a link loses the value on the way
 * back. longShareLink and shortShareLink put the web host in front.
 */
#include "export/PhotoLinkQuery.h"

#include <string_view>
#include <variant>

#include "Model/AppConfiguration.h"
#include "Model/ShareLinkCodec.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/PercentEncoding.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

using A = LAdjustments;
using Field = std::variant<float A::*, int64_t A::*>;

struct Key {
  std::string_view name;
  Field field;
};

// The keys that one tool writes. Their order here is their order in the query.
struct ToolKeys {
  std::string_view toolID;
  std::vector<Key> keys;
};

// Tools are matched by their exact id, case included: "vibrance" and "Brightness" are both spelled
// as the tools spell them. A tool that is not listed writes nothing. The table is built once; its
// string views point to literals, which live as long as the program.
const std::vector<ToolKeys>& toolKeys() {
  static const std::vector<ToolKeys> table = {
      {"Brightness", {{"br", &A::brightness}}},
      {"Contrast", {{"co", &A::contrast}}},
      {"Temperature", {{"wb", &A::whiteBalance}, {"ti", &A::tint}}},
      {"Skin tone", {{"sk", &A::skinTone}}},
      {"Shadows", {{"sw", &A::shadow}}},
      {"Highlights", {{"hi", &A::highlight}}},
      {"Saturation", {{"st", &A::saturation}}},
      {"vibrance", {{"vb", &A::vibrance}}},
      {"hsl",
       {{"hslRH", &A::hslRedHue},       {"hslRS", &A::hslRedSaturation},
        {"hslRL", &A::hslRedLightness}, {"hslOH", &A::hslOrangeHue},
        {"hslOS", &A::hslOrangeSaturation}, {"hslOL", &A::hslOrangeLightness},
        {"hslYH", &A::hslYellowHue},    {"hslYS", &A::hslYellowSaturation},
        {"hslYL", &A::hslYellowLightness}, {"hslGH", &A::hslGreenHue},
        {"hslGS", &A::hslGreenSaturation}, {"hslGL", &A::hslGreenLightness},
        {"hslAH", &A::hslAquaHue},      {"hslAS", &A::hslAquaSaturation},
        {"hslAL", &A::hslAquaLightness}, {"hslBH", &A::hslBlueHue},
        {"hslBS", &A::hslBlueSaturation}, {"hslBL", &A::hslBlueLightness},
        {"hslPH", &A::hslPurpleHue},    {"hslPS", &A::hslPurpleSaturation},
        {"hslPL", &A::hslPurpleLightness}, {"hslMH", &A::hslMagentaHue},
        {"hslMS", &A::hslMagentaSaturation}, {"hslML", &A::hslMagentaLightness}}},
      {"Sharpen", {{"sh", &A::sharpen}}},
      {"Grain", {{"gra", &A::grainAmount}, {"grc", &A::grainColor}, {"grs", &A::grainSize}}},
      {"colortone", {{"ctid", &A::colorToneID}, {"cti", &A::colorToneIntensity}}},
      {"vignette", {{"vg", &A::vignette}}},
      {"Motion", {{"mr", &A::motionRadius}, {"ma", &A::motionAngle}}},
      {"OOF", {{"fo", &A::focus}}},
      {"Smear", {{"ga", &A::smearIntensity}, {"gr", &A::smearRadius}}},
      {"Halation", {{"ha", &A::halationAmount}, {"hs", &A::halationSpread}}},
      {"Shoulder", {{"sho", &A::shoulder}}},
      {"Lo-res", {{"lo", &A::loRes}}},
      {"cromatic", {{"cr", &A::cromatic}, {"cid", &A::chromaticID}}},
      {"Paper",
       {{"tpid", &A::texturePaperID}, {"tpi", &A::texturePaperIntensity},
        {"tpro", &A::texturePaperRotation}}},
      {"Dust",
       {{"taid", &A::textureDustID}, {"tai", &A::textureDustIntensity},
        {"taro", &A::textureDustRotation}}},
      {"Light",
       {{"tlid", &A::textureLightID}, {"tli", &A::textureLightIntensity},
        {"tlro", &A::textureLightRotation}}},
      {"Digital",
       {{"tdid", &A::textureDigitalID}, {"tdi", &A::textureDigitalIntensity},
        {"tdro", &A::textureDigitalRotation}}},
      {"Edge",
       {{"teid", &A::textureEdgeID}, {"tei", &A::textureEdgeInset},
        {"tero", &A::textureEdgeRotation}}},
  };
  return table;
}

// Every key after "&", except a look code that opens the query; so a query without a look row
// starts with "&", as links in circulation do.
void append(std::string& query, std::string_view key, const std::string& value) {
  // With an empty query, "fid" gives "fid=BW02" while "br" gives "&br=0.0". Once the query has
  // text, "fid" gets its "&" like the others.
  if (!query.empty() || key != "fid") query += '&';
  query += key;
  query += '=';
  query += value;
}

// Floats keep a decimal part ("0.0") and integers have none ("0"). The difference matters to the
// reader, which takes "2.0" for an integer key as unparsable.
std::string valueText(const A& adjustments, const Field& field) {
  if (auto* f = std::get_if<float A::*>(&field)) return fnd::description(adjustments.**f);
  return std::to_string(adjustments.*std::get<int64_t A::*>(field));
}

// The first configured host is used; with no hosts the result is empty.
std::string webHost() {
  const auto& hosts = AppConfiguration::shared().webHosts;
  return hosts.empty() ? std::string() : hosts.front();
}

}  // namespace

std::string photoLinkQuery(const std::vector<StackEdits>& rows, const KivEditor& editor,
                           const std::string& presetName) {
  const fnd::CharacterSet& unreserved = fnd::CharacterSet::urlUnreserved();
  // Encoded up front but appended only after the rows; without a result the query has no "tl".
  const auto blob = encodeLinkTextLayers(editor.textLayers);
  std::string query;
  for (const auto& row : rows) {
    // A look row is known by its text, such as "Filter: Kodak"; the test is case-sensitive and
    // matches anywhere in the text.
    if (row.edits.find("Filter") != std::string::npos) {
      // The code can hold any characters, so it is encoded: "A&br=5" must not open a "br" key.
      append(query, "fid", fnd::addingPercentEncoding(editor.selectedFilter, unreserved));
      append(query, "fi", fnd::description(editor.filterIntensity));
    }
    // A look row gets this far too, so a row with both the text and a tool writes both sets of
    // keys. Without adjustments there are no values to write.
    if (!row.tool || !row.tool->id || !editor.adjustments) continue;
    for (const auto& tool : toolKeys()) {
      if (tool.toolID != *row.tool->id) continue;
      // All keys of the tool are written, defaults and zeros included, so the receiver gets the
      // full state of the tool.
      for (const auto& key : tool.keys)
        append(query, key.name, valueText(*editor.adjustments, key.field));
    }
  }
  // Base64 text may hold "+", "/" and "=", which the unreserved set turns into percent escapes.
  if (blob) append(query, "tl", fnd::addingPercentEncoding(*blob, unreserved));
  // An empty name is valid and still writes "prn="; a name that is not valid UTF-8 leaves the key
  // out.
  if (fnd::isValidUTF8(presetName))
    append(query, "prn", fnd::addingPercentEncoding(presetName, unreserved));
  return query;
}

// The query is joined as it is, so its parts must already be encoded.
std::string longShareLink(const std::string& query) { return "https://" + webHost() + "/e/?" + query; }

std::string shortShareLink(const std::string& code) { return "https://" + webHost() + "/l/" + code; }

}  // namespace mirvok
