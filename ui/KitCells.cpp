#include "ui/KitCells.h"

#include <random>
#include <string_view>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Transaction.h"

namespace mirvok {
namespace {

enum class Edge { top, left, bottom, right };
constexpr std::pair<Edge, const char*> kEdges[] = {{Edge::top, "Edge_Top"},
                                                   {Edge::left, "Edge_Left"},
                                                   {Edge::bottom, "Edge_Bottom"},
                                                   {Edge::right, "Edge_Right"}};

cg::Rect edgeFrame(Edge edge, const cg::Rect& b) {
  switch (edge) {
    case Edge::top:
      return cg::Rect(0, 0, b.width(), 1);
    case Edge::left:
      return cg::Rect(0, 0, 1, b.height());
    case Edge::bottom:
      return cg::Rect(0, b.height() - 1, b.width(), 1);
    case Edge::right:
      return cg::Rect(b.width() - 1, 0, 1, b.height());
  }
  return {};
}

bool isEdge(const ui::Layer& layer) {
  return std::string_view(layer.name()).starts_with(TextureCVCell::kEdgePrefix);
}

void removeEdges(ui::View& view) {
  std::vector<std::shared_ptr<ui::Layer>> edges;
  for (const auto& l : view.layer().sublayers())
    if (isEdge(*l)) edges.push_back(l);
  for (auto& l : edges) l->removeFromSuperlayer();
}

}  // namespace

std::shared_ptr<TextureCVCell> TextureCVCell::make() {
  auto cell = std::make_shared<TextureCVCell>(Key{});
  cell->init();
  auto bg = ui::View::make();
  bg->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  cell->contentView()->addSubview(bg);
  auto name = ZLLabel::make<ZLabelSubHeader>();
  name->setTextAlignment(ui::TextAlignment::center);
  name->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  bg->addSubview(name);
  cell->bgView = bg;
  cell->nameLabel = name;
  name->awakeFromNib();
  return cell;
}

ui::Color TextureCVCell::selectionAccentColor() const {
  if (traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::dark)
    return ui::Color::named("ColorNEON").value_or(ui::Color::black());
  return ui::Color::black();
}

ui::Color TextureCVCell::lineColor() const {
  if (isSelected()) return selectionAccentColor();
  return ui::Color::named("ColorText").value_or(ui::Color::black());
}

void TextureCVCell::updateSelectionAppearance(bool, bool isLast) {
  auto bg = bgView.lock();
  if (!bg) return;
  const ui::Color color = lineColor();
  removeEdges(*bg);
  const cg::Rect b = bg->bounds();
  for (const auto& [edge, name] : kEdges) {
    if (edge == Edge::right && !isLast) continue;
    auto line = ui::Layer::make();
    line->setName(name);
    line->setBackgroundColor(color);
    line->setFrame(edgeFrame(edge, b));
    bg->layer().addSublayer(std::move(line));
  }
  bg->setClipsToBounds(true);
  bg->layer().setCornerRadius(0);
  setNeedsLayout();
  layoutIfNeeded();
}

void TextureCVCell::recolorEdges(const ui::Color& color) {
  auto bg = bgView.lock();
  if (!bg) return;
  for (const auto& l : bg->layer().sublayers())
    if (isEdge(*l)) l->setBackgroundColor(color);
}

void TextureCVCell::setSelected(bool selected) {
  ui::CollectionViewCell::setSelected(selected);
  recolorEdges(lineColor());
}

void TextureCVCell::traitCollectionDidChange() {
  ui::CollectionViewCell::traitCollectionDidChange();
  const ui::UserInterfaceStyle style = traitCollection().userInterfaceStyle;
  const bool changed = !lastStyle_ || *lastStyle_ != style;
  lastStyle_ = style;
  if (changed) recolorEdges(lineColor());
}

void TextureCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  auto bg = bgView.lock();
  if (!bg) return;
  ui::Transaction::begin();
  ui::Transaction::setDisableActions(true);
  const cg::Rect b = bg->bounds();
  for (const auto& l : bg->layer().sublayers())
    for (const auto& [edge, name] : kEdges)
      if (l->name() == name) l->setFrame(edgeFrame(edge, b));
  ui::Transaction::commit();
}

void TextureCVCell::prepareForReuse() {
  ui::CollectionViewCell::prepareForReuse();
  if (auto bg = bgView.lock()) {
    removeEdges(*bg);
    bg->layer().setCornerRadius(0);
  }
}

std::shared_ptr<OGPCVCell> OGPCVCell::make() {
  auto cell = std::make_shared<OGPCVCell>(Key{});
  cell->init();
  auto image = ui::ImageView::make();
  image->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  cell->contentView()->addSubview(image);
  auto text = ZLLabel::make<ZLabelSubHeader>();
  text->setTextAlignment(ui::TextAlignment::center);
  text->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  cell->contentView()->addSubview(text);
  cell->backgroundImageView = image;
  cell->label = text;
  text->awakeFromNib();
  return cell;
}

void OGPCVCell::configure() {
  static constexpr const char* kPictures[] = {"explore-edits-1", "explore-edits-2",
                                              "explore-edits-3", "explore-edits-4"};
  static thread_local std::mt19937 random{std::random_device{}()};
  pictureName_ = kPictures[std::uniform_int_distribution<size_t>(0, 3)(random)];
  if (auto image = backgroundImageView.lock()) {
    image->setImage(ui::Image::named(pictureName_));
    image->setContentMode(ui::ContentMode::scaleAspectFill);
    image->setClipsToBounds(true);
  }
  if (auto text = label.lock()) {
    text->setTextColor(ui::Color::whiteColor());
    text->underlineText();
  }
  contentView()->layer().setBorderWidth(1);
  contentView()->layer().setBorderColor(ui::Color::black());
}

}  // namespace mirvok
