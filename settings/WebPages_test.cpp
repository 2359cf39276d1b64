/*
 * Checks the addresses, tables and link rules of WebPages against literals. A fixed sample
 * configuration supplies the hosts and IDs, so whole URLs can be compared without reading the
 * bundle. The table-driven tests name each case with SCOPED_TRACE, which tells a failing row apart
 * from its neighbours. Only the machine identifier check depends on the computer running the
 * tests.
 */
#include "settings/WebPages.h"

#include <gtest/gtest.h>

#include "platform/foundation/URLComponents.h"
#include "settings/testdata/SampleConfiguration.h"

namespace mirvok {
namespace {

// Parses the finished URL back into items, so values are compared decoded. No query at all reads
// as an empty list.
std::vector<fnd::URLQueryItem> queryOf(const fnd::URL& url) {
  return fnd::URLComponents(url).queryItems().value_or(std::vector<fnd::URLQueryItem>{});
}

TEST(HelpCenterAddress, CarriesTheFactsInOrder) {
  const auto config = test::sampleConfiguration();
  const auto url = helpCenterURL(config, {"3.2", deviceModelName("iPhone16,2"), "18.1"});
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host(), "example.org");
  // The prefix pins the order of app and v in the text itself; the list below then covers all four
  // items.
  EXPECT_TRUE(url->absoluteString().starts_with("https://example.org/helpcenter/?app=1&v=3.2&"))
      << url->absoluteString();
  const std::vector<fnd::URLQueryItem> expected = {
      {"app", "1"}, {"v", "3.2"}, {"device", "iPhone 15 Pro Max"}, {"os", "18.1"}};
  EXPECT_EQ(queryOf(*url), expected);
  // The parsed items would hide the encoding, so the raw text is searched: blanks must be written
  // as %20.
  EXPECT_NE(url->absoluteString().find("device=iPhone%2015%20Pro%20Max"), std::string::npos)
      << url->absoluteString();

  // No version: the item stays, without a value.
  const auto bare = helpCenterURL(config, {std::nullopt, "x86_64", "6.1"});
  ASSERT_TRUE(bare);
  // Index 1 is "v", after "app". The item must be present with no value, which differs from an
  // empty value.
  EXPECT_EQ(queryOf(*bare)[1], (fnd::URLQueryItem{"v", std::nullopt}));

  // A root that is no address gives none.
  auto broken = config;
  // Only the root is broken; the facts are complete, so the missing result comes from the host
  // check.
  broken.webHost = "not a host";
  EXPECT_FALSE(helpCenterURL(broken, {"1", "d", "1"}));
}

// The last three rows are identifiers the table doesn't hold, the empty one included, and must
// come back unchanged.
TEST(HelpCenterAddress, DeviceNames) {
  const struct {
    const char* machine;
    const char* name;
  } cases[] = {
      {"iPhone12,1", "iPhone 11"},       {"iPhone12,8", "iPhone SE (2nd generation)"},
      {"iPhone14,6", "iPhone SE (3rd generation)"}, {"iPhone17,5", "iPhone 16e"},
      {"iPhone18,4", "iPhone Air"},      {"iPhone18,2", "iPhone 17 Pro Max"},
      {"x86_64", "x86_64"},              {"iPad13,1", "iPad13,1"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(deviceModelName(c.machine), c.name);
  }
  // The value differs from machine to machine, so the test asks only that there is one.
  EXPECT_FALSE(machineIdentifier().empty());  // this machine's uname
}

// Repeats the whole table on purpose: a changed identifier, path or name has to be changed here as
// well.
TEST(ToolPages, TheTable) {
  const struct {
    const char* tool;
    const char* path;
    const char* name;
  } cases[] = {
      {"filmBlur", "/effects/film-blur/", "Film Blur"},
      {"vignette", "/effects/vignette/", "Vignette"},
      {"OOF", "/effects/no-focus/", "No-Focus"},
      {"Shoulder", "/effects/shoulder/", "Shoulder"},
      {"Lo-res", "/effects/low-res/", "Low-Resolution"},
      {"cromatic", "/effects/chromatic/", "Chromatic"},
      {"Grain", "/effects/grain/", "Grain"},
      {"Motion", "/effects/motion-blur/", "Motion Blur"},
      {"Smear", "/effects/vintage-glow/", "Vintage Glow"},
      {"Halation", "/effects/halation/", "Halation"},
      {"colortone", "/effects/color-tone/", "Color Tone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const auto page = toolPage(c.tool);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->path, c.path);
    EXPECT_EQ(page->name, c.name);
  }
  // Near misses: a changed first letter in either direction, the empty string and a trailing
  // blank. They hold the lookup to an exact match.
  for (const char* unknown : {"Vignette", "grain", "", "filmBlur "}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(toolPage(unknown));
  }
}

TEST(HelpCenterLinks, StayOnlyOnTheDomainsHelpCentre) {
  using Type = svc::NavigationAction::Type;
  // Tapped rows stay only when scheme, host and path all fit. The near hosts fail for different
  // reasons: "evil-example.org" ends in the domain without a dot before it, and
  // "example.org.evil.net" holds the domain but does not end in it. The second-last row shows that
  // an untapped navigation stays even on a foreign host, and the last that a tap without an
  // address stays too.
  const struct {
    const char* url;  // empty: no address
    Type type;
    LinkDestination expected;
  } cases[] = {
      {"https://example.org/helpcenter/exports", Type::linkActivated, LinkDestination::page},
      {"https://help.example.org/helpcenter/", Type::linkActivated, LinkDestination::page},
      {"https://EXAMPLE.org/helpcenter", Type::linkActivated, LinkDestination::page},
      {"https://example.org/news/", Type::linkActivated, LinkDestination::system},
      {"http://example.org/helpcenter/", Type::linkActivated, LinkDestination::system},
      {"https://evil-example.org/helpcenter/", Type::linkActivated, LinkDestination::system},
      {"https://example.org.evil.net/helpcenter/", Type::linkActivated, LinkDestination::system},
      {"https://other.net/helpcenter/", Type::linkActivated, LinkDestination::system},
      {"mailto:help@example.org", Type::linkActivated, LinkDestination::system},
      {"https://other.net/", Type::other, LinkDestination::page},
      {"", Type::linkActivated, LinkDestination::page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    svc::NavigationAction action;
    // An empty text leaves the address unset, which is not the same as an address that was given
    // and refused.
    if (*c.url) action.url = fnd::URL::fromString(c.url);
    action.navigationType = c.type;
    EXPECT_EQ(helpCenterLinkPolicy(action, "example.org"), c.expected);
  }
  // Without a configured domain no link stays.
  EXPECT_EQ(helpCenterLinkPolicy({fnd::URL::fromString("https://example.org/helpcenter/"),
                                  Type::linkActivated},
                                 ""),
            LinkDestination::system);
}

TEST(HelpCenterLinks, NewWindowsGoToTheSystem) {
  EXPECT_EQ(newWindowTarget({fnd::URL::fromString("https://a.example/x"),
                             svc::NavigationAction::Type::linkActivated}),
            fnd::URL::fromString("https://a.example/x"));
  // A request that carries no address gives the system nothing to open.
  EXPECT_FALSE(newWindowTarget({}));
}

// The store link and the review link share the ID but not the path, so both are written out in
// full.
TEST(OutsideLinks, FromTheConfiguration) {
  const auto config = test::sampleConfiguration();
  EXPECT_EQ(appStoreLink(config)->absoluteString(),
            "https://store.example.com/app/apple-store/id123456");
  EXPECT_EQ(appStoreReviewLink(config)->absoluteString(),
            "https://store.example.com/app/id123456?action=write-review");
  EXPECT_EQ(instagramAppLink(config), "instagram://user?username=sample.app");
  EXPECT_EQ(instagramWebLink(config)->absoluteString(), "https://social.example.com/sample.app/");
  EXPECT_EQ(webPageURL(config, "/news/")->absoluteString(), "https://example.org/news/");
  EXPECT_EQ(webPageURL(config, "/edits/", {{"format", "video"}})->absoluteString(),
            "https://example.org/edits/?format=video");
  // A default-built configuration gives none for each link below. instagramAppLink is left out
  // because it returns a plain string and has no such result.
  AppConfiguration empty;
  EXPECT_FALSE(appStoreLink(empty));
  EXPECT_FALSE(appStoreReviewLink(empty));
  EXPECT_FALSE(instagramWebLink(empty));
  EXPECT_FALSE(webPageURL(empty, "/"));
}

}  // namespace
}  // namespace mirvok
