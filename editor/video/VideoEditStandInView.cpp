/*
 * Lays out a video preview above a status line and a grid of buttons built from the caller's
 * actions. The constructor creates the subviews once, and layoutSubviews places them again from
 * the current bounds and safe area, working up from the bottom so the preview takes whatever
 * height is left.
 */
#include "editor/video/VideoEditStandInView.h"

#include <cmath>

#include "platform/uikit/Color.h"

namespace mirvok {

std::shared_ptr<VideoEditStandInView> VideoEditStandInView::make(std::vector<Action> actions) {
  // The constructor is protected, so std::make_shared could not reach it.
  return std::shared_ptr<VideoEditStandInView>(new VideoEditStandInView(std::move(actions)));
}

VideoEditStandInView::VideoEditStandInView(std::vector<Action> actions) : ui::View(cg::Rect{}) {
  setBackgroundColor(ui::Color::black());
  setAccessibilityIdentifier("videoEdit.screen");
  preview_ = VideoPreviewContainerView::make();
  preview_->setAccessibilityIdentifier("videoEdit.preview");
  addSubview(preview_);
  status_ = ui::Label::make();
  status_->setTextColor(ui::Color::white(1));
  status_->setFont(ui::Font::systemFont(12));
  status_->setTextAlignment(ui::TextAlignment::center);
  status_->setAccessibilityIdentifier("videoEdit.status");
  addSubview(status_);
  for (auto& a : actions) {
    auto b = ui::Button::make(ui::Button::Type::system);
    b->setTitle(a.title);
    b->setTitleColor(ui::Color::white(1));
    b->setTitleFont(ui::Font::systemFont(13));
    b->setBackgroundColor(ui::Color(0.2, 0.2, 0.2, 1));
    b->setAccessibilityIdentifier("videoEdit." + a.name);
    // The callback is copied into the handler, so it lives as long as the handler does; an empty
    // one makes the button do nothing.
    b->addAction(ui::controlEvent::touchUpInside, [run = a.run](ui::Control&) {
      if (run) run();
    });
    addSubview(b);
    buttons_.push_back(std::move(b));
  }
}

void VideoEditStandInView::setStatus(const std::string& text) { status_->setText(text); }

void VideoEditStandInView::layoutSubviews() {
  const cg::Rect b = bounds();
  // Rounding up gives a partly filled row its full height: 5 buttons in 4 columns need 2 rows, so
  // the panel is 2 * (36 + 8) + 8 = 96 plus the bottom inset.
  const double rows = std::ceil(double(buttons_.size()) / kColumns);
  const double panel = rows * (kButtonHeight + kMargin) + kMargin + safeAreaInsets().bottom;
  const double top = safeAreaInsets().top;
  const double statusHeight = 20;
  // On a very short view the remainder could be negative, so the preview height stops at 0.
  preview_->setFrame({0, top, b.width(), std::max(0.0, b.height() - top - panel - statusHeight)});
  status_->setFrame({0, b.height() - panel - statusHeight, b.width(), statusHeight});
  const double w = (b.width() - kMargin * (kColumns + 1)) / kColumns;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const double col = double(i % size_t(kColumns)), row = double(i / size_t(kColumns));
    buttons_[i]->setFrame({kMargin + col * (w + kMargin),
                           b.height() - panel + kMargin + row * (kButtonHeight + kMargin), w,
                           kButtonHeight});
  }
}

}  // namespace mirvok
