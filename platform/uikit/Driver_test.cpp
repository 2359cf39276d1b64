/*
 * Runs the driver against a window with one view under test at a time and checks three things:
 * which views a gesture may reach, which labels are reported as cutting their text, and which
 * texts fall below a contrast of 4.5. Each test walks a table of cases; every case adds its view
 * to the root view, asks the driver and removes the view again, so that counts of 0 or 1 speak for
 * that view alone.
 */
#include "platform/uikit/Driver.h"

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SegmentedControl.h"

namespace ui {
namespace {

// A button a finger cannot reach is no button to tap: the driver refuses it loudly.
TEST(DriverTest, TapsReachOnlyViewsWhoseCentreLiesInTheWindow) {
  Driver driver(ViewController::make());
  const cg::Rect window = driver.window().bounds();
  struct Case {
    const char* id;
    cg::Rect frame;
    bool reachable;
  };
  // A tap depends on the centre, not on the overlap: halfBelow starts 30 points above the bottom
  // and is 40 tall, so its centre is 10 points inside; straddlingBottom starts 10 above, so its
  // centre is 10 points outside although a strip of it shows.
  const Case cases[] = {
      {"inside", cg::Rect(20, 100, 80, 40), true},
      {"halfBelow", cg::Rect(20, window.height() - 30, 80, 40), true},
      {"below", cg::Rect(20, window.height() + 10, 80, 40), false},
      {"straddlingBottom", cg::Rect(20, window.height() - 10, 80, 40), false},
      {"right", cg::Rect(window.width() + 1, 100, 80, 40), false},
  };
  for (const Case& c : cases) {
    auto button = Button::make(Button::Type::system, c.frame);
    button->setAccessibilityIdentifier(c.id);
    int taps = 0;
    button->addAction(controlEvent::touchUpInside, [&](Control&) { ++taps; });
    driver.window().rootViewController()->view()->addSubview(button);
    if (c.reachable) {
      driver.tap(c.id);
      EXPECT_EQ(taps, 1) << c.id;
    } else {
      // The driver throws before it sends a touch, which is why the count must still be 0 after
      // all three gestures.
      EXPECT_THROW(driver.tap(c.id), fnd::Error) << c.id;
      EXPECT_THROW(driver.longPress(c.id), fnd::Error) << c.id;
      EXPECT_THROW(driver.drag(c.id, {0, -20}), fnd::Error) << c.id;
      EXPECT_EQ(taps, 0) << c.id;
    }
    button->removeFromSuperview();
  }
}

TEST(DriverTest, ClippedTextsNamesEveryLabelThatCutsItsText) {
  Driver driver(ViewController::make());
  struct Case {
    const char* text;
    cg::Size size;
    int64_t lines;
    bool clipped;
  };
  // A line count of 0 sets no limit, so in those cases only the label's width and height can cut
  // the text.
  const Case cases[] = {
      {"Short", {200, 30}, 1, false},
      {"A line much longer than its label is wide", {80, 30}, 1, true},
      {"Three short words", {60, 200}, 0, false},
      {"Two lines of text that need more height than this", {90, 22}, 0, true},
      {"Appearance", {40, 200}, 0, true},  // the word alone is wider than the label
      {"Many words over a limit of two lines here", {70, 300}, 2, true},
  };
  for (const Case& c : cases) {
    auto label = Label::make(cg::Rect({10, 100}, c.size));
    label->setText(c.text);
    label->setNumberOfLines(c.lines);
    driver.window().rootViewController()->view()->addSubview(label);
    const auto clipped = driver.clippedTexts();
    EXPECT_EQ(clipped.size(), c.clipped ? 1u : 0u) << c.text;
    label->removeFromSuperview();
  }
}

// Labels, buttons' and segments' titles are measured against what is drawn behind them; a
// button with only a picture is left to the image check.
TEST(DriverTest, LowContrastTextsMeasuresLabelsAndButtonsTitles) {
  Driver driver(ViewController::make());
  const auto& root = driver.window().rootViewController()->view();
  root->setBackgroundColor(Color::whiteColor());
  struct Case {
    const char* kind;
    Color ink, ground;
    size_t checked;
    bool reads;
  };
  const Color grey(0x8E / 255.0, 0x8E / 255.0, 0x93 / 255.0);
  // Lime on this grey has luminances of about 0.86 and 0.27, so the ratio is 0.91 / 0.32, about
  // 2.8: well under 4.5.
  const Color lime(0xD9 / 255.0, 1, 0);
  // The picture case reads because nothing is measured: a button without a title adds no text, so
  // checked is 0 and the list stays empty.
  const Case cases[] = {
      {"label", Color::black(), Color::whiteColor(), 1, true},
      {"label", lime, grey, 1, false},
      {"button", Color::black(), Color::whiteColor(), 1, true},
      {"button", lime, grey, 1, false},
      {"underlined", lime, grey, 1, false},
      {"picture", lime, grey, 0, true},
      {"segment", Color::black(), Color::whiteColor(), 1, true},
      {"segment", lime, grey, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::shared_ptr<View> view;
    const std::string kind = c.kind;
    if (kind == "label") {
      auto label = Label::make(cg::Rect(20, 100, 200, 40));
      label->setText("NOTIFY ME");
      label->setFont(Font::systemFont(17));
      label->setTextColor(c.ink);
      view = label;
    } else if (kind == "segment") {
      auto control = SegmentedControl::make({"NOTIFY ME"}, cg::Rect(20, 100, 200, 40));
      // With no segment selected the title is drawn in the normal state, the one whose ink and
      // background are set here.
      control->setSelectedSegmentIndex(SegmentedControl::noSegment);
      control->setTitleTextAttributes({c.ink, std::nullopt, Font::systemFont(17)},
                                      controlState::normal);
      const RGBA ground = c.ground.rgba();
      std::vector<uint8_t> pixel;
      for (const double v : {ground.r, ground.g, ground.b, 1.0}) pixel.push_back(uint8_t(v * 255));
      control->setBackgroundImage(Image::make(1, 1, std::move(pixel)), controlState::normal);
      view = control;
    } else {
      auto button = Button::make(Button::Type::custom, cg::Rect(20, 100, 200, 40));
      if (kind == "picture") {
        const RGBA ink = c.ink.rgba();
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 20 * 20; ++i)
          for (const double v : {ink.r, ink.g, ink.b, 1.0}) pixels.push_back(uint8_t(v * 255));
        button->setImage(Image::make(20, 20, std::move(pixels)));
      } else {
        button->setTitle(std::string("NOTIFY ME"));
        button->setTitleColor(c.ink);
        if (kind == "underlined") {
          // The attributes name a font and an underline but no colour. The case still expects lime
          // on grey, so the ink has to come from the title colour.
          cg::TextAttributes underline(cg::Font::namedOrSystem("", 17));
          underline.underlineStyle = cg::UnderlineStyle::Single;
          button->setTitleLabelAttributedText(cg::AttributedString("NOTIFY ME", underline));
        }
      }
      view = button;
    }
    view->setBackgroundColor(c.ground);
    root->addSubview(view);
    size_t checked = 0;
    const auto low = driver.lowContrastTexts(*root, 4.5, &checked);
    EXPECT_EQ(checked, c.checked);
    if (c.reads) {
      EXPECT_EQ(low, std::vector<std::string>{});
    } else {
      ASSERT_EQ(low.size(), 1u);
      // rfind from position 0 tests for a prefix; the decimals are left open, since they depend on
      // how the glyphs are drawn.
      EXPECT_EQ(low[0].rfind("\"NOTIFY ME\": 2.", 0), 0u) << low[0];
    }
    view->removeFromSuperview();
  }
}

}  // namespace
}  // namespace ui
