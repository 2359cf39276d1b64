/*
 * Builds collection and table view cells in code and lays them out. Each make() runs init() before
 * it uses contentView(), then adds the subviews and stores them in the cell's fields. Layout
 * methods lock those fields and skip views that are gone. Views with the kFill mask resize with
 * their parent, whereas those placed with mask 0 depend on the cell's layoutSubviews for their
 * position. Cells that change their look while in use, TextureCVCell and EditCVCell, undo it in
 * prepareForReuse.
 */
#include "ui/KitCells.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Transaction.h"

namespace mirvok {
namespace {

enum class Edge { top, left, bottom, right };
// The names are how the lines are found again: layoutSubviews matches them exactly, while
// recolouring and removal go by kEdgePrefix. A name without that prefix would escape both of the
// latter.
constexpr std::pair<Edge, const char*> kEdges[] = {{Edge::top, "Edge_Top"},
                                                   {Edge::left, "Edge_Left"},
                                                   {Edge::bottom, "Edge_Bottom"},
                                                   {Edge::right, "Edge_Right"}};

// Lines are one point thick and lie inside the bounds, so clipping keeps them. For 100 by 40 the
// bottom line is (0, 39, 100, 1) and the right one (99, 0, 1, 40).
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
  // Collected first, because removing layers during the walk could change the list being iterated.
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
  // Woken last, once the label is in the view tree and the cell's fields are set.
  name->awakeFromNib();
  return cell;
}

ui::Color TextureCVCell::selectionAccentColor() const {
  // Only the dark style uses the named accent; black serves the other styles and also covers a
  // colour that cannot be found.
  if (traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::dark)
    return ui::Color::named("ColorNEON").value_or(ui::Color::black());
  return ui::Color::black();
}

ui::Color TextureCVCell::lineColor() const {
  if (isSelected()) return selectionAccentColor();
  return ui::Color::named("ColorText").value_or(ui::Color::black());
}

// Rebuilds the border lines from scratch. The colour comes from isSelected() rather than from the
// first argument, and a later setSelected() recolours the lines without rebuilding them. Reuse
// removes the lines, so a recycled cell shows none until this runs again.
void TextureCVCell::updateSelectionAppearance(bool, bool isLast) {
  auto bg = bgView.lock();
  if (!bg) return;
  const ui::Color color = lineColor();
  // Old lines go first; otherwise repeated calls would stack them, and a former last cell would
  // keep its right line.
  removeEdges(*bg);
  const cg::Rect b = bg->bounds();
  for (const auto& [edge, name] : kEdges) {
    // Cells in a row each draw their left line, which also closes the cell before. Only the last
    // one needs a right line of its own.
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

// Touches existing lines only, so calling it before updateSelectionAppearance() has no effect.
void TextureCVCell::recolorEdges(const ui::Color& color) {
  auto bg = bgView.lock();
  if (!bg) return;
  for (const auto& l : bg->layer().sublayers())
    if (isEdge(*l)) l->setBackgroundColor(color);
}

void TextureCVCell::setSelected(bool selected) {
  // The base class has to take the new value first, since lineColor() asks isSelected().
  ui::CollectionViewCell::setSelected(selected);
  recolorEdges(lineColor());
}

void TextureCVCell::traitCollectionDidChange() {
  ui::CollectionViewCell::traitCollectionDidChange();
  const ui::UserInterfaceStyle style = traitCollection().userInterfaceStyle;
  // lastStyle_ starts empty, so the first call recolours in any case; after that, trait changes
  // that leave the style alone are ignored.
  const bool changed = !lastStyle_ || *lastStyle_ != style;
  lastStyle_ = style;
  if (changed) recolorEdges(lineColor());
}

void TextureCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  auto bg = bgView.lock();
  if (!bg) return;
  // Layers do not follow the view's autoresizing, so the frames are set again here. Standalone
  // layers animate frame changes implicitly; with actions disabled the lines jump to the new size
  // together with the cell instead of trailing behind it.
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
  // Added after the picture, so the text is drawn on top of it.
  cell->contentView()->addSubview(text);
  cell->backgroundImageView = image;
  cell->label = text;
  text->awakeFromNib();
  return cell;
}

void OGPCVCell::configure() {
  static constexpr const char* kPictures[] = {"explore-edits-1", "explore-edits-2",
                                              "explore-edits-3", "explore-edits-4"};
  // Seeded once per thread and then reused, so successive calls continue one random sequence.
  static thread_local std::mt19937 random{std::random_device{}()};
  // Both bounds are inclusive, so 0 to 3 has to match the four names. The choice is made anew on
  // each call: configuring the same cell again may change its picture, and pictureName_ records
  // the current one.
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

namespace {
constexpr unsigned kFill = ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight;
constexpr double kCellInset = 12;
constexpr double kPresetNameHeight = 24;

// Adds a view of the cell's layout to `parent`, then wakes it as a storyboard would.
template <class V>
std::shared_ptr<V> place(ui::View& parent, std::shared_ptr<V> view, unsigned mask = kFill) {
  view->setAutoresizingMask(mask);
  parent.addSubview(view);
  view->awakeFromNib();
  return view;
}
}  // namespace

std::shared_ptr<ExportDetailTVCell> ExportDetailTVCell::make() {
  auto cell = std::make_shared<ExportDetailTVCell>(Key{});
  cell->init();
  ui::View& content = *cell->contentView();
  // Mask 0 turns autoresizing off for all four views; layoutSubviews() gives them their frames.
  cell->headline = place(content, ZLLabel::make<ZLabelHeader3>(), 0);
  cell->subHeadline = place(content, ZLLabel::make<ZLabelSubHeader>(), 0);
  cell->copyBtn = place(content, MirvokButton::make<ZButtonLink>(), 0);
  cell->lookBtn = place(content, MirvokButton::make<ZButtonLink>(), 0);
  return cell;
}

void ExportDetailTVCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Twelve points are taken off left and right, six off top and bottom. A 200 by 60 cell leaves
  // 176 by 48: the two text lines are 105.6 wide and 24 high, and the buttons start at x = 117.6
  // and 152.8, each 35.2 wide and the full 48 high.
  const cg::Rect b = contentView()->bounds().insetBy(kCellInset, kCellInset / 2);
  const double half = b.height() / 2;
  if (auto v = headline.lock()) v->setFrame(cg::Rect(b.minX(), b.minY(), b.width() * 0.6, half));
  if (auto v = subHeadline.lock())
    v->setFrame(cg::Rect(b.minX(), b.minY() + half, b.width() * 0.6, half));
  if (auto v = copyBtn.lock())
    v->setFrame(cg::Rect(b.minX() + b.width() * 0.6, b.minY(), b.width() * 0.2, b.height()));
  if (auto v = lookBtn.lock())
    v->setFrame(cg::Rect(b.minX() + b.width() * 0.8, b.minY(), b.width() * 0.2, b.height()));
}

std::shared_ptr<MenuKivCVCell> MenuKivCVCell::make() {
  auto cell = std::make_shared<MenuKivCVCell>(Key{});
  cell->init();
  auto image = place(*cell->contentView(), ui::ImageView::make());
  image->setContentMode(ui::ContentMode::scaleAspectFit);
  cell->imageView = image;
  return cell;
}

std::shared_ptr<ShortcutMenuCVCell> ShortcutMenuCVCell::make() {
  auto cell = std::make_shared<ShortcutMenuCVCell>(Key{});
  cell->init();
  auto label = place(*cell->contentView(), ZLLabel::make<ZLabelSubHeaderSmall>());
  label->setTextAlignment(ui::TextAlignment::center);
  cell->menuLabel = label;
  return cell;
}

std::shared_ptr<PresetCell> PresetCell::make() {
  auto cell = std::make_shared<PresetCell>(Key{});
  cell->init();
  ui::View& content = *cell->contentView();
  // The order of these calls is the stacking order: the picture lies at the back, the fade covers
  // it, the name label sits on its strip, and the borders and addedView come above them.
  auto image = place(content, ui::ImageView::make());
  image->setContentMode(ui::ContentMode::scaleAspectFill);
  image->setClipsToBounds(true);
  cell->presetImageView = image;
  cell->fadeView = place(content, ui::View::make());
  cell->plusImageView = place(content, ui::ImageView::make(ui::Image::systemNamed("plus")), 0);
  cell->presetNameBgView = place(content, ui::View::make(), 0);
  cell->presetLabel = place(content, ZLLabel::make<ZLabelSubHeaderSmallSerif>(), 0);
  cell->borderView = place(content, ui::View::make());
  cell->bigBorderView = place(content, ui::View::make());
  cell->addedView = place(content, ui::View::make(), 0);
  return cell;
}

void PresetCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  // The name strip takes the bottom 24 points. In an 80 by 100 cell it starts at y = 76, the plus
  // is a 24-point square at (28, 38), and addedView is a 10-point square at (64, 6), leaving 6
  // points to the top and right edges.
  const cg::Rect name(0, b.height() - kPresetNameHeight, b.width(), kPresetNameHeight);
  if (auto v = presetNameBgView.lock()) v->setFrame(name);
  if (auto v = presetLabel.lock()) v->setFrame(name.insetBy(4, 0));
  if (auto v = plusImageView.lock())
    v->setFrame(cg::Rect(b.midX() - kPresetNameHeight / 2, b.midY() - kPresetNameHeight / 2,
                         kPresetNameHeight, kPresetNameHeight));
  if (auto v = addedView.lock()) v->setFrame(cg::Rect(b.width() - 16, 6, 10, 10));
}

std::shared_ptr<HomeMenuCVCell> HomeMenuCVCell::make() {
  auto cell = std::make_shared<HomeMenuCVCell>(Key{});
  cell->init();
  cell->menuBtn = place(*cell->contentView(), MirvokButton::make<ZButtonMenuBox>());
  return cell;
}

std::shared_ptr<CamFilterCVCell> CamFilterCVCell::make() {
  auto cell = std::make_shared<CamFilterCVCell>(Key{});
  cell->init();
  auto bg = place(*cell->contentView(), ui::View::make());
  cell->bgView = bg;
  // The label is a child of bg, not of the content view, so it moves and hides with the
  // background.
  cell->filterLabel = place(*bg, MirvokLabel::make<LLabelBody>());
  return cell;
}

std::shared_ptr<QuickPresetTVCell> QuickPresetTVCell::make() {
  auto cell = std::make_shared<QuickPresetTVCell>(Key{});
  cell->init();
  ui::View& content = *cell->contentView();
  auto image = place(content, ui::ImageView::make(), 0);
  image->setContentMode(ui::ContentMode::scaleAspectFill);
  image->setClipsToBounds(true);
  cell->presetImage = image;
  cell->nameLabel = place(content, ZLLabel::make<ZLabelHeader3>(), 0);
  return cell;
}

void QuickPresetTVCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds().insetBy(kCellInset, kCellInset / 2);
  // The picture is a square as high as the inset row. A 300 by 60 cell leaves 276 by 48: the
  // picture is 48 wide at x = 12, and the name starts at 72 with 276 - 48 - 12 = 216. The max
  // keeps that width from going negative in a narrow cell.
  const double side = b.height();
  if (auto v = presetImage.lock()) v->setFrame(cg::Rect(b.minX(), b.minY(), side, side));
  if (auto v = nameLabel.lock())
    v->setFrame(cg::Rect(b.minX() + side + kCellInset, b.minY(),
                         std::max(0.0, b.width() - side - kCellInset), side));
}

std::shared_ptr<MenuCVCell> MenuCVCell::make() {
  auto cell = std::make_shared<MenuCVCell>(Key{});
  cell->init();
  cell->menuButton = place(*cell->contentView(), MirvokButton::make<ZButtonMenuBox>());
  return cell;
}

namespace {
constexpr double kEditNameHeight = 20;
}  // namespace

std::shared_ptr<EditCVCell> EditCVCell::make() {
  auto cell = std::make_shared<EditCVCell>(Key{});
  cell->init();
  // All other views go inside this wrapper, so their frames are in its coordinates and the layout
  // below reads its bounds.
  auto wrapper = place(*cell->contentView(), ui::View::make());
  cell->wrapperView = wrapper;
  auto image = place(*wrapper, ui::ImageView::make(), 0);
  image->setContentMode(ui::ContentMode::scaleAspectFill);
  image->setClipsToBounds(true);
  cell->editImageView = image;
  cell->editOverlayView = place(*wrapper, ui::View::make(), 0);
  auto name = place(*wrapper, ZLLabel::make<ZLabelSubHeaderSmallSerif>(), 0);
  name->setTextAlignment(ui::TextAlignment::center);
  cell->editNameLabel = name;
  cell->loading = place(*wrapper, ui::ActivityIndicatorView::make(), 0);
  return cell;
}

void EditCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  auto wrapper = wrapperView.lock();
  if (!wrapper) return;
  const cg::Rect b = wrapper->bounds();
  // The name gets the bottom 20 points: 100 by 120 gives a picture 100 high and the name at y =
  // 100. At a height of 15 the picture shrinks to zero and the name takes all 15.
  const cg::Rect picture(0, 0, b.width(), std::max(0.0, b.height() - kEditNameHeight));
  if (auto v = editImageView.lock()) v->setFrame(picture);
  if (auto v = editOverlayView.lock()) v->setFrame(picture);
  if (auto v = editNameLabel.lock())
    v->setFrame(cg::Rect(0, picture.maxY(), b.width(), b.height() - picture.height()));
  // Only the centre is set, so the indicator keeps its own size.
  if (auto v = loading.lock()) v->setCenter({picture.midX(), picture.midY()});
}

// The overlay is built on the first request to show it, then kept and merely hidden or shown.
// Asking to hide it before it exists does nothing, and if the host view is gone nothing is built.
void EditCVCell::showResetOverlay(bool show) {
  if (show && !resetOverlayView) {
    auto overlayHost = editOverlayView.lock();
    if (!overlayHost) return;
    auto overlay = ui::View::make(overlayHost->bounds());
    overlay->setBackgroundColor(ui::Color::black().withAlphaComponent(0.5));
    // Lets touches pass through to the views beneath.
    overlay->setUserInteractionEnabled(false);
    // The overlay starts at the host's current bounds; the mask lets it follow later size changes,
    // as layoutSubviews() does not set its frame.
    overlay->setAutoresizingMask(kFill);
    auto icon = ui::ImageView::make(ui::Image::named("icon-reset-edit"));
    icon->setContentMode(ui::ContentMode::center);
    icon->setFrame(overlay->bounds());
    icon->setAutoresizingMask(kFill);
    overlay->addSubview(icon);
    // Index 0 puts it behind whatever else the host view contains.
    overlayHost->insertSubview(overlay, 0);
    resetOverlayView = overlay;
  }
  if (resetOverlayView) resetOverlayView->setHidden(!show);
}

void EditCVCell::prepareForReuse() {
  ui::CollectionViewCell::prepareForReuse();
  // Hidden rather than removed, so the next item starts without the overlay and a later
  // showResetOverlay(true) can use it again.
  if (resetOverlayView) resetOverlayView->setHidden(true);
}

}  // namespace mirvok
