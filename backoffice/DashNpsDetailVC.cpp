/*
 * Shows the "nps" documents as table rows and keeps them current while the listener runs.
 * startListening hands each snapshot to handleAnswersSnapshot, which replaces rawNpsData, derives
 * monthlySummaries from it and reloads the table. The table then reads back through numberOfRows
 * and cellForRow, which use monthlySummaries alone.
 */
#include "backoffice/DashNpsDetailVC.h"

#include "analytics/AnalyticsConsole.h"
#include "backoffice/BackOfficeScreens.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Color.h"
#include "ui/KitCells.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr const char* kCell = "exportDetailCell";

}  // namespace

// The constructor is protected, so std::make_shared could not call it. The object has to live in a
// shared_ptr, because viewDidLoad and startListening call shared_from_this().
std::shared_ptr<DashNpsDetailVC> DashNpsDetailVC::make() {
  return std::shared_ptr<DashNpsDetailVC>(new DashNpsDetailVC());
}

void DashNpsDetailVC::viewDidLoad() {
  keepBackOfficeScreenLight(*this);
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto table = ui::TableView::make();
  table->setAccessibilityIdentifier("nps.table");
  const auto self = std::static_pointer_cast<DashNpsDetailVC>(shared_from_this());
  // Both roles are handed over as weak pointers, so the table does not keep its own controller
  // alive.
  table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  // The buttons are hidden as the cell is made, so cellForRow only has to fill in the two texts.
  table->registerCell(kCell, [] {
    auto cell = ExportDetailTVCell::make();
    if (auto b = cell->copyBtn.lock()) b->setHidden(true);
    if (auto b = cell->lookBtn.lock()) b->setHidden(true);
    return cell;
  });
  npsTableView = table;
  addContent({table}, "nps");
}

std::shared_ptr<svc::ListenerRegistration> DashNpsDetailVC::startListening() {
  const auto db = svc::DocumentDatabase::shared();
  if (!db) return nullptr;
  std::weak_ptr<DashNpsDetailVC> weak = std::static_pointer_cast<DashNpsDetailVC>(shared_from_this());
  return db->collection("nps").order("created_at", true).addSnapshotListener(
      [weak](const svc::QuerySnapshot* snapshot, const svc::DocumentDatabaseError* error) {
        const auto self = weak.lock();
        if (!self) return;
        // An error is only logged, so the rows of the last good snapshot stay on screen.
        if (error) fnd::print(console::kErrorFetchingDocument + error->localizedDescription());
        else if (snapshot) self->handleAnswersSnapshot(*snapshot);
      });
}

void DashNpsDetailVC::handleAnswersSnapshot(const svc::QuerySnapshot& snapshot) {
  rawNpsData = snapshot.documents;
  // The qualifier is needed: inside the class the member monthlySummaries hides the free function
  // of that name.
  monthlySummaries = mirvok::monthlySummaries(rawNpsData);
  if (auto table = npsTableView.lock()) table->reloadData();
}

void DashNpsDetailVC::willDisplayHeader(ui::TableView&, ui::View& header, ui::Label& title,
                                        int64_t) {
  header.setBackgroundColor(ui::Color::whiteColor());
  title.setTextAlignment(ui::TextAlignment::left);
  title.setTextColor(ui::Color::black());
  title.setFont(ZLLabel::make<ZLabelHeader2>()->font());
  title.setText("Total NPS");
}

int64_t DashNpsDetailVC::numberOfRows(ui::TableView&, int64_t) {
  return static_cast<int64_t>(monthlySummaries.size());
}

std::shared_ptr<ui::TableViewCell> DashNpsDetailVC::cellForRow(ui::TableView& table,
                                                               const ui::IndexPath& ip) {
  const auto cell =
      std::dynamic_pointer_cast<ExportDetailTVCell>(table.dequeueReusableCell(kCell, ip));
  if (!cell) return ui::TableViewCell::make();
  // numberOfRows counts this same vector, which keeps the index in range; at() throws if the two
  // ever disagree.
  const MonthlyNps& month = monthlySummaries.at(static_cast<size_t>(ip.item));
  if (auto l = cell->headline.lock()) l->setText(month.month);
  // A score text of 40 with a count of 12 reads "NPS: 40 (12 responses)".
  if (auto l = cell->subHeadline.lock())
    l->setText("NPS: " + month.npsScore + " (" + std::to_string(month.count) + " responses)");
  return cell;
}

}  // namespace mirvok
