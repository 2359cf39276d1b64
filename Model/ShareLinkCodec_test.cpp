/*
 * Pins down the text-layer blob and the short codes, both as exact output and as rules for hostile
 * or sloppy input. Blobs are either produced by the encoder or built by hand from JSON through
 * base64Of, which lets a test feed the decoder shapes the encoder would never write. Exact strings
 * guard the format of links, so a failure there means links would read or resolve differently.
 */
#include "Model/ShareLinkCodec.h"

#include <gtest/gtest.h>

#include "platform/foundation/Data.h"

namespace mirvok {
namespace {

// Dereferences the decoded result unchecked, so it takes only valid Base64.
std::string blobJSON(const std::string& blob) {
  return fnd::stringFromData(*fnd::base64Decode(blob));
}

std::string base64Of(const std::string& json) {
  return fnd::base64Encode(fnd::dataFromString(json));
}

TextLayerModel layer(const std::string& text, int64_t z) {
  TextLayerModel l;
  l.text = text;
  l.zIndex = z;
  return l;
}

TEST(ShareLinkCodec, BlobOfNoLayersIsNothing) { EXPECT_FALSE(encodeLinkTextLayers({})); }

TEST(ShareLinkCodec, BlobMembersSortedAndSlashesEscaped) {
  TextLayerModel l = layer("a/b", 2);
  l.styleId = "serif";
  l.rotation = 0.25;
  l.centerX = 0.125;
  const auto blob = encodeLinkTextLayers({l});
  ASSERT_TRUE(blob);
  // Members that were not set appear with their defaults, and a real keeps its decimal point
  // (1.0), so the whole text is fixed byte for byte.
  EXPECT_EQ(blobJSON(*blob),
            R"([{"a":1,"c":"#FFFFFFFF","cp":0,"pp":0,"r":0.25,"s":"serif","sc":1.0,"sp":1,)"
            R"("t":"a\/b","x":0.125,"y":0.5,"z":2}])");
}

TEST(ShareLinkCodec, BlobListsLayersByZIndexStably) {
  // Two layers share zIndex 1; "one" must stay ahead of "one-b", as it was given.
  const auto blob = encodeLinkTextLayers({layer("three", 3), layer("one", 1), layer("one-b", 1)});
  const auto back = decodeLinkTextLayers(*blob);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 3u);
  EXPECT_EQ((*back)[0].text, "one");
  EXPECT_EQ((*back)[1].text, "one-b");
  EXPECT_EQ((*back)[2].text, "three");
}

TEST(ShareLinkCodec, BlobRoundTripKeepsValuesAndMakesNewIds) {
  TextLayerModel l = layer("Hej", 4);
  l.colorHex = "#FF0000FF";
  l.scale = 2.5;
  l.centerY = 0.75;
  l.alignment = 2;
  l.positionPreset = 7;
  l.sizePreset = -1;
  l.colorPreset = 3;
  const auto back = decodeLinkTextLayers(*encodeLinkTextLayers({l}));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 1u);
  const auto& r = back->front();
  // Decoding makes a fresh id, so the layers are compared through their link dictionaries, which
  // carry no id.
  EXPECT_NE(r.id, l.id);
  EXPECT_EQ(linkDictionary(r), linkDictionary(l));
}

TEST(ShareLinkCodec, DecodeRules) {
  const struct {
    const char* name;
    std::string text;
    bool decodes;
    size_t count;
  } cases[] = {
      {"empty array is a list", base64Of("[]"), true, 0},
      {"not Base64", "@@@", false, 0},
      {"not JSON", base64Of("{"), false, 0},
      {"object at the top", base64Of(R"({"t":"x"})"), false, 0},
      {"array of non-objects", base64Of("[1]"), false, 0},
      {"two objects", base64Of(R"([{},{"t":"b"}])"), true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = decodeLinkTextLayers(c.text);
    ASSERT_EQ(result.has_value(), c.decodes);
    if (result) {
      EXPECT_EQ(result->size(), c.count);
    }
  }
}

TEST(ShareLinkCodec, PlusTurnedIntoSpaceStillDecodes) {
  // "[{"t":">>>"}]" encodes with a "+" in its Base64 text.
  const std::string blob = base64Of(R"([{"t":">>>?"}])");
  // Makes sure the test has something to replace: the bytes ">> with their leading quote encode as
  // "Ij4+".
  ASSERT_NE(blob.find('+'), std::string::npos);
  std::string spaced = blob;
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  const auto back = decodeLinkTextLayers(spaced);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->front().text, ">>>?");
}

TEST(ShareLinkCodec, MemberDefaultsAndTypes) {
  const auto back = decodeLinkTextLayers(
      base64Of(R"([{"z":1.5,"r":2,"a":2.0,"sc":"big","t":5,"cp":"1"}])"));
  ASSERT_TRUE(back);
  const auto& l = back->front();
  // 1.5 is not integral, so zIndex stays at its default, while "a":2.0 is accepted as 2 and the
  // integer "r":2 as a real. The string for "sc", the number for "t" and the string for "cp" are
  // of the wrong type and leave the defaults.
  EXPECT_EQ(l.zIndex, 0);
  EXPECT_EQ(l.rotation, 2.0);
  EXPECT_EQ(l.alignment, 2);
  EXPECT_EQ(l.scale, 1.0);
  EXPECT_EQ(l.text, "");
  EXPECT_EQ(l.styleId, "none");
  EXPECT_EQ(l.colorHex, "#FFFFFFFF");
  EXPECT_EQ(l.colorPreset, 0);
}

TEST(ShareLinkCodec, DecodedLayersAreHeldToTheEditorsLimits) {
  std::string json = "[";
  // Gives 25 layers, more than are kept. 1e300 is finite, so it is read as a number and then
  // clamped to 10.
  for (int i = 0; i < 25; ++i) json += std::string(i ? "," : "") + R"({"sc":1e300})";
  json += "]";
  auto back = decodeLinkTextLayers(base64Of(json));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), kMaxTextLayers);
  EXPECT_EQ(back->front().scale, kMaxLinkTextScale);

  // A long text is cut on a character boundary ("é" is two bytes).
  std::string text;
  // Makes 2000 bytes of two-byte characters. Byte 1000 starts a character, so the cut needs no
  // step back and exactly 1000 bytes remain.
  for (size_t i = 0; i < kMaxLinkTextLength; ++i) text += "\xC3\xA9";
  back = decodeLinkTextLayers(base64Of(R"([{"t":")" + text + R"("}])"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->front().text.size(), kMaxLinkTextLength);

  // Four extra characters keep the length a multiple of four, as Base64 wants; the size check
  // refuses the blob before it is decoded.
  EXPECT_FALSE(decodeLinkTextLayers(std::string(kMaxLinkTextLayersBlob + 4, 'A')));
}

TEST(ShareLinkCodec, QueryParametersFirstValueWinsAndBareItemsAreLeftOut) {
  // The second "br" loses to the first, "x" has no value and is left out, and "%20" arrives
  // decoded.
  const auto p = linkQueryParameters("br=0.5&br=0.7&x&prn=A%20B&fid=AB12");
  EXPECT_EQ(p, (std::map<std::string, std::string>{{"br", "0.5"}, {"prn", "A B"}, {"fid", "AB12"}}));
  // "%zz" is no valid escape, so the query does not parse and yields no items.
  EXPECT_TRUE(linkQueryParameters("a=%zz").empty());
}

TEST(ShareLinkCodec, QueryOfALinkIsAfterTheFirstMark) {
  // The part after the mark is returned still percent-encoded; parsing happens elsewhere.
  EXPECT_EQ(linkQueryOf("https://h/e/?fid=A&prn=B%3F"), "fid=A&prn=B%3F");
  EXPECT_EQ(linkQueryOf("https://h/e/?a=1?b=2"), "a=1?b=2");
  EXPECT_EQ(linkQueryOf("a=1"), "a=1");
}

TEST(ShareLinkCodec, CanonicalTextAndCodes) {
  EXPECT_EQ(shortLinkCanonicalText("abc"), "abc=");
  // A literal code: a change to the canonical text, the hash, the alphabet or the digit order
  // would show up here.
  EXPECT_EQ(shortLinkCode("abc"), "lfzE2q");
  EXPECT_EQ(shortLinkCanonicalText("co=1&br=2&br=1"), "br=2&br=1&co=1");
  EXPECT_EQ(shortLinkCode("co=1&br=2"), shortLinkCode("br=2&co=1"));
  // "%41" is "A", and codes are built from decoded text, so the spelling of an escape does not
  // matter.
  EXPECT_EQ(shortLinkCode("prn=A%20B"), shortLinkCode("prn=%41%20B"));
  // A query that does not parse has no items and so shares the code of the empty query.
  EXPECT_EQ(shortLinkCode(""), shortLinkCode("a=%zz"));
  // Values are compared as text, not as numbers.
  EXPECT_NE(shortLinkCode("br=1"), shortLinkCode("br=1.0"));
  EXPECT_NE(shortLinkCode("abc", 1), shortLinkCode("abc"));
  EXPECT_EQ(shortLinkCode("abc", 1), shortLinkCode("abc", 1));
}

TEST(ShareLinkCodec, Base62DigitsLeastSignificantFirst) {
  // No bytes give the number 0, written as three zero digits.
  EXPECT_EQ(base62Code({}, 3), "aaa");
  EXPECT_EQ(base62Code({0, 0, 0, 0, 0, 0, 0, 63}, 3), "bba");  // 63 = 1 × 62 + 1
  EXPECT_EQ(base62Code({0x01}, 2), "ba");                     // a short digest: fewer bytes
  for (char c : shortLinkCode("anything"))
    EXPECT_NE(kShortLinkAlphabet.find(c), std::string_view::npos);
}

}  // namespace
}  // namespace mirvok
