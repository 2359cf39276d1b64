/*
 * Builds and lays out the editor's small reusable views: the look cell, its sideways section
 * header, the text layer cell and the style tile. A static make creates the subviews once, and
 * layoutSubviews later works out their frames from the current bounds. The look and style cells
 * hold their subviews weakly and lock them before use, while the text layer cell shares ownership
 * of its own. That cell's jiggle keeps its state in one animation key on the content layer:
 * startJiggle begins a chain of swings and stopJiggle breaks it by removing the key.
 */
#include "editor/photo/EditorCells.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "editor/photo/EditorViews.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "render/photo/ImageUtilities.h"

namespace mirvok {
namespace {

using editor::place;

constexpr double kNameBandHeight = 20;
constexpr double kIntensityIconSize = 16;

}  // namespace

std::shared_ptr<FilterCVCell> FilterCVCell::make() {
  // make_shared needs a public constructor; the protected Key keeps code outside the class from
  // calling it and so skipping init().
  auto cell = std::make_shared<FilterCVCell>(Key{});
  cell->init();
  ui::View& content = *cell->contentView();
  auto image = place(content, ui::ImageView::make());
  image->setContentMode(ui::ContentMode::scaleAspectFill);
  image->setClipsToBounds(true);
  cell->filterImageView = image;
  cell->fadeView = place(content, ui::View::make());
  cell->borderView = place(content, ui::View::make());
  auto band = place(content, ui::View::make());
  cell->filterNameBgView = band;
  // The label sits inside the band, not beside it, so its frame is set in the band's own
  // coordinates.
  auto label = place(*band, ZLLabel::make<ZLabelSubHeaderSmall>());
  label->setTextAlignment(ui::TextAlignment::center);
  cell->filterLabel = label;
  auto icon = place(content, ui::ImageView::make(ui::Image::named("icon-intensity")));
  icon->setContentMode(ui::ContentMode::scaleAspectFit);
  icon->setHidden(true);
  cell->intensityIcon = icon;
  auto ig = place(content, ui::ImageView::make());
  ig->setHidden(true);
  cell->igImageView = ig;
  return cell;
}

void FilterCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  // The name band takes its height first and the picture gets the rest: a cell 100 high gives a
  // picture of 80. The clamp keeps a cell lower than the band from getting a negative picture
  // height.
  const cg::Rect picture(0, 0, b.width(), std::max(0.0, b.height() - kNameBandHeight));
  if (auto v = filterImageView.lock()) v->setFrame(picture);
  if (auto v = fadeView.lock()) v->setFrame(picture);
  if (auto v = borderView.lock()) v->setFrame(b);
  if (auto v = filterNameBgView.lock()) {
    // The band's height is what the picture left over, not the constant, so a cell 15 high gets a
    // band of 15 that still ends at the bottom edge.
    v->setFrame(cg::Rect(0, picture.maxY(), b.width(), b.height() - picture.height()));
    if (auto l = filterLabel.lock()) l->setFrame(v->bounds());
  }
  if (auto v = intensityIcon.lock())
    v->setFrame(cg::Rect((b.width() - kIntensityIconSize) / 2,
                         (picture.height() - kIntensityIconSize) / 2, kIntensityIconSize,
                         kIntensityIconSize));
  if (auto v = igImageView.lock()) v->setFrame(cg::Rect(4, 4, 14, 14));
}

std::shared_ptr<FilterSectionHeaderView> FilterSectionHeaderView::make() {
  return std::shared_ptr<FilterSectionHeaderView>(new FilterSectionHeaderView());
}

FilterSectionHeaderView::FilterSectionHeaderView() : label(ZLLabel::make<ZLabelSubHeaderSmall>()) {
  label->setTextAlignment(ui::TextAlignment::center);
  addSubview(label);
}

void FilterSectionHeaderView::layoutSubviews() {
  const cg::Rect b = bounds();
  label->setTransform(cg::AffineTransform::identity());
  // Width and height are swapped because the label is turned a quarter afterwards: a header 24
  // wide and 80 high gives a label of 74 by 24, which covers 24 by 74 once rotated, with 3 points
  // free at either end.
  label->setBounds(cg::Rect(0, 0, std::max(b.height() - 6, 0.0), b.width()));
  label->setCenter({b.midX(), b.midY()});
  label->setTransform(cg::AffineTransform::rotation(-std::numbers::pi / 2));
}

std::shared_ptr<TextLayerOverviewCell> TextLayerOverviewCell::make() {
  auto cell = std::make_shared<TextLayerOverviewCell>(Key{});
  cell->init();
  ui::View& content = *cell->contentView();
  content.setBackgroundColor(ui::Color::named("ColorBackground").value_or(ui::Color::black()));
  content.layer().setBorderWidth(1);
  content.layer().setBorderColor(ui::Color::named("ColorLightGray"));
  cell->titleLabel = place(content, ui::Label::make());
  // A font missing from the bundle falls back to the system font of the same size and a like
  // weight, so the fixed line heights in layoutSubviews still fit.
  cell->titleLabel->setFont(ui::Font::named("Geist-Medium", 12)
                                .value_or(ui::Font::systemFont(12, ui::Font::Weight::medium)));
  cell->subtitleLabel = place(content, ui::Label::make());
  cell->subtitleLabel->setFont(
      ui::Font::named("Geist-Light", 10).value_or(ui::Font::systemFont(10, ui::Font::Weight::light)));
  for (const auto& label : {cell->titleLabel, cell->subtitleLabel}) {
    label->setNumberOfLines(1);
    label->setLineBreakMode(ui::LineBreakMode::byTruncatingTail);
    label->setTextAlignment(ui::TextAlignment::center);
  }
  cell->removeButton = place(content, ui::Button::make(ui::Button::Type::system));
  cell->removeButton->setAccessibilityIdentifier("textLayerRemoveButton");
  if (auto trash = ui::Image::named("icon-trash-small"))
    cell->removeButton->setImage(trash->withRenderingMode(ui::Image::RenderingMode::alwaysOriginal));
  cell->removeButton->setHidden(true);
  // The cell owns the button and the button keeps this action, so a strong capture would be a
  // cycle that keeps the cell alive.
  std::weak_ptr<TextLayerOverviewCell> weak = cell;
  cell->removeButton->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    auto self = weak.lock();
    // The callback is looked up at tap time, so it may be set after make(), and a tap while it is
    // empty does nothing.
    if (self && self->onRemoveTap) self->onRemoveTap();
  });
  // Has to come after both labels exist, since it sets their text colours without a null check.
  cell->applySelectionStyle(false);
  return cell;
}

bool TextLayerOverviewCell::isJiggling() const {
  // Asks the layer rather than a flag, so the answer cannot drift from the animation that is
  // really attached.
  const auto keys = contentView()->layer().animationKeys();
  return std::ranges::find(keys, std::string(kJiggleRotationKey)) != keys.end();
}

void TextLayerOverviewCell::startJiggle() {
  if (isJiggling()) return;
  std::uniform_real_distribution<double> unit(0, 1);
  thread_local std::mt19937 random{std::random_device{}()};
  // Random values keep neighbouring cells out of step: the angle lies between 0.01 and 0.015
  // radians, a swing lasts 0.055 to 0.075 seconds and the first one starts up to 0.08 seconds
  // late.
  const double angle = 0.01 + 0.005 * unit(random);
  const double duration = 0.055 + 0.02 * unit(random);
  const double delay = 0.08 * unit(random);
  swing(angle, duration, delay);
}

// One swing to `angle`; at its end the next swing goes back, for as long as the key stays.
void TextLayerOverviewCell::swing(double angle, double duration, double delay) {
  ui::BasicAnimation a;
  a.keyPath = "transform";
  a.from = cg::AffineTransform::rotation(-angle);
  a.to = cg::AffineTransform::rotation(angle);
  a.duration = duration;
  a.timingFunction = ui::TimingCurve::easeInOut;
  a.beginDelay = delay;
  // shared_from_this() needs a cell already held by a shared_ptr, as make() returns it.
  std::weak_ptr<TextLayerOverviewCell> weak =
      std::static_pointer_cast<TextLayerOverviewCell>(shared_from_this());
  // Negating the angle swaps the ends: after -0.012 to 0.012 comes 0.012 to -0.012, so the next
  // swing starts where this one stopped. The delay is left out and defaults to 0, so only the
  // first swing waits. A removed animation reports finished as false, which is how stopJiggle ends
  // the chain.
  a.didStop = [weak, angle, duration](bool finished) {
    if (auto self = weak.lock(); self && finished) self->swing(-angle, duration);
  };
  contentView()->layer().addAnimation(std::move(a), kJiggleRotationKey);
}

void TextLayerOverviewCell::stopJiggle() {
  contentView()->layer().removeAnimation(kJiggleRotationKey);
  contentView()->setTransform(cg::AffineTransform::identity());
}

void TextLayerOverviewCell::prepareForReuse() {
  ui::CollectionViewCell::prepareForReuse();
  // startJiggle does not set this flag; whoever starts the jiggle sets it as well, and reuse stops
  // the jiggle only when it is set.
  if (isMoveModeEnabled) {
    isMoveModeEnabled = false;
    stopJiggle();
  }
  removeButton->setHidden(true);
  // Drops the callback of the row shown before, so a tap on the reused cell cannot remove the
  // wrong layer.
  onRemoveTap = nullptr;
}

void TextLayerOverviewCell::applySelectionStyle(bool selected) {
  ui::View& content = *contentView();
  auto named = [](const char* name) { return ui::Color::named(name).value_or(ui::Color::black()); };
  content.setBackgroundColor(named(selected ? "ColorNEON" : "ColorBackground"));
  content.layer().setBorderColor(selected ? ui::Color::black() : named("ColorLightGray"));
  titleLabel->setTextColor(selected ? ui::Color::black() : named("ColorText"));
  subtitleLabel->setTextColor(selected ? ui::Color::black() : named("ColorMuted"));
}

void TextLayerOverviewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  // Leaves 8 points at either side: a cell 120 wide gives 104 for the text, and one narrower than
  // 16 gives 0 instead of a negative width.
  const double textWidth = std::max(0.0, b.width() - 16);
  titleLabel->setFrame(cg::Rect(8, 10, textWidth, 16));
  subtitleLabel->setFrame(cg::Rect(8, 28, textWidth, 14));
  removeButton->setFrame(cg::Rect(b.width() - 3 - 20, 3, 20, 20));
}

TextLayerDragPreview makeTextLayerDragPreview(TextLayerOverviewCell& cell) {
  constexpr double kMargin = 8;
  const cg::Size size = cell.bounds().size;
  auto container = ui::View::make(cg::Rect(0, 0, size.width + 2 * kMargin, size.height + 2 * kMargin));
  container->setBackgroundColor(ui::Color::clear());
  container->setClipsToBounds(false);
  std::shared_ptr<ui::View> snapshot;
  // The renderer and the image made from its result use the same screen scale, so the snapshot
  // measures the same in points as the cell.
  cg::ImageRenderer renderer(size, {ui::Screen::main().scale, false});
  if (auto picture = renderer.image([&](cg::Context& ctx) {
        ui::Renderer::renderLayer(cell.layer(), ctx, cell.traitCollection(), ui::Screen::main().scale);
      }))
    snapshot = ui::ImageView::make(uiImage(*picture, ui::Screen::main().scale));
  else
    snapshot = ui::View::make();
  snapshot->setFrame(cg::Rect(kMargin, kMargin, size.width, size.height));
  snapshot->setClipsToBounds(false);
  container->addSubview(snapshot);
  return {container, container->bounds()};
}

std::shared_ptr<TextStyleCVCell> TextStyleCVCell::make() {
  // The constructor is protected, so make_shared could not reach it; a member function can call
  // new itself.
  auto cell = std::shared_ptr<TextStyleCVCell>(new TextStyleCVCell());
  cell->init();
  auto tile = place(*cell->contentView(), ui::View::make());
  cell->bgView = tile;
  auto image = place(*tile, ui::ImageView::make());
  image->setContentMode(ui::ContentMode::scaleAspectFit);
  cell->imageView = image;
  return cell;
}

void TextStyleCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  if (auto tile = bgView.lock()) tile->setFrame(b);
  // Relative to the tile, which fills the content view: 4 points in from its edges, and never a
  // negative size.
  if (auto image = imageView.lock()) image->setFrame(cg::Rect(4, 4, std::max(0.0, b.width() - 8),
                                                             std::max(0.0, b.height() - 8)));
}

}  // namespace mirvok
