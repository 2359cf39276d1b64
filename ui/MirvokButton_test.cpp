/*
 * Checks each button style against a table of expected looks, then the looks switched at run time,
 * underlining, the disabled state, missing assets and the palette's constants. The table is static
 * data built before the bundle is loaded, so its rows carry asset names and factories rather than
 * colours and buttons; expectPaint() turns a name into a colour only inside a test. The style
 * fixture loads the bundle before each test, and the palette test does without it.
 */
#include "ui/MirvokButton.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/KitStyle.h"
#include "ui/Palette.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using ui::controlState::disabled;
using ui::controlState::normal;
using ui::controlState::selected;

// "-" means not set by the style; "black"/"white" the fixed colours; otherwise an asset.
struct Row {
  const char* name;
  std::function<std::shared_ptr<ui::Button>()> make;
  const char* background;
  const char* tint;
  const char* normal;
  const char* selected;
  // A "-" here is not compared, since a button with no disabled colour of its own reports the
  // normal one.
  const char* disabled;
  const char* font;
  double size;
  const char* border;
  double borderWidth;
  // True only for styles whose applyStyle() underlines; LButtonLink underlines on request and so
  // has false.
  bool underlined;
};

template <class T>
std::function<std::shared_ptr<ui::Button>()> maker() {
  // The lambda captures nothing: T alone picks the class, and each call makes a fresh button.
  return [] { return MirvokButton::make<T>(); };
}

// Rows follow the field order of Row. Border "-" goes with width 0, and then the border colour is
// not looked at.
const Row kRows[] = {
    {"ZButtonCTA", maker<ZButtonCTA>(), "ColorButton", "ColorButtonText", "ColorButtonText",
     "ColorButtonText", "-", "Geist-Regular", 16, "-", 0, false},
    {"ZButtonLink", maker<ZButtonLink>(), "-", "black", "ColorButton", "ColorButton", "ColorMuted",
     "Geist-Light", 12, "-", 0, true},
    {"ZButtonLinkBig", maker<ZButtonLinkBig>(), "-", "black", "black", "black", "ColorMuted",
     "Geist-Medium", 24, "-", 0, true},
    {"ZButtonBox", maker<ZButtonBox>(), "-", "white", "white", "white", "ColorMuted",
     "Geist-Regular", 12, "white", 1, false},
    {"ZButtonMenuBox", maker<ZButtonMenuBox>(), "-", "ColorButton", "ColorButton", "ColorButton",
     "ColorMuted", "Geist-Regular", 12, "ColorButton", 1, false},
    {"LButtonCta", maker<LButtonCta>(), "black", "white", "white", "white", "-",
     "HelveticaNeue-Bold", 15, "-", 0, false},
    {"LButtonLink", maker<LButtonLink>(), "-", "black", "black", "black", "ColorGray@0.5",
     "HelveticaNeue-Bold", 12, "-", 0, false},
};

void expectPaint(const std::optional<ui::Color>& actual, const std::string& expected) {
  // Names with a fixed meaning are tested first; whatever is left is taken as an asset name. With
  // "-" the optional has to be empty.
  if (expected == "-") {
    EXPECT_FALSE(actual);
  } else if (expected == "black") {
    EXPECT_EQ(actual, ui::Color::black());
  } else if (expected == "white") {
    EXPECT_EQ(actual, ui::Color::whiteColor());
  } else if (expected == "ColorGray@0.5") {
    EXPECT_EQ(actual, ui::Color::named("ColorGray")->withAlphaComponent(0.5));
  } else {
    test::expectAsset(actual, expected);
  }
}

class ButtonStyleTest : public ::testing::Test {
 protected:
  void SetUp() override { test::loadBundleOnce(); }
};

TEST_F(ButtonStyleTest, EveryStyleGivesItsRowWhenMadeAndAgainAfterWaking) {
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    auto button = row.make();
    button->setTitle(std::string("Go"));
    // What a storyboard set before waking.
    button->setTitleColor(ui::Color(0.3, 0.3, 0.3), normal);
    button->setTitleFont(ui::Font::systemFont(33));
    // Waking has to replace the grey title colour and the 33-point font set above.
    button->awakeFromNib();
    if (std::string(row.background) != "-")
      expectPaint(button->backgroundColor(), row.background);
    else
      EXPECT_FALSE(button->backgroundColor());
    expectPaint(button->tintColor(), row.tint);
    expectPaint(button->titleColor(normal), row.normal);
    // A state the style leaves alone falls back to the normal colour.
    expectPaint(button->titleColor(selected), row.selected);
    if (std::string(row.disabled) != "-")
      expectPaint(button->titleColor(disabled), row.disabled);
    EXPECT_EQ(button->titleFont().name, row.font);
    EXPECT_EQ(button->titleFont().pointSize, row.size);
    EXPECT_EQ(button->layer().borderWidth(), row.borderWidth);
    if (row.borderWidth > 0) {
      // Fixed at styling time: the light value, whatever the appearance later.
      auto expected = std::string(row.border) == "white" ? ui::Color::whiteColor()
                                                          : *ui::Color::named(row.border);
      const ui::RGBA light = expected.resolved(test::kLight);
      EXPECT_EQ(button->layer().borderColor(), ui::Color(light.r, light.g, light.b, light.a));
    }
    // Setting the title removed any underline from creation, so one found here comes from waking.
    EXPECT_EQ(button->titleLabelAttributedText().has_value(), row.underlined);
    if (row.underlined) {
      EXPECT_EQ(button->titleLabelAttributedText()->runs().at(0).attributes.underlineStyle,
                cg::UnderlineStyle::Single);
    }
  }
}

TEST_F(ButtonStyleTest, InvertedLookKeepsTintAndSelectedTitle) {
  auto cta = MirvokButton::make<ZButtonCTA>();
  // A look writes background, normal title and font, so tint and selected title must still be
  // those from applyStyle().
  cta->applyInvertedStyle();
  EXPECT_EQ(cta->backgroundColor(), ui::Color::whiteColor());
  EXPECT_EQ(cta->titleColor(normal), ui::Color::black());
  test::expectAsset(cta->tintColor(), "ColorButtonText");
  test::expectAsset(cta->titleColor(selected), "ColorButtonText");
  // Goes back without a new applyStyle(): the two looks write the same attributes.
  cta->applyDefaultStyle();
  test::expectAsset(cta->backgroundColor(), "ColorButton");
  test::expectAsset(cta->titleColor(normal), "ColorButtonText");

  auto l = MirvokButton::make<LButtonCta>();
  l->applyAccentStyle();
  // The look's unchanged background must not wipe the accent colour set just before it.
  EXPECT_EQ(l->backgroundColor(), Palette::colorAccent());
  EXPECT_EQ(l->titleColor(normal), ui::Color::whiteColor());
  l->applyInvertedStyle();
  EXPECT_EQ(l->backgroundColor(), ui::Color::whiteColor());
  EXPECT_EQ(l->titleColor(normal), ui::Color::black());
}

TEST_F(ButtonStyleTest, UnderlineFollowsTheTitleOnlyWhenAskedAgain) {
  auto link = MirvokButton::make<ZButtonLink>();
  ASSERT_TRUE(link->titleLabelAttributedText());
  EXPECT_EQ(link->titleLabelAttributedText()->string(), "");  // no title: an empty underline
  link->setTitle(std::string("Close"));
  // Setting a title drops the underlined text, so the old underline does not linger on a new
  // title.
  EXPECT_FALSE(link->titleLabelAttributedText());
  link->underlineTitle();
  EXPECT_EQ(link->titleLabelAttributedText()->string(), "Close");

  auto plain = MirvokButton::make<LButtonLink>();
  plain->underlineTitle();  // no title: nothing
  EXPECT_FALSE(plain->titleLabelAttributedText());
  plain->setTitle(std::string("Exit"));
  plain->underlineTitle();
  EXPECT_EQ(plain->titleLabelAttributedText()->string(), "Exit");
}

TEST_F(ButtonStyleTest, DisabledMenuBoxTitleIsMutedAndItsBorderStays) {
  auto box = MirvokButton::make<ZButtonMenuBox>();
  box->setEnabled(false);
  // currentTitleColor() follows the state, and this style has its own disabled colour; the border
  // belongs to no state and stays.
  test::expectAsset(box->currentTitleColor(), "ColorMuted");
  EXPECT_EQ(box->layer().borderWidth(), 1);
}

TEST_F(ButtonStyleTest, MissingFontAndAssetGiveDefaults) {
  auto button = ui::Button::make();
  // Each unknown name falls back separately: a missing colour leaves the attribute empty, and a
  // missing font gives the 15-point medium system font, not the requested 16 points.
  applyButtonStyle(*button, {StyleColor::named("NoSuch"), StyleColor::unchanged(),
                             StyleColor::named("NoSuch"), StyleColor::unchanged(),
                             StyleColor::unchanged(), "NoSuchFont", 16, StyleColor::named("NoSuch"),
                             1});
  EXPECT_FALSE(button->backgroundColor());
  EXPECT_FALSE(button->titleColor(normal));
  EXPECT_EQ(button->titleFont(), ui::Font::systemFont(15, ui::Font::Weight::medium));
  EXPECT_FALSE(button->layer().borderColor());
}

TEST(Palette, ConstantsHoldTheirComponents) {
  struct Case {
    const char* name;
    // A reference works because the palette accessors return long-lived objects, as the address
    // check below confirms for one of them.
    const ui::Color& color;
    double r, g, b;
  } cases[] = {
      {"NOE", Palette::lookNOE(), 0.784, 0.892, 0.808},
      {"BR", Palette::lookBR(), 166.0 / 255, 229.0 / 255, 233.0 / 255},
      {"CH", Palette::lookCH(), 0.898, 0.813, 0.714},
      {"MW", Palette::lookMW(), 0.526, 0.566, 0.779},
      {"WG", Palette::lookWG(), 1.0, 0.891, 0.679},
      {"VI", Palette::lookVI(), 0.901, 0.743, 0.975},
      {"FLM", Palette::lookFLM(), 1.0, 0.584, 0.612},
      {"CFLM", Palette::lookCFLM(), 1.0, 166.0 / 255, 32.0 / 255},
      {"BW", Palette::lookBW(), 217.0 / 255, 217.0 / 255, 217.0 / 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as doubles without tolerance, so the table writes components as fractions such as
    // 166.0 / 255 instead of rounded decimals.
    EXPECT_EQ(c.color.rgba(), (ui::RGBA{c.r, c.g, c.b, 1}));
  }
  EXPECT_EQ(&Palette::lookBR(), &Palette::lookBR());  // one object for the process
  // A6, E5 and E9 are 166, 229 and 233, the numerators in the BR row.
  EXPECT_EQ(ui::Color::fromHex("#A6E5E9"), Palette::lookBR());
  // FF, A6 and 20 are 255, 166 and 32, matching the CFLM row.
  EXPECT_EQ(ui::Color::fromHex("#FFA620"), Palette::lookCFLM());
}

}  // namespace
}  // namespace mirvok
