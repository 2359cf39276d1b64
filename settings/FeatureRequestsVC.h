#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Date.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

class ZLabelSubHeader;
class ZLabelSubHeaderSmall;

// One request users sent.
struct FeatureRequests {
  std::string text;
  fnd::Date created_at;

  // A "feature_request" document's request and time; none when either is missing or of
  // another type.
  static std::optional<FeatureRequests> from(const svc::DocumentSnapshot& document);
};
// The row texts: "NO TEXT" for an empty request; the day as "MMM d, yyyy" in the device's zone.
std::string featureRequestText(const FeatureRequests& request);
std::string featureRequestDate(const FeatureRequests& request);

class FeatureRequestsTVCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<FeatureRequestsTVCell> make();
  std::weak_ptr<ZLabelSubHeader> requestLabel;
  std::weak_ptr<ZLabelSubHeaderSmall> dateLabel;

 protected:
  FeatureRequestsTVCell() : ui::TableViewCell(Style::defaultStyle) {}
  void layoutSubviews() override;
};

// The requests users sent, newest first, live. Administrators only: anyone else sees an empty
// list (the database refuses their reads too).
class FeatureRequestsVC : public ui::ViewController, public ui::TableViewDataSource {
 public:
  static constexpr const char* kIdentifier = "FeatureRequestsVC";
  static std::shared_ptr<FeatureRequestsVC> make();

  std::weak_ptr<ui::TableView> featureRequestTV;
  std::vector<FeatureRequests> featureRequests;

  int64_t numberOfRows(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, const ui::IndexPath& ip) override;
  bool isListening() const { return listener_ != nullptr; }

 protected:
  FeatureRequestsVC() = default;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidDisappear(bool animated) override;

 private:
  void startListening();
  void apply(const svc::QuerySnapshot* snapshot, const svc::DocumentDatabaseError* error);
  std::shared_ptr<svc::ListenerRegistration> listener_;
  bool closed_ = false;
};

}  // namespace mirvok
