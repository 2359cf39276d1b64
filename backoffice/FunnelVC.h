#pragma once

#include <memory>
#include <vector>

#include "backoffice/BackOfficeFigures.h"
#include "backoffice/BackOfficeListVC.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/uikit/TableView.h"

namespace mirvok {

class ZLabelHeader2;
class ZLabelSubHeader;

// One application version's funnel: its first opens and each later milestone against them.
class FunnelTVCell : public ui::TableViewCell {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit FunnelTVCell(Key) : ui::TableViewCell(Style::defaultStyle) {}
  static std::shared_ptr<FunnelTVCell> make();
  std::weak_ptr<ZLabelHeader2> appVersion;
  std::weak_ptr<ZLabelSubHeader> firstOpen, picAdded, saveEdit, exportedPic;

 protected:
  void layoutSubviews() override;
};

// The back office's funnel: the milestones of "users" counted per application version, newest
// version first.
class FunnelVC : public BackOfficeListVC, public ui::TableViewDataSource {
 public:
  static constexpr const char* kIdentifier = "FunnelVC";
  static std::shared_ptr<FunnelVC> make();

  std::weak_ptr<ui::TableView> funnelTV;
  std::vector<AppVersionSummary> summaryData;

  void handleUsersSnapshot(const svc::QuerySnapshot* snapshot,
                           const svc::DocumentDatabaseError* error);

  int64_t numberOfRows(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, const ui::IndexPath&) override;

 protected:
  FunnelVC() = default;
  void viewDidLoad() override;
  std::shared_ptr<svc::ListenerRegistration> startListening() override;
};

}  // namespace mirvok
