/*
 * Checks percent-encoding, URL parsing, file URLs and the URLComponents builder through their
 * public functions. Most tests compare results with literal text, and several feed a result back
 * through the parser to show that building and parsing agree. Tables of cases use SCOPED_TRACE so
 * that a failure names its input.
 */
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URLComponents.h"

namespace {

using Items = std::vector<fnd::URLQueryItem>;

// The same text is tried with different sets to show that the set alone decides what stays: "&"
// survives in a query and becomes "%26" with the unreserved set. "é" is two UTF-8 bytes, so it
// gives two escapes, even with the alphanumeric set. "%" itself is escaped, or the result could
// not be decoded again.
TEST(PercentEncoding, Adding) {
  const struct {
    const char* text;
    const fnd::CharacterSet& set;
    const char* expected;
  } cases[] = {
      {"My edit", fnd::CharacterSet::urlQueryAllowed(), "My%20edit"},
      {"a&b=c+d?e/f@g", fnd::CharacterSet::urlQueryAllowed(), "a&b=c+d?e/f@g"},
      {"a&b=c+d?e/f@g", fnd::CharacterSet::urlUnreserved(), "a%26b%3Dc%2Bd%3Fe%2Ff%40g"},
      {"A-z.0_9~", fnd::CharacterSet::urlUnreserved(), "A-z.0_9~"},
      {"é", fnd::CharacterSet::urlQueryAllowed(), "%C3%A9"},
      {"é", fnd::CharacterSet::alphanumerics(), "%C3%A9"},
      {"a-b", fnd::CharacterSet::alphanumerics(), "a%2Db"},
      {"a;b?c", fnd::CharacterSet::urlPathAllowed(), "a%3Bb%3Fc"},
      {"#%", fnd::CharacterSet::urlQueryAllowed(), "%23%25"},
      {"", fnd::CharacterSet::urlQueryAllowed(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fnd::addingPercentEncoding(c.text, c.set), c.expected);
  }
}

// Decoding is all or nothing: one broken escape, or bytes that are not valid UTF-8, give no
// result. Hex digits may be in either case, and "+" is not turned into a space.
TEST(PercentEncoding, Removing) {
  // The text is a std::string and the expected NUL is built with a count, since a C string would
  // end at that byte.
  const struct {
    std::string text;
    std::optional<std::string> expected;
  } cases[] = {
      {"My%20edit", "My edit"},
      {"%c3%A9", "é"},
      {"a+b", "a+b"},
      {"plain", "plain"},
      {"", ""},
      {"%", std::nullopt},
      {"%4", std::nullopt},
      {"%ZZ", std::nullopt},
      {"abc%2", std::nullopt},
      {"%FF", std::nullopt},        // not UTF-8
      {"%C3", std::nullopt},        // truncated sequence
      {"%ED%A0%80", std::nullopt},  // surrogate
      {"%C0%AF", std::nullopt},     // overlong
      {"%00", std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fnd::removingPercentEncoding(c.text), c.expected);
  }
}

TEST(PercentEncoding, RoundTripOfEveryByte) {
  std::string all;
  // Covers the ASCII bytes from 1 to 127, "%" included. Higher bytes come only inside whole UTF-8
  // characters, because decoding rejects them when they stand alone.
  for (int b = 1; b < 128; ++b) all += static_cast<char>(b);
  all += "héllo ✓ 😀";
  for (const auto* set :
       {&fnd::CharacterSet::urlUnreserved(), &fnd::CharacterSet::urlQueryAllowed(),
        &fnd::CharacterSet::alphanumerics()}) {
    EXPECT_EQ(fnd::removingPercentEncoding(fnd::addingPercentEncoding(all, *set)), all);
  }
}

// The getters give decoded text, "/a/b c.jpg", while absoluteString() keeps the "%20" of the
// input.
TEST(URL, Parse) {
  auto url = fnd::URL::fromString("https://user@example.com:8080/a/b%20c.jpg?x=1&y#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->user(), "user");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8080);
  EXPECT_EQ(url->path(), "/a/b c.jpg");
  EXPECT_EQ(url->query(), "x=1&y");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_EQ(url->lastPathComponent(), "b c.jpg");
  EXPECT_EQ(url->pathExtension(), "jpg");
  EXPECT_EQ(url->absoluteString(), "https://user@example.com:8080/a/b%20c.jpg?x=1&y#frag");
  EXPECT_FALSE(url->isFileURL());

  // With no slash after the host the path is empty, not "/".
  auto share = fnd::URL::fromString("mirvok://share?fid=BW01&prn=My%20edit");
  ASSERT_TRUE(share);
  EXPECT_EQ(share->host(), "share");
  EXPECT_EQ(share->path(), "");
  EXPECT_EQ(share->query(), "fid=BW01&prn=My%20edit");

  // The brackets stay part of the host, and the colons inside them are not taken for the port
  // separator.
  auto ipv6 = fnd::URL::fromString("http://[::1]:80/");
  ASSERT_TRUE(ipv6);
  EXPECT_EQ(ipv6->host(), "[::1]");
  EXPECT_EQ(ipv6->port(), 80);
}

// Each text breaks one part of the grammar. "99999" passes the limit of five digits but exceeds
// 65535, "1http" starts with a digit, and "u@v@x" leaves an "@" in the host. The raw bytes of "é"
// are refused because they must be percent-encoded.
TEST(URL, MalformedGivesNothing) {
  for (const char* text :
       {"", "http://a b/", "http://x/a b", "http://x/%zz", "http://x/?q=%", "http://x/?a=%4",
        "http://x:99999/", "http://x:8a/", "http://x/#a#b", "1http://x", "http://x/\xC3\xA9",
        "a:b:c\x01", "http://x\\y/", "http://x/{}", "http://u@v@x/", "http://[zz]/"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(fnd::URL::fromString(text));
  }
  // About a million valid characters precede the lone "%", so the check has to reach the very end
  // of a long query.
  std::string huge = "http://x/?q=" + std::string(1 << 20, 'a') + "%";
  EXPECT_FALSE(fnd::URL::fromString(huge));
}

TEST(URL, FileURLs) {
  fnd::URL url = fnd::URL::fileURL("/tmp/My Photos/IMG_1.HEIC");
  // The host is present but empty, hence three slashes.
  EXPECT_EQ(url.absoluteString(), "file:///tmp/My%20Photos/IMG_1.HEIC");
  EXPECT_TRUE(url.isFileURL());
  EXPECT_EQ(url.path(), "/tmp/My Photos/IMG_1.HEIC");
  EXPECT_EQ(url.lastPathComponent(), "IMG_1.HEIC");
  EXPECT_EQ(url.pathExtension(), "HEIC");
  EXPECT_EQ(url.deletingPathExtension().path(), "/tmp/My Photos/IMG_1");
  // "#" must become "%23", or the rest of the name would turn into a fragment.
  EXPECT_EQ(url.appendingPathComponent("x y#1.jpg").absoluteString(),
            "file:///tmp/My%20Photos/IMG_1.HEIC/x%20y%231.jpg");
  EXPECT_EQ(fnd::URL::fromString(url.absoluteString()), url);

  // The trailing slash is dropped, so appending a component gives "/tmp/dir/a.mov" with a single
  // slash.
  fnd::URL dir = fnd::URL::fileURL("/tmp/dir/");
  EXPECT_EQ(dir.path(), "/tmp/dir");
  EXPECT_EQ(dir.lastPathComponent(), "dir");
  EXPECT_EQ(dir.appendingPathComponent("a.mov").path(), "/tmp/dir/a.mov");
  EXPECT_TRUE(fnd::URL::fileURL("relative.txt").path().starts_with("/"));
}

// Only the last dot of the last component counts: "b.tar.gz" gives "gz", and the dot in "/a.b/c"
// is ignored. A leading or a final dot starts no extension.
TEST(URL, PathExtensions) {
  const struct {
    const char* path;
    const char* ext;
    const char* last;
  } cases[] = {
      {"/a/b.tar.gz", "gz", "b.tar.gz"},
      {"/a/.hidden", "", ".hidden"},
      {"/a/name.", "", "name."},
      {"/a/name", "", "name"},
      {"/", "", "/"},
      {"/a.b/c", "", "c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    fnd::URL url = fnd::URL::fileURL(c.path);
    EXPECT_EQ(url.pathExtension(), c.ext);
    EXPECT_EQ(url.lastPathComponent(), c.last);
  }
  // As ".hidden" has no extension, there is nothing to delete and the name stays whole.
  EXPECT_EQ(fnd::URL::fileURL("/a/.hidden").deletingPathExtension().path(), "/a/.hidden");
}

TEST(URLComponents, QueryItems) {
  // One query holds the edge cases: a repeated name, an item without "=", one with an empty value,
  // an empty item between two "&", and escapes that are not UTF-8 and so stay as written.
  auto c = fnd::URLComponents::fromString("https://x.example/e/?a=1&b&c=&d=x%20y+z&a=2&&%FF=%FE");
  ASSERT_TRUE(c);
  const Items expected = {{"a", "1"}, {"b", std::nullopt}, {"c", ""},     {"d", "x y+z"},
                          {"a", "2"}, {"", std::nullopt},  {"%FF", "%FE"}};
  EXPECT_EQ(c->queryItems(), expected);
  // No "?" gives no list at all, while a bare "?" gives an empty list.
  EXPECT_EQ(fnd::URLComponents::fromString("http://x/")->queryItems(), std::nullopt);
  EXPECT_EQ(fnd::URLComponents::fromString("http://x/?")->queryItems(), Items{});
}

TEST(URLComponents, BuildsWithEncodedItems) {
  fnd::URLComponents c;
  c.setScheme("mirvok");
  c.setHost("share");
  // The value "a&b=c+d?/" contains both separators. Only "&" and "=" are escaped in it, as "+",
  // "?" and "/" may stand in a query.
  c.setQueryItems(
      Items{{"device", "iPhone 15 Pro Max"}, {"x", "a&b=c+d?/"}, {"flag", std::nullopt}});
  EXPECT_EQ(c.string(), "mirvok://share?device=iPhone%2015%20Pro%20Max&x=a%26b%3Dc+d?/&flag");
  auto url = c.url();
  ASSERT_TRUE(url);
  // Going through a URL and back must restore the items exactly, including the flag that has no
  // value.
  EXPECT_EQ(fnd::URLComponents(*url).queryItems(),
            (Items{{"device", "iPhone 15 Pro Max"}, {"x", "a&b=c+d?/"}, {"flag", std::nullopt}}));

  fnd::URLComponents web;
  web.setScheme("https");
  web.setHost("mirvok.example");
  web.setPath("/helpcenter/");
  web.setQueryItems(Items{{"app", "1"}, {"v", std::nullopt}});
  EXPECT_EQ(web.string(), "https://mirvok.example/helpcenter/?app=1&v");
}

// The setters accept these parts without complaint; the error shows only when string() joins them.
TEST(URLComponents, InvalidPartsGiveNoString) {
  fnd::URLComponents bad;
  bad.setScheme("1x");
  EXPECT_EQ(bad.string(), std::nullopt);

  fnd::URLComponents relativePath;
  relativePath.setScheme("http");
  relativePath.setHost("x");
  relativePath.setPath("no-slash");
  EXPECT_EQ(relativePath.string(), std::nullopt);

  fnd::URLComponents rawQuery;
  // This setter stores the text as given, so the raw space remains and fails the check.
  rawQuery.setPercentEncodedQuery("a b");
  EXPECT_EQ(rawQuery.string(), std::nullopt);
  EXPECT_FALSE(rawQuery.url());
}

TEST(URLComponents, PlaceholderQueryParse) {
  // A query text is parsed behind a fixed absolute prefix; strict parsing rejects bad text.
  EXPECT_TRUE(fnd::URLComponents::fromString("https://x/?abc"));
  EXPECT_FALSE(fnd::URLComponents::fromString("https://x/?a b"));
  EXPECT_FALSE(fnd::URLComponents::fromString("https://x/?a=%G1"));
  // Text without "=" becomes the name of a single item that has no value.
  auto items = fnd::URLComponents::fromString("https://x/?abc")->queryItems();
  EXPECT_EQ(items, (Items{{"abc", std::nullopt}}));
}

}  // namespace
