/*
 * Shows the applied edits as a sheet with a list and passes the user's choices to a host it holds
 * weakly. The rows in edits have to be filled in before present(), which sizes the sheet from
 * their number, and before the view loads, which picks the empty state from them. A single removal
 * tells the host first and then erases the sheet's own row; removing the whole list reads the rows
 * anew from the host. Both end in a reload, because the Remove buttons carry row numbers.
 */
#include "editor/photo/StackVC.h"

#include <string>

#include "editor/photo/EditorLayout.h"
#include "editor/photo/EditorViews.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/PresentationController.h"
#include "render/photo/TextCharacters.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

using editor::place;
constexpr double kMargin = 20;
constexpr double kIconSize = 28;
// The list starts here, below the title (16 to 44) and the header buttons (12 to 48).
constexpr double kHeaderHeight = 56;
constexpr double kButtonHeight = 52;
constexpr double kButtonGap = 12;
constexpr unsigned kFill = ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight;

}  // namespace

// The cell's members are weak pointers; the content view owns the subviews placed in it.
std::shared_ptr<StackTVCell> StackTVCell::make() {
  auto cell = std::make_shared<StackTVCell>(Key{});
  cell->init();
  cell->build();
  ui::View& content = *cell->contentView();
  auto icon = place(content, ui::ImageView::make());
  icon->setContentMode(ui::ContentMode::scaleAspectFit);
  cell->iconImageView = icon;
  cell->toolLabel = place(content, ZLLabel::make<ZLabelHeader3>());
  cell->amountLabel = place(content, ZLLabel::make<ZLabelSubHeader>());
  auto remove = place(content, MirvokButton::make<ZButtonLink>());
  remove->setTitle(std::string("Remove"));
  remove->underlineTitle();
  cell->removeButton = remove;
  return cell;
}

void StackTVCell::layoutSubviews() {
  // The base class lays out first, since the frames below come from the content view's bounds.
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  const double removeWidth = 80;
  if (auto v = iconImageView.lock())
    v->setFrame(cg::Rect(kMargin, (b.height() - kIconSize) / 2, kIconSize, kIconSize));
  const double textX = kMargin + kIconSize + 12;
  // In a row 390 wide the text starts at 60 and gets 390 - 60 - 80 - 20 = 230 points, ending at
  // 290 where the Remove button begins. A very narrow row gives 0, not a negative width.
  const double textWidth = std::max(0.0, b.width() - textX - removeWidth - kMargin);
  if (auto v = toolLabel.lock()) v->setFrame(cg::Rect(textX, 14, textWidth, 24));
  if (auto v = amountLabel.lock()) v->setFrame(cg::Rect(textX, 40, textWidth, 20));
  if (auto v = removeButton.lock())
    v->setFrame(cg::Rect(b.width() - kMargin - removeWidth, 0, removeWidth, b.height()));
}

std::shared_ptr<StackVC> StackVC::make() {
  auto vc = std::shared_ptr<StackVC>(new StackVC());
  vc->storyboardIdentifier = kIdentifier;
  // present() sets the height through the sheet controller, which goes with this style.
  vc->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  return vc;
}

void StackVC::registerScene() {
  // The factory goes through make(), so a sheet built from the storyboard has the same identifier
  // and style.
  ui::Storyboard::registerScene(kStoryboard, kIdentifier, [] { return make(); });
}

void StackVC::present(const std::shared_ptr<StackVC>& sheet, ui::ViewController& presenter) {
  // The resolver gets copies of the numbers. It doesn't refer to the sheet, and its row count
  // stays that of the moment of presentation when rows are removed later.
  const int64_t rows = int64_t(sheet->edits.size());
  const double topMargin = compactSheetHeights(presenter).first;
  if (auto* controller = sheet->sheetPresentationController()) {
    controller->detents = {ui::Detent::custom(
        "", [rows, topMargin](const ui::DetentResolutionContext& c) -> std::optional<double> {
          return editor::stackSheetHeight(rows, c.maximumDetentValue, topMargin);
        })};
  }
  presenter.present(sheet, true);
}

void StackVC::loadView() {
  auto root = ui::View::make();
  root->setBackgroundColor(ui::Color::named("ColorBackground"));
  auto main = place(*root, ui::View::make());
  main->setAutoresizingMask(kFill);
  mainView = main;

  auto title = place(*main, ZLLabel::make<ZLabelHeader3>());
  title->setText("Applied edits");
  // No member holds the title; viewDidLayoutSubviews() finds it by this tag.
  title->setTag(1);
  auto close = place(*main, MirvokButton::make<ZButtonLink>(), "stackCloseButton");
  close->setTitle(std::string("Close"));
  close->underlineTitle();
  closeButton = close;
  auto removeAll = place(*main, MirvokButton::make<ZButtonLink>(), "stackRemoveAllButton");
  removeAll->setTitle(std::string("Remove all"));
  removeAll->underlineTitle();
  removeAllButton = removeAll;

  auto table = place(*main, ui::TableView::make(), "stackTable");
  table->registerCell(StackTVCell::kReuseIdentifier, [] { return StackTVCell::make(); });
  stackTableView = table;
  auto feedback = place(*main, ZLLabel::make<ZLabelBody>(), "stackEmptyLabel");
  feedback->setText("No edits applied yet.");
  feedback->setTextAlignment(ui::TextAlignment::center);
  feedbackLabel = feedback;

  auto save = place(*main, MirvokButton::make<ZButtonCTA>(), "stackSavePresetButton");
  save->setTitle(std::string("Save as preset"));
  saveAsPresetBtn = save;
  auto share = place(*main, MirvokButton::make<ZButtonCTA>(), "stackShareButton");
  share->setTitle(std::string("Share edit"));
  shareEditBtn = share;

  // The buttons own these actions and the controller's view owns the buttons, so a strong pointer
  // here would keep the sheet alive in a cycle.
  auto weak = std::weak_ptr<StackVC>(std::static_pointer_cast<StackVC>(shared_from_this()));
  close->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->closeTap();
  });
  removeAll->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->removeAllTap();
  });
  save->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->saveAsPreset();
  });
  share->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->shareEdit();
  });
  // Until this call the local pointer is what keeps the view tree alive.
  setView(root);
}

void StackVC::viewDidLoad() {
  if (auto table = stackTableView.lock()) {
    auto self = std::static_pointer_cast<StackVC>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  }
  showEmptyState(edits.empty());
  // Asked once, at load. The hidden state also decides whether layout reserves a button row;
  // without a host both buttons keep their default visibility.
  if (auto h = host.lock()) {
    if (auto b = saveAsPresetBtn.lock()) b->setHidden(!h->canSaveAsPreset());
    if (auto b = shareEditBtn.lock()) b->setHidden(!h->canShareEdit());
  }
}

void StackVC::viewDidLayoutSubviews() {
  auto main = mainView.lock();
  if (!main) return;
  const cg::Rect b = main->bounds();
  const double width = b.width() - 2 * kMargin;
  if (auto title = main->viewWithTag(1)) title->setFrame(cg::Rect(kMargin, 16, width / 2, 28));
  if (auto v = closeButton.lock()) v->setFrame(cg::Rect(b.width() - kMargin - 70, 12, 70, 36));
  // With a width of 390 this button spans 180 to 290 and Close spans 300 to 370, so 10 points lie
  // between them.
  if (auto v = removeAllButton.lock())
    v->setFrame(cg::Rect(b.width() - kMargin - 190, 12, 110, 36));
  double bottom = b.height() - kMargin;
  auto save = saveAsPresetBtn.lock();
  auto share = shareEditBtn.lock();
  const bool showsButtons = (save && !save->isHidden()) || (share && !share->isHidden());
  if (showsButtons) {
    // At a width of 390, half is (350 - 12) / 2 = 169: Save spans 20 to 189 and Share 201 to 370.
    // If one is hidden, the other keeps its half.
    const double half = (width - kButtonGap) / 2;
    if (save) save->setFrame(cg::Rect(kMargin, bottom - kButtonHeight, half, kButtonHeight));
    if (share)
      share->setFrame(
          cg::Rect(kMargin + half + kButtonGap, bottom - kButtonHeight, half, kButtonHeight));
    // Moves the list's end above the buttons. For a height of 600, bottom goes from 580 to 516 and
    // the list is 460 high; without buttons it would be 524.
    bottom -= kButtonHeight + kButtonGap;
  }
  const cg::Rect list(0, kHeaderHeight, b.width(), std::max(0.0, bottom - kHeaderHeight));
  if (auto v = stackTableView.lock()) v->setFrame(list);
  if (auto v = feedbackLabel.lock())
    v->setFrame(cg::Rect(kMargin, list.minY() + 24, width, 24));
}

// The table isn't hidden; with no rows it is blank, and the label shows in its place.
void StackVC::showEmptyState(bool empty) {
  if (auto label = feedbackLabel.lock()) label->setHidden(!empty);
  if (auto button = removeAllButton.lock()) button->setEnabled(!empty);
}

int64_t StackVC::numberOfRows(ui::TableView&, int64_t) { return int64_t(edits.size()); }

std::optional<double> StackVC::heightForRow(ui::TableView&, const ui::IndexPath&) {
  return editor::kStackRowHeight;
}

std::shared_ptr<ui::TableViewCell> StackVC::cellForRow(ui::TableView& table,
                                                        const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<StackTVCell>(
      table.dequeueReusableCell(StackTVCell::kReuseIdentifier, ip));
  // A row outside edits gets a plain cell, so the vector isn't read past its end.
  if (!cell || ip.row() < 0 || size_t(ip.row()) >= edits.size()) return ui::TableViewCell::make();
  const StackEdits& edit = edits[size_t(ip.row())];
  if (auto v = cell->iconImageView.lock()) v->setImage(edit.icon);
  if (auto v = cell->toolLabel.lock()) v->setText(edit.edits);
  if (auto v = cell->amountLabel.lock()) {
    v->setText(uppercased(edit.amount));
    if (auto muted = ui::Color::named("ColorMuted")) v->setTextColor(*muted);
  }
  if (auto button = cell->removeButton.lock()) {
    // removeTap() reads the row from this tag, so it is set again whenever the cell is filled for
    // another row.
    button->setTag(ip.row());
    button->setAccessibilityIdentifier("stackRemove." + std::to_string(ip.row()));
    // A reused cell still has its earlier action; without this, one tap would call removeTap()
    // more than once.
    button->removeAllActions();
    auto weak = std::weak_ptr<StackVC>(std::static_pointer_cast<StackVC>(shared_from_this()));
    button->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control& sender) {
      if (auto self = weak.lock()) self->removeTap(sender);
    });
  }
  cell->setAccessibilityIdentifier("stackRow." + std::to_string(ip.row()));
  return cell;
}

void StackVC::didSelectRow(ui::TableView&, const ui::IndexPath& ip) {
  auto h = host.lock();
  if (!h || ip.row() < 0 || size_t(ip.row()) >= edits.size()) return;
  // A copy, so the row stays valid even if the host changes edits during the call.
  const StackEdits row = edits[size_t(ip.row())];
  // When the host returns false the sheet stays open.
  if (h->openTool(ip.row(), row)) dismiss(true);
}

void StackVC::closeTap() { dismiss(true); }

void StackVC::removeTap(const ui::Control& sender) {
  auto h = host.lock();
  const int64_t index = sender.tag();
  if (!h || index < 0 || size_t(index) >= edits.size()) return;
  const StackEdits row = edits[size_t(index)];
  // The host is told before the local erase, while the index still names the same row in edits.
  h->removeEdit(index, row);
  edits.erase(edits.begin() + index);
  // The reload numbers the buttons anew. After row 1 of 3 is removed, the old row 2 must carry tag
  // 1; with its old tag the bounds check would ignore the tap.
  if (auto table = stackTableView.lock()) table->reloadData();
  if (edits.empty()) {
    showEmptyState(true);
    dismissLater();
  }
}

void StackVC::removeAllTap() {
  auto h = host.lock();
  if (!h) return;
  h->removeAllEdits();
  // The host's answer decides what is left, so an edit it keeps still shows and holds back the
  // empty state.
  edits = h->stackEdits();
  if (auto table = stackTableView.lock()) table->reloadData();
  showEmptyState(edits.empty());
  dismissLater();
}

void StackVC::dismissLater() {
  // The sheet stays until it has closed; it never keeps its host alive.
  fnd::DispatchQueue::main()->asyncAfter(
      kCloseDelay, [self = std::static_pointer_cast<StackVC>(shared_from_this())] {
        // The user may have closed the sheet during the delay; it then has no presenter and there
        // is nothing to dismiss.
        if (self->presentingViewController()) self->dismiss(true);
      });
}

void StackVC::saveAsPreset() {
  // The sheet hands itself over and doesn't dismiss here, so closing it is left to the host.
  if (auto h = host.lock()) h->saveEditAsPreset(*this);
}

void StackVC::shareEdit() {
  if (auto h = host.lock()) h->shareEdit(*this);
}

}  // namespace mirvok
