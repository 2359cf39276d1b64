/*
 * Builds and places the three views shared by the web page screens. build() creates, labels and
 * wires them and hands them back; the screen keeps what it needs and calls layout() whenever its
 * bounds or insets change the arrangement.
 */
#include "settings/WebPageScene.h"

#include "platform/uikit/Color.h"
#include "ui/MirvokButton.h"

namespace mirvok {
namespace {

constexpr double kInset = 20;
constexpr double kCloseHeight = 30;
constexpr double kSuggestHeight = 48;

}  // namespace

WebPageScene WebPageScene::build(ui::ViewController& screen, const std::string& prefix,
                                 std::function<void()> suggest) {
  WebPageScene scene{svc::WebView::make(), MirvokButton::make<ZButtonCTA>(),
                     MirvokButton::make<ZButtonLink>()};
  const auto& root = screen.view();
  root->setBackgroundColor(ui::Color::named("ColorBackground"));
  scene.webView->setAccessibilityIdentifier(prefix + ".web");
  scene.suggestButton->setTitle(std::string("SUGGEST AN IMPROVEMENT"));
  scene.suggestButton->setAccessibilityIdentifier(prefix + ".suggest");
  scene.suggestButton->addAction(ui::controlEvent::touchUpInside,
                                 [suggest = std::move(suggest)](ui::Control&) { suggest(); });
  scene.closeButton->setTitle(std::string("CLOSE"));
  scene.closeButton->underlineTitle();
  scene.closeButton->setAccessibilityIdentifier(prefix + ".close");
  // The button belongs to the screen's own view tree, so a strong capture would form a cycle.
  std::weak_ptr<ui::ViewController> weak = screen.shared_from_this();
  scene.closeButton->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (const auto s = weak.lock()) s->dismiss(true);
  });
  root->addSubview(scene.webView);
  root->addSubview(scene.suggestButton);
  root->addSubview(scene.closeButton);
  return scene;
}

// Example: a 400 x 800 root with insets of 40 at the top and 30 at the bottom puts the close link
// at y 60, the page at 100 and the button at 702, 360 wide. The page gets 702 - 10 - 100 = 592 in
// height. On a very short root that difference turns negative and is held at 0.
void WebPageScene::layout(const ui::View& root) const {
  const cg::Rect b = root.bounds();
  const ui::EdgeInsets safe = root.safeAreaInsets();
  closeButton->setFrame(cg::Rect(kInset, safe.top + kInset, 80, kCloseHeight));
  const double top = safe.top + kInset + kCloseHeight + kInset / 2;
  const double buttonY = b.height() - safe.bottom - kInset - kSuggestHeight;
  suggestButton->setFrame(cg::Rect(kInset, buttonY, b.width() - 2 * kInset, kSuggestHeight));
  webView->setFrame(cg::Rect(0, top, b.width(), std::max(0.0, buttonY - kInset / 2 - top)));
}

}  // namespace mirvok
