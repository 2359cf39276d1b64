/*
 * Declares a list screen that serves as both data source and delegate of its own table. Snapshots
 * enter through handleAnswersSnapshot, and the table callbacks read what it stored.
 */
#pragma once

#include <memory>
#include <vector>

#include "backoffice/BackOfficeFigures.h"
#include "backoffice/BackOfficeListVC.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/uikit/TableView.h"

namespace mirvok {

// The back office's Net Promoter Score: the answers of "nps" grouped by month, newest first.
class DashNpsDetailVC : public BackOfficeListVC,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate {
 public:
  static constexpr const char* kIdentifier = "DashNpsDetailVC";
  static std::shared_ptr<DashNpsDetailVC> make();

  // Empty until viewDidLoad sets it, and weak afterwards, so lock it and test the result before
  // use.
  std::weak_ptr<ui::TableView> npsTableView;
  std::vector<svc::DocumentSnapshot> rawNpsData;
  // Derived from rawNpsData: change the two together and reload the table, as
  // handleAnswersSnapshot does.
  std::vector<MonthlyNps> monthlySummaries;

  void handleAnswersSnapshot(const svc::QuerySnapshot& snapshot);

  int64_t numberOfRows(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, const ui::IndexPath&) override;
  // willDisplayHeader sets the same words on the label again, so a new title has to be changed in
  // both places.
  std::optional<std::string> titleForHeader(ui::TableView&, int64_t) override {
    return "Total NPS";
  }
  std::optional<double> heightForRow(ui::TableView&, const ui::IndexPath&) override { return 70; }
  std::optional<double> heightForHeader(ui::TableView&, int64_t) override { return 40; }
  void willDisplayHeader(ui::TableView&, ui::View& header, ui::Label& title, int64_t) override;

 protected:
  DashNpsDetailVC() = default;
  void viewDidLoad() override;
  std::shared_ptr<svc::ListenerRegistration> startListening() override;
};

}  // namespace mirvok
