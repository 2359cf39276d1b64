/*
 * Holds both label families, MirvokLabel's and ZLLabel's, to one table of expected fonts, sizes
 * and colours. The table drives two tests: one makes and wakes a label per row, the other looks up
 * each row's font by name. The remaining tests cover what a table cannot: fallbacks for missing
 * assets, the kerned title and underlining.
 */
#include "ui/ZLLabel.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/KitStyle.h"
#include "ui/MirvokLabel.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

struct Row {
  const char* name;
  // A function rather than a label, so nothing is built while the table is initialised, before
  // SetUp() has loaded the bundle.
  std::function<std::shared_ptr<ui::Label>()> make;
  const char* font;
  double size;
  const char* color;  // an asset, "black", "white", or "unchanged"
};

template <class T>
std::function<std::shared_ptr<ui::Label>()> maker() {
  // The two families have separate make() templates. The branch is chosen at compile time, so the
  // other family's make() is not instantiated for T.
  if constexpr (std::is_base_of_v<ZLLabel, T>)
    return [] { return ZLLabel::make<T>(); };
  else
    return [] { return MirvokLabel::make<T>(); };
}

// Both table-driven tests loop over these rows, so a label class is covered by them once it has a
// row here.
const Row kRows[] = {
    {"LLabelBillboard", maker<LLabelBillboard>(), "HelveticaNeue-Medium", 48, "unchanged"},
    {"LLabelMiniBillboard", maker<LLabelMiniBillboard>(), "HelveticaNeue-Medium", 32, "unchanged"},
    {"LLabelTitle", maker<LLabelTitle>(), "HelveticaNeue-Medium", 24, "unchanged"},
    {"LLabelBody", maker<LLabelBody>(), "HelveticaNeue", 12, "black"},
    {"LLabelHeadline", maker<LLabelHeadline>(), "HelveticaNeue", 17, "black"},
    {"LLabelDescription", maker<LLabelDescription>(), "HelveticaNeue", 20, "black"},
    {"LLabelFootnote", maker<LLabelFootnote>(), "HelveticaNeue-Medium", 12, "black"},
    {"LLabelUltraSmall", maker<LLabelUltraSmall>(), "Geist-Regular", 8, "ColorMidGray"},
    {"LLabelLink", maker<LLabelLink>(), "HelveticaNeue", 12, "black"},
    {"LLabelLinkBig", maker<LLabelLinkBig>(), "HelveticaNeue-Light", 24, "black"},
    {"LLabelDate", maker<LLabelDate>(), "VCROSDMono", 32, "white"},
    {"LLabelDigitalBody", maker<LLabelDigitalBody>(), "VCROSDMono", 14, "black"},
    {"LLabelDigitalBig", maker<LLabelDigitalBig>(), "VCROSDMono", 22, "black"},
    {"ZLabelBody", maker<ZLabelBody>(), "Geist-Light", 16, "ColorText"},
    {"ZLabelDisplay", maker<ZLabelDisplay>(), "Geist-Regular", 32, "ColorNEON"},
    {"ZLabelHeader1", maker<ZLabelHeader1>(), "InstrumentSerif-Regular", 34, "ColorText"},
    {"ZLabelHeader2", maker<ZLabelHeader2>(), "Geist-Light", 24, "ColorText"},
    {"ZLabelHeader3", maker<ZLabelHeader3>(), "Geist-Regular", 16, "ColorText"},
    {"ZLabelHeader4", maker<ZLabelHeader4>(), "InstrumentSerif-Regular", 20, "ColorText"},
    {"ZLabelHeader5", maker<ZLabelHeader5>(), "InstrumentSerif-Regular", 24, "ColorText"},
    {"ZLabelSubHeader", maker<ZLabelSubHeader>(), "Geist-Regular", 12, "ColorText"},
    {"ZLabelSubHeaderSmall", maker<ZLabelSubHeaderSmall>(), "Geist-Regular", 10, "ColorText"},
    {"ZLabelSubHeaderSmallSerif", maker<ZLabelSubHeaderSmallSerif>(), "InstrumentSerif-Regular", 14,
     "black"},
    {"ZLabelLogo", maker<ZLabelLogo>(), "InstrumentSerif-Italic", 32, "ColorText"},
    {"ZLabelLogoSmall", maker<ZLabelLogoSmall>(), "Glevancy-Regular", 10, "black"},
    {"ZLabelBigData", maker<ZLabelBigData>(), "InstrumentSerif-Regular", 80, "white"},
};

class LabelStyleTest : public ::testing::Test {
 protected:
  void SetUp() override { test::loadBundleOnce(); }
};

// `before` matters for "unchanged" rows alone: it is the colour the label had before the style
// ran.
void expectColor(const ui::Label& label, const std::string& color, const ui::Color& before) {
  if (color == "unchanged")
    EXPECT_EQ(label.textColor(), before);
  else if (color == "black")
    EXPECT_EQ(label.textColor(), ui::Color::black());
  else if (color == "white")
    EXPECT_EQ(label.textColor(), ui::Color::whiteColor());
  else
    test::expectAsset(label.textColor(), color);
}

TEST_F(LabelStyleTest, EveryStyleGivesItsRowWhenMadeAndAgainAfterWaking) {
  // A storyboard's own font and colour, set between decoding and waking.
  const ui::Font storyboardFont = ui::Font::systemFont(41);
  // Neither this colour nor the 41-point size appears in the table, so a value left over from the
  // storyboard cannot pass for a styled one.
  const ui::Color storyboardColor(0.2, 0.4, 0.6);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    auto label = row.make();
    EXPECT_EQ(label->font().name, row.font);
    EXPECT_EQ(label->font().pointSize, row.size);
    // A newly made label starts in the platform's "label" colour, so that is what an "unchanged"
    // style must still show.
    expectColor(*label, row.color, *ui::Color::named("label"));

    label->setFont(storyboardFont);
    label->setTextColor(storyboardColor);
    // Called by hand in place of a storyboard load, after the font and colour were overwritten.
    label->awakeFromNib();
    EXPECT_EQ(label->font().name, row.font);
    EXPECT_EQ(label->font().pointSize, row.size);
    // Now an "unchanged" row must keep the storyboard's colour, while the others must have
    // replaced it.
    expectColor(*label, row.color, storyboardColor);
  }
}

TEST_F(LabelStyleTest, EveryStyleFontIsInTheBundle) {
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.font);
    // Looks the font up directly, because applying a style with a missing font quietly gives the
    // system font.
    EXPECT_TRUE(ui::Font::named(row.font, row.size));
  }
}

TEST_F(LabelStyleTest, AMissingFontOrAssetGivesThePlatformDefaults) {
  auto label = ui::Label::make();
  // Starting from 30 points and red shows that the fallback replaces both rather than leaving
  // them. The font falls back to 17 points, not to the 20 the style asked for.
  label->setFont(ui::Font::systemFont(30));
  label->setTextColor(ui::Color(1, 0, 0));
  applyLabelStyle(*label, {"NoSuchFont-Regular", 20, StyleColor::named("NoSuchColor")}, false);
  EXPECT_EQ(label->font(), ui::Font::systemFont(17));
  EXPECT_EQ(label->textColor(), *ui::Color::named("label"));
}

TEST_F(LabelStyleTest, KernedTitleUsesGeistOnTheCurrentText) {
  auto title = ZLLabel::make<ZLabelHeader1>();
  title->setText("About");
  // The label's own style is the serif font, so the Geist run found below must come from
  // applyKernedTitle().
  EXPECT_EQ(title->font().name, "InstrumentSerif-Regular");
  title->applyKernedTitle();
  ASSERT_TRUE(title->attributedText());
  const auto& runs = title->attributedText()->runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(title->attributedText()->string(), "About");
  EXPECT_EQ(runs[0].attributes.font->fontName(), "Geist-Regular");
  EXPECT_EQ(runs[0].attributes.font->pointSize(), 34);
  EXPECT_EQ(runs[0].attributes.kern, -1.5);
  EXPECT_FALSE(runs[0].attributes.foregroundColor);  // the label's own colour shows

  // An empty label still gets an attributed text, one with an empty string, and not none.
  auto empty = ZLLabel::make<ZLabelHeader1>();
  empty->applyKernedTitle();
  ASSERT_TRUE(empty->attributedText());
  EXPECT_EQ(empty->attributedText()->string(), "");
}

TEST_F(LabelStyleTest, UnderlineOnAndOffKeepsTheTextInGeistLight) {
  auto header = ZLLabel::make<ZLabelHeader2>();
  header->setText("Grain");
  // Moves the font away from the style, so the Geist-Light 24 found at the end must have been set
  // again by the underline calls.
  header->setFont(ui::Font::systemFont(12));
  header->underline();
  ASSERT_TRUE(header->attributedText());
  EXPECT_EQ(header->attributedText()->runs().at(0).attributes.underlineStyle,
            cg::UnderlineStyle::Single);
  // Taking the underline off leaves an attributed text in place, with its run's style set to None.
  header->removeUnderline();
  EXPECT_EQ(header->text(), "Grain");
  EXPECT_EQ(header->attributedText()->runs().at(0).attributes.underlineStyle,
            cg::UnderlineStyle::None);
  EXPECT_EQ(header->font(), *ui::Font::named("Geist-Light", 24));

  auto sub = ZLLabel::make<ZLabelSubHeader>();
  sub->setText("Edits");
  // White differs from the style's "ColorText", so the check below would notice if underlining
  // applied the style again.
  sub->setTextColor(ui::Color::whiteColor());
  sub->underlineText();
  EXPECT_EQ(sub->attributedText()->runs().at(0).attributes.underlineStyle,
            cg::UnderlineStyle::Single);
  EXPECT_EQ(sub->textColor(), ui::Color::whiteColor());
  EXPECT_EQ(sub->font().name, "Geist-Regular");
  // A new text drops the underline until the caller underlines again.
  sub->setText("Looks");
  EXPECT_FALSE(sub->attributedText());
}

}  // namespace
}  // namespace mirvok
