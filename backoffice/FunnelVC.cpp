/*
 * Shows a funnel table with one five-line cell per entry of summaryData. startListening passes
 * each result for "users" to handleUsersSnapshot, which converts the documents, summarises them
 * with makeSummaries and reloads the table. cellForRow then turns a summary into display texts
 * through funnelRow. FunnelTVCell creates its labels in make and stacks them in layoutSubviews.
 */
#include "backoffice/FunnelVC.h"

#include "analytics/AnalyticsConsole.h"
#include "backoffice/BackOfficeScreens.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Color.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr const char* kCell = "funnelCell";
constexpr double kInset = 12;
constexpr double kRowHeight = 150;

// Returns the view with its concrete type, so the caller can store it in a typed weak field. The
// parent has to hold the view by then, since the returned pointer is only a temporary in make.
template <class V>
std::shared_ptr<V> placed(ui::View& parent, std::shared_ptr<V> view) {
  parent.addSubview(view);
  view->awakeFromNib();
  return view;
}

}  // namespace

std::shared_ptr<FunnelTVCell> FunnelTVCell::make() {
  // make_shared needs a public constructor; the protected Key keeps code outside the class family
  // from calling it.
  auto cell = std::make_shared<FunnelTVCell>(Key{});
  cell->init();
  ui::View& content = *cell->contentView();
  // The order of these calls is the order of the lines from top to bottom, because layoutSubviews
  // walks the subviews in turn.
  cell->appVersion = placed(content, ZLLabel::make<ZLabelHeader2>());
  cell->firstOpen = placed(content, ZLLabel::make<ZLabelSubHeader>());
  cell->picAdded = placed(content, ZLLabel::make<ZLabelSubHeader>());
  cell->saveEdit = placed(content, ZLLabel::make<ZLabelSubHeader>());
  cell->exportedPic = placed(content, ZLLabel::make<ZLabelSubHeader>());
  return cell;
}

void FunnelTVCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds().insetBy(kInset, kInset / 2);
  // The 5 matches the five labels added in make, so a further label needs a new divisor. At a
  // content height of 150 the inset takes 6 from top and bottom, leaving 138, or 27.6 a line.
  const double line = b.height() / 5;
  double y = b.minY();
  for (const auto& label : contentView()->subviews()) {
    label->setFrame(cg::Rect(b.minX(), y, b.width(), line));
    y += line;
  }
}

std::shared_ptr<FunnelVC> FunnelVC::make() { return std::shared_ptr<FunnelVC>(new FunnelVC()); }

void FunnelVC::viewDidLoad() {
  keepBackOfficeScreenLight(*this);
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto table = ui::TableView::make();
  table->setAccessibilityIdentifier("funnel.table");
  table->rowHeight = kRowHeight;
  table->setDataSource(
      std::weak_ptr<ui::TableViewDataSource>(std::static_pointer_cast<FunnelVC>(shared_from_this())));
  table->registerCell(kCell, [] { return FunnelTVCell::make(); });
  funnelTV = table;
  addContent({table}, "funnel");
}

std::shared_ptr<svc::ListenerRegistration> FunnelVC::startListening() {
  const auto db = svc::DocumentDatabase::shared();
  if (!db) return nullptr;
  // The weak capture keeps the listener from holding the screen alive; a result that arrives after
  // the screen is gone is dropped.
  std::weak_ptr<FunnelVC> weak = std::static_pointer_cast<FunnelVC>(shared_from_this());
  return db->collection("users").order("app_version").addSnapshotListener(
      [weak](const svc::QuerySnapshot* snapshot, const svc::DocumentDatabaseError* error) {
        if (const auto self = weak.lock()) self->handleUsersSnapshot(snapshot, error);
      });
}

void FunnelVC::handleUsersSnapshot(const svc::QuerySnapshot* snapshot,
                                   const svc::DocumentDatabaseError* error) {
  // Returning early leaves summaryData and the visible rows as the last good snapshot made them.
  if (error || !snapshot) {
    if (error) fnd::print(console::kErrorFetchingDocument + error->localizedDescription());
    return;
  }
  // The summaries are rebuilt from the whole snapshot rather than added to, so a document
  // delivered again is not counted twice.
  std::vector<AppVersionUsers> users;
  for (const auto& doc : snapshot->documents) users.push_back(AppVersionUsers::from(doc));
  summaryData = makeSummaries(users);
  if (auto table = funnelTV.lock()) table->reloadData();
}

int64_t FunnelVC::numberOfRows(ui::TableView&, int64_t) {
  return static_cast<int64_t>(summaryData.size());
}

std::shared_ptr<ui::TableViewCell> FunnelVC::cellForRow(ui::TableView& table,
                                                        const ui::IndexPath& ip) {
  const auto cell = std::dynamic_pointer_cast<FunnelTVCell>(table.dequeueReusableCell(kCell, ip));
  if (!cell) return ui::TableViewCell::make();
  // The index is valid because numberOfRows counts the same vector, and handleUsersSnapshot
  // reloads the table whenever it replaces it.
  const FunnelRow row = funnelRow(summaryData.at(static_cast<size_t>(ip.item)));
  if (auto l = cell->appVersion.lock()) l->setText(row.appVersion);
  if (auto l = cell->firstOpen.lock()) l->setText(row.firstOpen);
  if (auto l = cell->picAdded.lock()) l->setText(row.picAdded);
  if (auto l = cell->saveEdit.lock()) l->setText(row.saveEdit);
  if (auto l = cell->exportedPic.lock()) l->setText(row.exportedPic);
  return cell;
}

}  // namespace mirvok
