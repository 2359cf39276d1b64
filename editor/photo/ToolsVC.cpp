/*
 * Shows the photo tools as a horizontal strip and opens the panel of the tool that is picked. A
 * tap or a "preptool" notification leads to selectTool(), which hides the old panel, fills the new
 * one and asks the editor to open it. Other notifications reload, scroll or switch the strip. The
 * strip's contents follow `selectedTools`, which picks one of three lists, so the strip has to be
 * reloaded after it changes. The editor is held weakly through `rootVC`, and selecting a tool does
 * nothing without it.
 */
#include "editor/photo/ToolsVC.h"

#include <any>

#include "editor/photo/DrawingView.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/EditorViews.h"
#include "editor/photo/ToolPanelSetup.h"
#include "platform/foundation/Logger.h"
#include "render/photo/GetLTool.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

constexpr double kIconSize = 40;
constexpr double kIndicatorSize = 8;
constexpr double kLabelHeight = 16;

}  // namespace

// Builds the cell's three subviews once; later reuse only changes their contents. The cell's own
// pointers to them are weak, so it is the view hierarchy that keeps them alive.
std::shared_ptr<ToolCVCell> ToolCVCell::make() {
  auto cell = std::shared_ptr<ToolCVCell>(new ToolCVCell());
  cell->init();
  auto& content = *cell->contentView();
  auto icon = editor::place(content, ui::ImageView::make());
  icon->setContentMode(ui::ContentMode::scaleAspectFit);
  cell->iconImageView = icon;
  auto label = editor::place(content, ZLLabel::make<ZLabelSubHeaderSmall>());
  label->setTextAlignment(ui::TextAlignment::center);
  cell->toolLabel = label;
  auto indicator = editor::place(content, ui::ImageView::make());
  indicator->setHidden(true);
  cell->activeToolIcon = indicator;
  return cell;
}

void ToolCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const cg::Rect b = bounds();
  // Icon, an 8-point gap and label form a block 64 high, centred vertically. In a cell 80 high the
  // icon starts at 8 and the label at 56, leaving 8 below it.
  const double iconY = (b.height() - kIconSize - kLabelHeight - 8) / 2;
  if (auto v = iconImageView.lock())
    v->setFrame(cg::Rect((b.width() - kIconSize) / 2, iconY, kIconSize, kIconSize));
  if (auto v = toolLabel.lock()) v->setFrame(cg::Rect(0, iconY + kIconSize + 8, b.width(), kLabelHeight));
  // The indicator starts at the icon's right edge and straddles its top: in a cell 70 wide the
  // icon spans 15 to 55, and the indicator 55 to 63.
  if (auto v = activeToolIcon.lock())
    v->setFrame(cg::Rect((b.width() + kIconSize) / 2, iconY - kIndicatorSize / 2, kIndicatorSize,
                         kIndicatorSize));
}

namespace {

struct Lists {
  ToolsVC::Tools basics, effects, textures;
};

Lists freshLists() {
  GetLTool catalogue;
  return {catalogue.basics(), catalogue.effects(), catalogue.textures()};
}

}  // namespace

std::shared_ptr<ToolsVC> ToolsVC::make() { return std::shared_ptr<ToolsVC>(new ToolsVC()); }

// Each list comes from its own freshLists() call, so the initialisers don't depend on the order in
// which the members are declared.
ToolsVC::ToolsVC()
    : allBasics([] { return freshLists().basics; }()),
      allEffects([] { return freshLists().effects; }()),
      allTextures([] { return freshLists().textures; }()) {}

ToolsVC::~ToolsVC() = default;

// Basics leaves the switch and shares the final return, so that a value outside the enumeration
// also gives a valid list.
const ToolsVC::Tools& ToolsVC::tools(PhotoToolCategory category) const {
  switch (category) {
    case PhotoToolCategory::effects:
      return allEffects;
    case PhotoToolCategory::textures:
      return allTextures;
    case PhotoToolCategory::basics:
      break;
  }
  return allBasics;
}

// The single place that maps `selectedTools` to a list: 1 is effects, 2 is textures and anything
// else is basics. The item count, cells, taps and centring all go through it, so they agree on
// what an index means.
const ToolsVC::Tools& ToolsVC::currentTools() const {
  if (selectedTools == 2) return tools(PhotoToolCategory::textures);
  if (selectedTools == 1) return tools(PhotoToolCategory::effects);
  return tools(PhotoToolCategory::basics);
}

void ToolsVC::loadView() {
  auto root = ui::View::make();
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  auto strip = ui::CollectionView::make({}, layout);
  strip->setAccessibilityIdentifier("toolsCollectionView");
  strip->showsHorizontalScrollIndicator = false;
  strip->setBackgroundColor(ui::Color::clear());
  strip->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
  // The cell type must be registered before the strip asks for its first cell, because
  // cellForItem() dequeues by this identifier.
  strip->registerCell(ToolCVCell::kReuseIdentifier, [] { return ToolCVCell::make(); });
  root->addSubview(strip);
  toolsCollectionView = strip;
  setView(root);
}

// Needs an object already owned by a shared_ptr, since shared_from_this() throws otherwise; don't
// call it from the constructor. The handler captures a weak pointer because `observers_` belongs
// to this object, and a strong one could keep the controller alive through its own observers.
void ToolsVC::observe(const std::string& name,
                      std::function<void(ToolsVC&, const fnd::Notification&)> handler) {
  std::weak_ptr<ToolsVC> weak = std::static_pointer_cast<ToolsVC>(shared_from_this());
  observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
      name, nullptr, nullptr, [weak, handler](const fnd::Notification& n) {
        if (auto s = weak.lock()) handler(*s, n);
      }));
}

namespace {

// Null if the key is absent or the stored type isn't exactly T. A text posted as `const char*`,
// for instance, isn't found as std::string. The pointer refers into the notification, so don't
// keep it after the handler returns.
template <class T>
const T* userInfoValue(const fnd::Notification& n, const std::string& key) {
  auto it = n.userInfo.find(key);
  return it == n.userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
}

}  // namespace

void ToolsVC::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<ToolsVC>(shared_from_this());
  if (auto strip = toolsCollectionView.lock()) {
    strip->setFrame(view()->bounds());
    strip->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    strip->setDelegate(self);
  }
  observe("loadToolCV", [](ToolsVC& s, const fnd::Notification&) { s.loadToolCV(); });
  observe("scrollToolCV", [](ToolsVC& s, const fnd::Notification& n) {
    // A missing or wrongly typed flag counts as false, so the strip then jumps without animation.
    const bool* animated = userInfoValue<bool>(n, "animated");
    s.scrollToolCV(animated && *animated);
  });
  observe("centerToolCV", [](ToolsVC& s, const fnd::Notification& n) {
    if (const auto* id = userInfoValue<std::string>(n, "toolId")) s.centerToolCV(*id);
  });
  observe("fxSelectedTrue", [](ToolsVC& s, const fnd::Notification&) { s.fxSelectedTrue(); });
  observe("fxSelectedFalse", [](ToolsVC& s, const fnd::Notification&) { s.fxSelectedFalse(); });
  observe("textureSelected", [](ToolsVC& s, const fnd::Notification&) { s.textureSelected(); });
  // Opens a tool without a tap on the strip. The sender must post a `std::shared_ptr<LTool>`; any
  // other type, or a null pointer, is ignored. Unlike didSelectItem(), this doesn't scroll to the
  // tool.
  observe("preptool", [](ToolsVC& s, const fnd::Notification& n) {
    const auto* tool = userInfoValue<std::shared_ptr<LTool>>(n, "tool");
    if (!tool || !*tool) return;
    fnd::print((*tool)->id.value_or(""));
    s.selectTool(**tool);
  });
}

void ToolsVC::loadToolCV() {
  if (auto strip = toolsCollectionView.lock()) strip->reloadData();
}

void ToolsVC::scrollToolCV(bool animated) {
  auto strip = toolsCollectionView.lock();
  // Item 0 of section 0 has to exist before it can be scrolled to, and the list may be empty or
  // not loaded yet.
  if (!strip || strip->numberOfSections() < 1 || strip->numberOfItems(0) < 1) return;
  strip->scrollToItem({0, 0}, ui::CollectionView::ScrollPosition::centeredHorizontally, animated);
}

// Searches only the list now shown. Tools without an id are passed over, and an unknown id leaves
// the strip where it is.
void ToolsVC::centerToolCV(const std::string& toolId) {
  auto strip = toolsCollectionView.lock();
  if (!strip) return;
  const auto& tools = currentTools();
  for (size_t i = 0; i < tools.size(); ++i)
    if (tools[i]->id && *tools[i]->id == toolId) {
      strip->scrollToItem({0, int64_t(i)}, ui::CollectionView::ScrollPosition::centeredHorizontally,
                          true);
      return;
    }
}

// The order matters: the previous panel is hidden, the new one filled, the view laid out with the
// new contents, and only then is the panel opened.
void ToolsVC::selectTool(const LTool& tool) {
  auto editor = rootVC.lock();
  if (!editor) return;
  const std::string id = tool.id.value_or("");
  editor->selectedTool = id;
  // A true result reloads the strip, so that cellForItem() works out the tool's indicator again.
  if (markToolBadgeSeen(EditMedia::photo, id)) loadToolCV();
  // "Adjust" skips the hiding and layout steps, so panels visible before stay as they were until
  // openToolPanel() runs.
  if (id == "Adjust") {
    configureToolPanel(tool);
    editor->openToolPanel();
    return;
  }
  ui::View::performWithoutAnimation([&] { hideToolPanels(); });
  configureToolPanel(tool);
  editor->view()->layoutIfNeeded();
  editor->openToolPanel();
}

// Puts every tool panel out of sight, together with the mask toolbar, the mask overlay and the two
// indicator images. It only changes visibility; the edit and the start values stay untouched.
void ToolsVC::hideToolPanels() {
  auto editor = rootVC.lock();
  if (!editor) return;
  editor->updateStackButton();
  const auto& p = editor->toolPanels;
  if (auto v = p.maskToolbarView.lock()) v->setHidden(true);
  if (auto image = editor->previewImageView.lock())
    if (auto overlay = image->viewWithTag(DrawingView::kTag)) {
      overlay->setHidden(true);
      // Interaction is switched off along with visibility, so code that brings the overlay back
      // for painting has to restore both.
      overlay->setUserInteractionEnabled(false);
    }
  for (const auto& v : {p.basicToolView.lock(), p.twoSliderToolView.lock(), p.grainView.lock(),
                        editor->textureView.lock(), p.colorToneView.lock(), p.hslView.lock()})
    if (v) v->setHidden(true);
  // A separate loop, because a braced list needs one element type and these are image views.
  // Outlets that no longer exist lock to null and are skipped.
  for (const auto& v : {p.directionImageView.lock(), p.basicSliderImageIndicator.lock()})
    if (v) v->setHidden(true);
  editor->view()->layoutIfNeeded();
}

int64_t ToolsVC::numberOfItems(ui::CollectionView&, int64_t) {
  return int64_t(currentTools().size());
}

std::shared_ptr<ui::CollectionViewCell> ToolsVC::cellForItem(ui::CollectionView& strip,
                                                             const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<ToolCVCell>(
      strip.dequeueReusableCell(ToolCVCell::kReuseIdentifier, ip));
  const auto& tools = currentTools();
  // An index beyond the current list, or a cell of another type, gets a plain empty cell, so the
  // strip always receives something to show.
  if (!cell || ip.item < 0 || size_t(ip.item) >= tools.size()) return ui::CollectionViewCell::make();
  const LTool& tool = *tools[size_t(ip.item)];
  cell->setAccessibilityIdentifier("tool." + tool.id.value_or(""));
  if (auto label = cell->toolLabel.lock()) label->setText(uppercased(tool.shortName.value_or("")));
  if (auto icon = cell->iconImageView.lock()) icon->setImage(tool.icon);
  auto indicator = cell->activeToolIcon.lock();
  if (!indicator) return cell;
  const std::string id = tool.id.value_or("");
  // A badge takes precedence over the changed mark: both use the same image view, and the early
  // return leaves the badge in place.
  if (auto badge = newToolBadge(EditMedia::photo, id)) {
    indicator->setImage(ui::Image::named(toolBadgeImageName(*badge)));
    indicator->setHidden(false);
    return cell;
  }
  indicator->setImage(ui::Image::named("icon-activetool"));
  auto editor = rootVC.lock();
  // Empty if there is no loaded photo or toolIsChanged() has no answer for this id; both count as
  // unchanged. The hidden flag is set either way, because a reused cell may still show the mark of
  // another tool.
  const auto changed = editor && editor->kivEditor
                           ? editor::toolIsChanged(id, *editor->kivEditor->adjustments)
                           : std::optional<bool>{};
  if (!changed) fnd::print("Nooting to activate");
  indicator->setHidden(!changed.value_or(false));
  return cell;
}

void ToolsVC::didSelectItem(ui::CollectionView& strip, const ui::IndexPath& ip) {
  const auto& tools = currentTools();
  if (ip.item < 0 || size_t(ip.item) >= tools.size()) return;
  // Copies the shared pointer, so the tool stays alive while selectTool() works with a reference
  // to it.
  const auto tool = tools[size_t(ip.item)];
  selectTool(*tool);
  // Scrolls last, since selectTool() may reload the strip.
  strip.scrollToItem(ip, ui::CollectionView::ScrollPosition::centeredHorizontally, false);
}

std::optional<cg::Size> ToolsVC::sizeForItem(ui::CollectionView&, const ui::IndexPath&) {
  return cg::Size{kItemWidth, kItemHeight};
}

std::optional<double> ToolsVC::minimumLineSpacing(ui::CollectionView&, int64_t) {
  return kLineSpacing;
}

}  // namespace mirvok
