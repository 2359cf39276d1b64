/*
 * Shows users' feature requests as a live table, but only to a signed-in administrator. Loading
 * the view builds the table and then asks the database for the user's own entry in "admins"; only
 * when that entry exists is a listener put on "feature_request". Each snapshot goes to apply,
 * which rebuilds featureRequests and reloads the table, and the data source methods read rows from
 * that vector. Closing the screen sets closed_ and removes the listener, so a late admin reply
 * cannot start a new one.
 */
#include "settings/FeatureRequestsVC.h"

#include "backoffice/BackOfficeScreens.h"
#include "platform/docdb/Auth.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Color.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr const char* kCellIdentifier = "requestCell";
constexpr double kRowHeight = 64;
constexpr double kInset = 16;
constexpr double kTop = 64;

}  // namespace

// The text must be a string, while the time may be stored as a double or as a 64-bit integer, both
// counting seconds since 1970. A document whose "request" is the number 3 gives nullopt and so
// never becomes a row. An empty string is still accepted and is shown as "NO TEXT".
std::optional<FeatureRequests> FeatureRequests::from(const svc::DocumentSnapshot& document) {
  const svc::FieldValue* request = document.get("request");
  const svc::FieldValue* created = document.get("created_at");
  if (!request || !created || !request->as<std::string>()) return std::nullopt;
  double seconds = 0;
  if (const auto* d = created->as<double>()) seconds = *d;
  else if (const auto* i = created->as<std::int64_t>()) seconds = static_cast<double>(*i);
  else return std::nullopt;
  return FeatureRequests{*request->as<std::string>(), fnd::Date::fromTimeIntervalSince1970(seconds)};
}

std::string featureRequestText(const FeatureRequests& request) {
  return request.text.empty() ? "NO TEXT" : request.text;
}

std::string featureRequestDate(const FeatureRequests& request) {
  return fnd::DateFormatter("MMM d, yyyy").string(request.created_at);
}

std::shared_ptr<FeatureRequestsTVCell> FeatureRequestsTVCell::make() {
  auto cell = std::shared_ptr<FeatureRequestsTVCell>(new FeatureRequestsTVCell());
  cell->build();
  // The cell keeps only weak references to its labels, so each must be added to the content view
  // before the local pointer goes away.
  auto request = ZLLabel::make<ZLabelSubHeader>();
  request->setNumberOfLines(2);
  cell->contentView()->addSubview(request);
  cell->requestLabel = request;
  auto date = ZLLabel::make<ZLabelSubHeaderSmall>();
  cell->contentView()->addSubview(date);
  cell->dateLabel = date;
  return cell;
}

// With a content view 64 high, the request gets 64 - 30 = 34 points from y 6 to 40, and the date
// sits at 64 - 22 = 42 and ends at 58.
void FeatureRequestsTVCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  if (const auto request = requestLabel.lock())
    request->setFrame(cg::Rect(kInset, 6, b.width() - 2 * kInset, b.height() - 30));
  if (const auto date = dateLabel.lock())
    date->setFrame(cg::Rect(kInset, b.height() - 22, b.width() - 2 * kInset, 16));
}

std::shared_ptr<FeatureRequestsVC> FeatureRequestsVC::make() {
  return std::shared_ptr<FeatureRequestsVC>(new FeatureRequestsVC());
}

void FeatureRequestsVC::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto table = ui::TableView::make();
  table->setAccessibilityIdentifier("featureRequests.table");
  table->rowHeight = kRowHeight;
  table->registerCell(kCellIdentifier, [] { return FeatureRequestsTVCell::make(); });
  // The data source is set before startListening, so the first reload already finds it.
  table->setDataSource(std::static_pointer_cast<FeatureRequestsVC>(shared_from_this()));
  view()->addSubview(table);
  featureRequestTV = table;
  addBackOfficeCloseButton(*this, "featureRequests.close");
  startListening();
}

void FeatureRequestsVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  if (const auto table = featureRequestTV.lock())
    table->setFrame(cg::Rect(0, kTop, b.width(), std::max(0.0, b.height() - kTop)));
}

// Does nothing without a database, a signed-in user or a non-empty uid; the table then stays
// empty. Otherwise two steps follow one another: a single read of the admin entry, then the
// lasting listener. Both callbacks hold the screen weakly, so a pending reply does not keep it
// alive.
void FeatureRequestsVC::startListening() {
  const auto db = svc::DocumentDatabase::shared();
  const auto auth = svc::Auth::shared();
  const auto user = auth ? auth->currentUser() : std::nullopt;
  if (!db || !user || user->uid.empty()) return;
  std::weak_ptr<FeatureRequestsVC> weak = std::static_pointer_cast<FeatureRequestsVC>(shared_from_this());
  // Only an administrator's own entry can be read; anyone else keeps the empty list.
  db->collection("admins").document(user->uid).getDocument(
      [weak, db](const std::optional<svc::DocumentSnapshot>& admin, const svc::ErrorOrNone&) {
        // The reply can come after the screen was closed. Without the closed_ check a listener
        // would be added that viewDidDisappear has already had its chance to remove. Only the
        // existence of the entry counts, not its content.
        const auto self = weak.lock();
        if (!self || self->closed_ || !admin || !admin->exists()) return;
        self->listener_ = db->collection("feature_request")
                              .order("created_at", true)
                              .addSnapshotListener([weak](const svc::QuerySnapshot* snapshot,
                                                          const svc::DocumentDatabaseError* error) {
                                if (const auto s = weak.lock()) s->apply(snapshot, error);
                              });
      });
}

// A snapshot carries the whole result, so the rows are rebuilt rather than merged, in the order
// the query gives. On an error there is no snapshot, and the rows from the last good one stay on
// screen.
void FeatureRequestsVC::apply(const svc::QuerySnapshot* snapshot,
                              const svc::DocumentDatabaseError* error) {
  if (!snapshot) {
    fnd::print(std::string("Error fetching document: ") +
               (error ? error->localizedDescription() : "unknown"));
    return;
  }
  featureRequests.clear();
  for (const auto& document : snapshot->documents)
    if (auto request = FeatureRequests::from(document)) featureRequests.push_back(std::move(*request));
  if (const auto table = featureRequestTV.lock()) table->reloadData();
}

// A screen presented over this one also makes it disappear, but then it still has a presenter and
// must go on listening.
void FeatureRequestsVC::viewDidDisappear(bool) {
  if (presentingViewController()) return;  // covered, not closed
  closed_ = true;
  if (listener_) listener_->remove();
  listener_.reset();
}

int64_t FeatureRequestsVC::numberOfRows(ui::TableView&, int64_t) {
  return static_cast<int64_t>(featureRequests.size());
}

std::shared_ptr<ui::TableViewCell> FeatureRequestsVC::cellForRow(ui::TableView& table,
                                                                 const ui::IndexPath& ip) {
  const auto cell = std::dynamic_pointer_cast<FeatureRequestsTVCell>(
      table.dequeueReusableCell(kCellIdentifier, ip));
  const auto row = static_cast<size_t>(ip.row());
  // A row past the end of the vector gets a plain empty cell instead of reading out of range.
  if (!cell || row >= featureRequests.size()) return ui::TableViewCell::make();
  const auto request = cell->requestLabel.lock();
  const auto date = cell->dateLabel.lock();
  date->setTextColor(ui::Color::named("ColorMuted").value_or(ui::Color(0.56, 0.56, 0.58)));
  request->setText(featureRequestText(featureRequests[row]));
  date->setText(featureRequestDate(featureRequests[row]));
  return cell;
}

}  // namespace mirvok
