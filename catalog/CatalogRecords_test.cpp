/*
 * Pins how cloud documents, tag text and snapshot JSON become catalog records, and which labels
 * and links an edit yields. The document readers tolerate odd optional fields but give no record
 * when a required one is missing or mistyped, while the snapshot decoder rejects the whole text
 * for one bad required value. The table-driven tests name the failing row through SCOPED_TRACE.
 * Both snapshot tests start from the same sample, which one takes through encode and decode and
 * the other damages one piece at a time.
 */
#include "catalog/CatalogRecords.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

using svc::DocumentData;
using svc::FieldValue;
using svc::Timestamp;

// The smallest document that still parses: name, media and editParams. Tests add optional fields
// to their own copy.
DocumentData editDocument() {
  return {{"name", "Golden"}, {"media", "photo"}, {"editParams", "gra=0.3"}};
}

// A required field of the wrong type counts as missing, so a numeric name yields no record just as
// an absent one does.
TEST(CatalogEditReader, RequiredFieldsAndFallbacks) {
  struct Case {
    const char* name;
    DocumentData data;
    bool parses;
  } cases[] = {
      {"complete", editDocument(), true},
      {"no name", {{"media", "photo"}, {"editParams", ""}}, false},
      {"number name", {{"name", 3}, {"media", "photo"}, {"editParams", ""}}, false},
      {"unknown media", {{"name", "a"}, {"media", "audio"}, {"editParams", ""}}, false},
      {"no params", {{"name", "a"}, {"media", "video"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CatalogEdit::fromDocument("e", c.data).has_value(), c.parses);
  }

  auto data = editDocument();
  // A lone string where a list is expected reads as a list of one, and the absent "style" key
  // gives an empty list.
  data["tags"] = FieldValue::Map{{"tone", "warm"}};
  // Fractional save counts are cut, not rounded: 2.9 becomes 2.
  data["saveCount"] = 2.9;
  data["creator"] = "";
  data["updatedAt"] = Timestamp{100, 5};
  // Text in a date field is dropped without failing the edit, because createdAt is optional.
  data["createdAt"] = "yesterday";
  const auto e = *CatalogEdit::fromDocument("e1", data);
  EXPECT_EQ(e.id, "e1");
  EXPECT_EQ(e.tones, std::vector<std::string>{"warm"});
  EXPECT_TRUE(e.style.empty());
  EXPECT_EQ(e.saveCount, 2);
  EXPECT_EQ(e.creator, "");
  EXPECT_FALSE(e.createdAt);
  EXPECT_EQ(e.updatedAt, (Timestamp{100, 5}.dateValue()));
  // A missing updatedAt falls back to 1970, not to the default Date, which the snapshot test below
  // shows encoded as 0.0, the start of 2001.
  EXPECT_EQ(CatalogEdit::fromDocument("e", editDocument())->updatedAt,
            fnd::Date::fromTimeIntervalSince1970(0));
}

// Only real booleans count: the text "false" and the number 1 are ignored and leave the document
// active. An isActive of true does not end the check, since isDeleted can still turn it off.
TEST(ActiveStateRule, Cases) {
  struct Case {
    const char* name;
    DocumentData data;
    bool active;
  } cases[] = {
      {"nothing", {}, true},
      {"inactive", {{"isActive", false}}, false},
      {"active but deleted", {{"isActive", true}, {"isDeleted", true}}, false},
      {"active as text", {{"isActive", "false"}}, true},
      {"not deleted", {{"isDeleted", false}}, true},
      {"deleted as number", {{"isDeleted", 1}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isActiveDocument(c.data), c.active);
  }
}

// Empty strings are treated per field: sourceTag and coverVideo become nothing, while coverImage
// keeps "". An empty section list is kept as present, yet allEditIDs still falls back to the
// curation's own ids.
TEST(CatalogCurationReader, FieldsAndAllEditIDs) {
  DocumentData data{{"title", "T"},
                    {"media", "video"},
                    {"sections", FieldValue::Array{}},
                    {"editIds", FieldValue::Array{"a", "b"}},
                    {"sourceTag", ""},
                    {"coverVideo", ""},
                    {"coverImage", ""},
                    {"sortOrder", 2.5}};
  auto c = *CatalogCuration::fromDocument("c", data);
  EXPECT_EQ(c.type, "collection");
  ASSERT_TRUE(c.sections);
  EXPECT_TRUE(c.sections->empty());
  EXPECT_EQ(c.allEditIDs(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(c.sourceTag);
  EXPECT_FALSE(c.coverVideo);
  EXPECT_EQ(c.coverImage, "");
  // Unlike saveCount, a fractional sortOrder is not cut: 2.5 gives the default 0, while 3.0 below
  // is whole and gives 3.
  EXPECT_EQ(c.sortOrder, 0);

  data["sortOrder"] = 3.0;
  data["sections"] =
      FieldValue::Array{FieldValue::Map{{"title", "One"}, {"editIds", FieldValue::Array{"x", "y"}}},
                        FieldValue::Map{{"editIds", FieldValue::Array{"x"}}}};
  c = *CatalogCuration::fromDocument("c", data);
  EXPECT_EQ(c.sortOrder, 3);
  // Ids are joined in section order with duplicates kept, and the curation's own "a" and "b" are
  // left out once sections have entries.
  EXPECT_EQ(c.allEditIDs(), (std::vector<std::string>{"x", "y", "x"}));
  EXPECT_EQ((*c.sections)[1].title, std::nullopt);
  EXPECT_FALSE(CatalogCuration::fromDocument("c", {{"media", "photo"}}));
}

// Bad entries are skipped one by one without losing their neighbours: the option without a key,
// the facet without a key and the plain string all go, leaving one facet with two options. A
// missing label takes the key's text.
TEST(TagFacetReader, SkipsOptionsWithoutKeyAndLabelsByKey) {
  const DocumentData data{
      {"facets",
       FieldValue::Array{
           FieldValue::Map{{"key", "style"},
                           {"options", FieldValue::Array{FieldValue::Map{{"label", "No key"}},
                                                         FieldValue::Map{{"key", "film"}},
                                                         FieldValue::Map{{"key", "bw"},
                                                                         {"label", "B&W"},
                                                                         {"featured", true}}}}},
           FieldValue::Map{{"label", "no key"}}, "not a map"}}};
  const auto facets = EditTagFacet::facetsFromDocument(data);
  ASSERT_EQ(facets.size(), 1u);
  EXPECT_EQ(facets[0].label, "style");
  ASSERT_EQ(facets[0].options.size(), 2u);
  EXPECT_EQ(facets[0].options[0].label, "film");
  EXPECT_EQ(facets[0].options[1].featured, true);
}

// The stamp is not a decimal number: "12.500" means 12 s and 500 ns, not twelve and a half
// seconds. Read as numbers, 7 ns and 70 ns would both be 12.7, so stamps must stay text.
TEST(MetaReader, StampsAndSaveCounts) {
  EXPECT_EQ(timestampString({12, 7}), "12.7");
  EXPECT_EQ(timestampString({12, 500}), "12.500");
  EXPECT_EQ(timestampString({-3, 0}), "-3.0");
  const auto meta = CatalogMeta::fromDocument(
      {{"editsUpdatedAt", Timestamp{12, 7}},
       {"curationsUpdatedAt", "12.7"},
       {"saveCounts", FieldValue::Map{{"a", 5}, {"b", 7.9}, {"c", "9"}}}});
  EXPECT_EQ(meta.stamps.edits, "12.7");
  // Text that already looks like a stamp is refused; only a Timestamp field gives one.
  EXPECT_FALSE(meta.stamps.curations);
  EXPECT_FALSE(meta.stamps.tags);
  // Counts are read entry by entry: 7.9 is cut to 7, and the text "9" drops only its own key.
  EXPECT_EQ(meta.saveCounts, (std::map<std::string, int64_t>{{"a", 5}, {"b", 7}}));
}

// Later colons belong to the key, so "tone:a:b" has the key "a:b". An empty piece on either side
// gives no tag.
TEST(TagText, SplitsAtTheFirstColon) {
  EXPECT_EQ(EditTag::fromText("style:warm"), (EditTag{"style", "warm", "warm"}));
  EXPECT_EQ(EditTag::fromText("tone:a:b"), (EditTag{"tone", "a:b", "a:b"}));
  for (const char* bad : {"style", ":warm", "style:", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(EditTag::fromText(bad));
  }
}

// The single decimal is cut, never rounded up, so 1999 reads "1.9K" and 999999 stays "999.9K"
// instead of becoming "1000K". A zero decimal is left out, as in "1K".
TEST(SaveCountLabel, Cases) {
  struct Case {
    std::optional<int64_t> count;
    std::optional<std::string> label;
  } cases[] = {
      {std::nullopt, std::nullopt}, {999, std::nullopt}, {1000, "1K"},      {1999, "1.9K"},
      {999999, "999.9K"},           {1000000, "1M"},     {1250000, "1.2M"}, {12840, "12.8K"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count.value_or(-1));
    CatalogEdit e;
    e.saveCount = c.count;
    EXPECT_EQ(e.formattedSaveCount(), c.label);
  }
}

// Spaces and @ signs are stripped from both ends of a handle before it is checked, and 31 letters
// is one over Instagram's limit. A creator named without a usable handle gets no link, so the
// app's own profile is not shown in their place. The app's name matches in any case and with
// spaces around it.
TEST(CreatorProfileLink, Cases) {
  const std::string own = "https://www.instagram.com/mirvok.app/";
  struct Case {
    const char* name;
    std::optional<std::string> creator, handle;
    std::optional<std::string> link;
  } cases[] = {
      {"trimmed handle", std::nullopt, std::string("  @@ana.ruiz@  "),
       "https://www.instagram.com/ana.ruiz/"},
      {"nothing", std::nullopt, std::nullopt, own},
      {"the app by name", std::string(" MIRVOK "), std::nullopt, own},
      {"a name without handle", std::string("Ana"), std::string("  "), std::nullopt},
      {"a path in the handle", std::nullopt, std::string("ana/../x"), std::nullopt},
      {"a query in the handle", std::nullopt, std::string("ana?x=1"), std::nullopt},
      {"too long", std::nullopt, std::string(31, 'a'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogEdit e;
    e.creator = c.creator;
    e.creatorInstagram = c.handle;
    const auto url = e.creatorProfileURL();
    EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.link);
  }
}

// Leaves lastCurationsSync, saveCounts and metaStamps unset, so decoding it also proves those keys
// optional. It covers a section with neither title nor ids and a media with no facets.
CatalogSnapshot sampleSnapshot() {
  CatalogSnapshot s;
  s.lastSync = fnd::Date(100.5);
  CatalogEdit e;
  e.id = "e1";
  e.name = "Golden";
  e.editParams = "gra=0.3";
  e.style = {"film"};
  e.saveCount = 12;
  e.createdAt = fnd::Date(7);
  s.edits = {e};
  CatalogCuration c;
  c.id = "c1";
  c.title = "Tab";
  c.type = "tab";
  c.sections = std::vector<CatalogCurationSection>{{"One", {"e1"}}, {std::nullopt, {}}};
  c.coverVideo = "https://x/clip.mov";
  s.curations = {c};
  s.tagFacets[EditMedia::video] = {{"style", "Style", {{"film", "Film", true}}}};
  s.tagFacets[EditMedia::photo] = {};
  return s;
}

TEST(SnapshotCoding, KeysInDeclarationOrderAndFacetsAsAlternatingArray) {
  auto s = sampleSnapshot();
  s.saveCounts = std::map<std::string, int64_t>{{"e1", 12}};
  s.metaStamps = MetaStamps{"1.2", std::nullopt, "3.4"};
  const std::string text = s.encode();
  // The quotes in each searched key matter: without them "saveCounts" could not be told from a
  // longer key, nor "saveCount" in an edit from the snapshot's own map.
  auto at = [&](const char* k) { return text.find(k); };
  EXPECT_LT(at("\"lastSync\""), at("\"edits\""));
  EXPECT_LT(at("\"edits\""), at("\"curations\""));
  EXPECT_LT(at("\"curations\""), at("\"tagFacets\""));
  EXPECT_LT(at("\"tagFacets\""), at("\"saveCounts\""));
  EXPECT_LT(at("\"saveCounts\""), at("\"metaStamps\""));
  // Absent optionals such as creator leave no key at all, empty lists are written as [], and
  // whole-second dates keep a decimal (7.0) while counts do not (12).
  EXPECT_NE(
      text.find(
          R"({"id":"e1","name":"Golden","media":"photo","editParams":"gra=0.3","style":["film"],"tones":[],"saveCount":12,"isActive":true,"updatedAt":0.0,"createdAt":7.0})"),
      std::string::npos)
      << text;
  // Photo comes first although the sample sets video first, because the map orders its keys by
  // enum value.
  EXPECT_NE(text.find(R"("tagFacets":["photo",[],"video",[{"key":"style")"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("lastCurationsSync"), std::string::npos);
  // Fields are compared one by one because CatalogSnapshot has no equality operator.
  const auto back = CatalogSnapshot::decode(text);
  EXPECT_EQ(back.edits, s.edits);
  EXPECT_EQ(back.curations, s.curations);
  EXPECT_EQ(back.tagFacets, s.tagFacets);
  EXPECT_EQ(back.saveCounts, s.saveCounts);
  EXPECT_EQ(back.metaStamps, s.metaStamps);
  EXPECT_EQ(back.lastSync, s.lastSync);
}

// Decoding is stricter than document reading: an unknown media in one edit fails the whole
// snapshot, and a sortOrder of 0.5 throws instead of becoming 0.
TEST(SnapshotCoding, AMissingOrMistypedRequiredKeyFailsTheWhole) {
  const std::string good = sampleSnapshot().encode();
  struct Case {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"no edit name", R"("name":"Golden",)", ""},
      {"media unknown", R"("media":"photo")", R"("media":"audio")"},
      {"date as text", R"("lastSync":100.5)", R"("lastSync":"100.5")"},
      {"facets as object", R"("tagFacets":["photo",[],"video",)",
       R"("tagFacets":{"photo":[],"video":)"},
      {"sort order fraction", R"("sortOrder":0)", R"("sortOrder":0.5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = good;
    const size_t at = text.find(c.from);
    // Guards the table: if the encoding changed and the piece were not found, the replacement
    // below would have no valid position.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    EXPECT_THROW(CatalogSnapshot::decode(text), CatalogDecodingError);
  }
  // Text that is not JSON surfaces as the same error type, so callers need to catch only one.
  EXPECT_THROW(CatalogSnapshot::decode("not json"), CatalogDecodingError);
  EXPECT_NO_THROW(CatalogSnapshot::decode(good));
}

}  // namespace
}  // namespace mirvok
