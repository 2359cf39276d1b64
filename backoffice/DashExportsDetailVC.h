#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backoffice/BackOfficeListVC.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/uikit/TableView.h"

namespace ui {
class Control;
class ImageView;
}  // namespace ui

namespace mirvok {

// The back office's list of photo export logs, newest first, one section per local day; a row
// shows the full edit in an alert and previews its look on the sample picture.
class DashExportsDetailVC : public BackOfficeListVC,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate {
 public:
  static constexpr const char* kIdentifier = "DashExportsDetailVC";
  static constexpr int64_t kLogLimit = 500;
  static std::shared_ptr<DashExportsDetailVC> make();

  std::weak_ptr<ui::ImageView> previewImageView;
  std::weak_ptr<ui::TableView> exportsTableView;
  std::vector<svc::DocumentSnapshot> rawExportData;
  std::vector<std::string> sections;
  std::vector<std::vector<svc::DocumentSnapshot>> exportData;

  void groupExportsByDay();
  void showFullEdit(const ui::IndexPath& indexPath);
  void seeLook(const ui::Control& lookButton);
  void previewTap();

  int64_t numberOfSections(ui::TableView&) override;
  int64_t numberOfRows(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, const ui::IndexPath&) override;
  std::optional<std::string> titleForHeader(ui::TableView&, int64_t section) override;
  std::optional<double> heightForRow(ui::TableView&, const ui::IndexPath&) override { return 70; }
  std::optional<double> heightForHeader(ui::TableView&, int64_t) override { return 40; }
  void didSelectRow(ui::TableView&, const ui::IndexPath&) override;
  void willDisplayHeader(ui::TableView&, ui::View& header, ui::Label& title, int64_t) override;

 protected:
  DashExportsDetailVC() = default;
  void viewDidLoad() override;
  std::shared_ptr<svc::ListenerRegistration> startListening() override;
};

}  // namespace mirvok
