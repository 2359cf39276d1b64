#include "editor/photo/EditorCells.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/photo/EditorViews.h"

namespace mirvok {
namespace {

using editor::place;

constexpr double kNameBandHeight = 20;
constexpr double kIntensityIconSize = 16;

}  // namespace

std::shared_ptr<FilterCVCell> FilterCVCell::make() {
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
  const cg::Rect picture(0, 0, b.width(), std::max(0.0, b.height() - kNameBandHeight));
  if (auto v = filterImageView.lock()) v->setFrame(picture);
  if (auto v = fadeView.lock()) v->setFrame(picture);
  if (auto v = borderView.lock()) v->setFrame(b);
  if (auto v = filterNameBgView.lock()) {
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
  label->setBounds(cg::Rect(0, 0, std::max(b.height() - 6, 0.0), b.width()));
  label->setCenter({b.midX(), b.midY()});
  label->setTransform(cg::AffineTransform::rotation(-std::numbers::pi / 2));
}

std::shared_ptr<TextLayerOverviewCell> TextLayerOverviewCell::make() {
  auto cell = std::make_shared<TextLayerOverviewCell>(Key{});
  cell->init();
  ui::View& content = *cell->contentView();
  cell->titleLabel = place(content, ZLLabel::make<ZLabelSubHeader>());
  cell->subtitleLabel = place(content, ZLLabel::make<ZLabelSubHeaderSmall>());
  cell->removeButton = place(content, MirvokButton::make<ZButtonLink>());
  cell->removeButton->setImage(ui::Image::systemNamed("trash"));
  cell->removeButton->setHidden(true);
  std::weak_ptr<TextLayerOverviewCell> weak = cell;
  cell->removeButton->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    auto self = weak.lock();
    if (self && self->onRemoveTap) self->onRemoveTap();
  });
  content.layer().setBorderWidth(1);
  return cell;
}

void TextLayerOverviewCell::stopJiggle() {
  jiggling_ = false;
  setTransform(cg::AffineTransform::identity());
}

void TextLayerOverviewCell::applySelectionStyle(bool selected) {
  auto& layer = contentView()->layer();
  if (selected) {
    layer.setBorderColor(ui::Color::named("ColorNEON").value_or(ui::Color::black()));
    layer.setBorderWidth(2);
  } else {
    layer.setBorderColor(ui::Color::named("ColorLightGray").value_or(ui::Color::black()));
    layer.setBorderWidth(1);
  }
}

void TextLayerOverviewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  const double removeSize = 24;
  const double textWidth = std::max(0.0, b.width() - 16 - removeSize);
  titleLabel->setFrame(cg::Rect(8, 6, textWidth, 20));
  subtitleLabel->setFrame(cg::Rect(8, 26, textWidth, 16));
  removeButton->setFrame(cg::Rect(b.width() - removeSize - 4, (b.height() - removeSize) / 2,
                                  removeSize, removeSize));
}

}  // namespace mirvok
