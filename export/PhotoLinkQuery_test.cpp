/*
 * Checks the query text that photoLinkQuery writes and that the reading side understands it. Some
 * tests compare exact strings, which pins key order, separators and number format; others parse
 * the query with linkQueryParameters, and one applies it to a second editor and builds the link
 * again.
 */
#include "export/PhotoLinkQuery.h"

#include <gtest/gtest.h>

#include "Model/ShareLinkCodec.h"
#include "export/LinkParameters.h"
#include "render/photo/GetLTool.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

std::shared_ptr<KivEditor> editor() {
  return KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), {8, 6}, 1), {8, 6});
}

// Only the tool matters in these rows; the text "Row" does not contain "Filter", so no look keys
// are written.
StackEdits row(const std::shared_ptr<LTool>& tool) { return {"Row", "", nullptr, tool}; }
// No tool, so just "fid" and "fi" can come from this row.
StackEdits lookRow() { return {"Filter: Kodak", "", nullptr, nullptr}; }

// The cases share one editor, and only the rows and the preset name vary. Values set here for a
// tool without a row must not show up in the query.
TEST(PhotoLinkQuery, KeysFollowTheRowsAndTheirTable) {
  const GetLTool tools;
  auto e = editor();
  e->selectedFilter = "FLM02";
  e->filterIntensity = 1;
  e->adjustments->whiteBalance = 6500;
  e->adjustments->tint = -12.5f;
  e->adjustments->grainAmount = 0.25f;
  e->adjustments->grainSize = 2;
  // Zero is still written, as "tpid=0".
  e->adjustments->texturePaperID = 0;
  // A small value makes the float text switch to an exponent, "1e-05".
  e->adjustments->sharpen = 1e-05f;
  const struct {
    const char* name;
    std::vector<StackEdits> rows;
    // The preset name passed to photoLinkQuery; `name` above is the label of the case.
    std::string name_;
    std::string query;
  } cases[] = {
      {"look row only", {lookRow()}, "MY EDIT", "fid=FLM02&fi=1.0&prn=MY%20EDIT"},
      {"no look row starts with &", {row(tools.brightness)}, "x", "&br=0.0&prn=x"},
      {"rows in order, keys in table order",
       {row(tools.grain), lookRow(), row(tools.temperature)},
       "n",
       "&gra=0.25&grc=0&grs=2&fid=FLM02&fi=1.0&wb=6500.0&ti=-12.5&prn=n"},
      {"texture ids and exponents", {row(tools.paper), row(tools.sharpen)}, "",
       "&tpid=0&tpi=1.0&tpro=0&sh=1e-05&prn="},
      {"tools without keys add nothing", {row(tools.filmBlur), row(tools.adjust)}, "a", "&prn=a"},
      {"a row without a tool adds nothing", {{"Text", "", nullptr, nullptr}}, "a", "&prn=a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(photoLinkQuery(c.rows, *e, c.name_), c.query);
  }
}

TEST(PhotoLinkQuery, HSLWritesTwentyFourKeys) {
  const GetLTool tools;
  auto e = editor();
  const auto query = photoLinkQuery({row(tools.hsl)}, *e, "");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(query.rfind("&hslRH=0.0&hslRS=100.0&hslRL=100.0&hslOH=", 0), 0u);
  EXPECT_NE(query.find("&hslMS=100.0&hslML=100.0&prn="), std::string::npos);
  // Eight colours with three keys each make 24, plus "prn". The leading "&" must not count as an
  // entry.
  EXPECT_EQ(linkQueryParameters(query).size(), 24u + 1);
}

TEST(PhotoLinkQuery, FreeTextCannotAddOrCutKeys) {
  auto e = editor();
  e->selectedFilter = "A&br=5";
  TextLayerModel layer;
  layer.text = ">>>?";  // a Base64 text with "+" and "/"
  e->textLayers = {layer};
  const auto query = photoLinkQuery({lookRow()}, *e, "A&br=5 B+C?");
  const auto p = linkQueryParameters(query);
  // The "&" and "=" come back as part of the value, and "br" below stays absent.
  EXPECT_EQ(p.at("fid"), "A&br=5");
  EXPECT_EQ(p.at("prn"), "A&br=5 B+C?");
  EXPECT_FALSE(p.count("br"));
  ASSERT_TRUE(p.count("tl"));
  const auto layers = decodeLinkTextLayers(p.at("tl"));
  ASSERT_TRUE(layers);
  EXPECT_EQ(layers->front().text, ">>>?");
  // Each plus sign, from the blob or from the preset name, has to be written as an escape.
  EXPECT_EQ(query.find('+'), std::string::npos);
}

TEST(PhotoLinkQuery, ALinkReadBackGivesTheSameLink) {
  auto e = editor();
  e->selectedFilter = "BW02";
  e->filterIntensity = 0.5f;
  e->adjustments->brightness = 0.3f;
  e->adjustments->hslBlueSaturation = 80;
  e->adjustments->textureDustID = 3;
  e->adjustments->textureDustIntensity = 0.75f;
  TextLayerModel layer;
  layer.text = "Hej";
  layer.zIndex = 2;
  e->textLayers = {layer};
  // The rows come from the editor's own applied edits, so the test also covers which changes count
  // as edits.
  const auto query = photoLinkQuery(e->appliedEdits(), *e, "Round trip");
  auto received = editor();
  applyLinkParameters(*received, linkQueryParameters(query));
  // Comparing the second query with the first covers look, adjustments and layers at once, without
  // naming each field.
  EXPECT_EQ(photoLinkQuery(received->appliedEdits(), *received, "Round trip"), query);
}

TEST(PhotoLinkQuery, LinksOnTheWebHost) {
  EXPECT_EQ(longShareLink("a=1"), "https://mirvok.app/e/?a=1");
  EXPECT_EQ(shortShareLink("lfzE2q"), "https://mirvok.app/l/lfzE2q");
}

}  // namespace
}  // namespace mirvok
