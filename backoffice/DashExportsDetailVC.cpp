/*
 * Shows the newest photo export logs grouped by day, and opens a log's full edit or a preview of
 * its look. The listener puts each snapshot into `rawExportData`; groupExportsByDay then derives
 * `sections` and `exportData` from it, and the table is reloaded. Those two lists run in parallel,
 * and the table's methods index them by section and row, so they must be replaced together and
 * before the reload. A look button carries its section in its tag and its row in its identifier,
 * and seeLook uses these to find the log again.
 */
#include "backoffice/DashExportsDetailVC.h"

#include "analytics/AnalyticsConsole.h"
#include "backoffice/BackOfficeFigures.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NumberText.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "ui/KitCells.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

constexpr const char* kCell = "exportDetailCell";
// cellForRow builds identifiers from this prefix and lookRow takes them apart, so the row has to
// stay last, after a dash.
constexpr const char* kLookPrefix = "exportLook-";

// The row a look button stands for, from its identifier "exportLook-<section>-<row>"; 0 when
// it holds none.
int64_t lookRow(const ui::View& button) {
  const std::string& id = button.accessibilityIdentifier();
  // Searches from the end: "exportLook-1-12" has its last dash before "12", which gives row 12.
  // Text that is no number gives 0.
  const size_t dash = id.rfind('-');
  if (dash == std::string::npos) return 0;
  return fnd::parseInt64(std::string_view(id).substr(dash + 1)).value_or(0);
}

}  // namespace

std::shared_ptr<DashExportsDetailVC> DashExportsDetailVC::make() {
  return std::shared_ptr<DashExportsDetailVC>(new DashExportsDetailVC());
}

void DashExportsDetailVC::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::black());
  auto table = ui::TableView::make();
  table->setAccessibilityIdentifier("exports.table");
  const auto self = std::static_pointer_cast<DashExportsDetailVC>(shared_from_this());
  // The screen's view holds the table, so the table refers back weakly; otherwise the two would
  // keep each other alive.
  table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  std::weak_ptr<DashExportsDetailVC> weak = self;
  table->registerCell(kCell, [weak] {
    auto cell = ExportDetailTVCell::make();
    if (auto look = cell->lookBtn.lock()) {
      look->setTitle(std::string("Look"));
      // Added where the cell is made, not in cellForRow, which runs again for a reused cell and
      // would add one more action each time.
      look->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control& button) {
        if (const auto screen = weak.lock()) screen->seeLook(button);
      });
    }
    // This screen gives the copy button no action, so it is hidden.
    if (auto copy = cell->copyBtn.lock()) copy->setHidden(true);
    return cell;
  });
  // The member is weak: the local `table` keeps the view alive until addContent takes it.
  exportsTableView = table;

  auto preview = ui::ImageView::make();
  preview->setHidden(true);
  // Touches have to reach the image view for the tap that hides it again.
  preview->setUserInteractionEnabled(true);
  preview->setContentMode(ui::ContentMode::scaleAspectFit);
  preview->setBackgroundColor(ui::Color::black());
  preview->setAccessibilityIdentifier("exports.preview");
  preview->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (const auto screen = weak.lock()) screen->previewTap();
  }));
  previewImageView = preview;
  // White, because this screen's ground is black.
  addContent({table, preview}, "exports")->setTitleColor(ui::Color::whiteColor());

  groupExportsByDay();
  table->reloadData();
}

// Returns the registration to the caller, or null when there is no database to listen to.
std::shared_ptr<svc::ListenerRegistration> DashExportsDetailVC::startListening() {
  const auto db = svc::DocumentDatabase::shared();
  if (!db) return nullptr;
  std::weak_ptr<DashExportsDetailVC> weak =
      std::static_pointer_cast<DashExportsDetailVC>(shared_from_this());
  // Descending by created_at with a limit of 500: once there are more logs, the oldest are left
  // out.
  return db->collection("exports")
                  .order("created_at", true)
                  .limit(kLogLimit)
                  .addSnapshotListener([weak](const svc::QuerySnapshot* snapshot,
                                              const svc::DocumentDatabaseError* error) {
                    const auto self = weak.lock();
                    if (!self) return;
                    // On an error the rows shown so far stay, and `snapshot` is not touched.
                    if (error) {
                      fnd::print(console::kErrorFetchingDocument + error->localizedDescription());
                      return;
                    }
                    self->rawExportData = snapshot->documents;
                    // Grouping comes before the reload, because the table asks for its rows from
                    // the grouped lists.
                    self->groupExportsByDay();
                    if (auto table = self->exportsTableView.lock()) table->reloadData();
                  });
}

void DashExportsDetailVC::groupExportsByDay() {
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // argument.
  ExportDays days = mirvok::groupExportsByDay(rawExportData);
  sections = std::move(days.sections);
  exportData = std::move(days.groups);
}

int64_t DashExportsDetailVC::numberOfSections(ui::TableView&) {
  return static_cast<int64_t>(sections.size());
}

int64_t DashExportsDetailVC::numberOfRows(ui::TableView&, int64_t section) {
  // An index outside the list gives no rows, where plain indexing would be undefined.
  if (section < 0 || section >= static_cast<int64_t>(exportData.size())) return 0;
  return static_cast<int64_t>(exportData[static_cast<size_t>(section)].size());
}

std::optional<std::string> DashExportsDetailVC::titleForHeader(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(sections.size())) return std::nullopt;
  return sections[static_cast<size_t>(section)];
}

std::shared_ptr<ui::TableViewCell> DashExportsDetailVC::cellForRow(ui::TableView& table,
                                                                   const ui::IndexPath& ip) {
  const auto cell = std::dynamic_pointer_cast<ExportDetailTVCell>(table.dequeueReusableCell(kCell, ip));
  // A plain cell stands in when the dequeued one has another type, so the table still gets a cell.
  if (!cell) return ui::TableViewCell::make();
  // at() throws for a place that does not exist, so the table must have been reloaded since the
  // lists last changed.
  const svc::DocumentSnapshot& log =
      exportData.at(static_cast<size_t>(ip.section)).at(static_cast<size_t>(ip.item));
  if (auto headline = cell->headline.lock()) {
    headline->setTextColor(ui::Color::whiteColor());
    headline->setText(exportHeadline(log));
  }
  if (auto sub = cell->subHeadline.lock()) {
    sub->setTextColor(ui::Color::named("ColorMuted").value_or(ui::Color::white(0.6)));
    sub->setText(exportSubHeadline(log));
  }
  if (auto look = cell->lookBtn.lock()) {
    look->setTitleColor(ui::Color::whiteColor());
    // Set on every call, because a reused cell still carries its former place. Section 1, row 0
    // gives tag 1 and "exportLook-1-0".
    look->setTag(ip.section);
    look->setAccessibilityIdentifier(kLookPrefix + std::to_string(ip.section) + "-" +
                                     std::to_string(ip.item));
  }
  return cell;
}

void DashExportsDetailVC::willDisplayHeader(ui::TableView&, ui::View& header, ui::Label& title,
                                            int64_t) {
  header.setBackgroundColor(ui::Color::black());
  title.setTextAlignment(ui::TextAlignment::left);
  title.setTextColor(ui::Color::whiteColor());
  // The label is made just to borrow its font, so the headers follow the shared style.
  title.setFont(ZLLabel::make<ZLabelHeader2>()->font());
}

void DashExportsDetailVC::didSelectRow(ui::TableView&, const ui::IndexPath& ip) {
  showFullEdit(ip);
}

void DashExportsDetailVC::showFullEdit(const ui::IndexPath& ip) {
  // Both indexes are checked, since a path can be older than the latest snapshot, which may have
  // fewer sections or rows.
  if (ip.section < 0 || ip.section >= static_cast<int64_t>(exportData.size())) return;
  const auto& group = exportData[static_cast<size_t>(ip.section)];
  if (ip.item < 0 || ip.item >= static_cast<int64_t>(group.size())) return;
  auto alert = ui::AlertController::make(std::string("Full edit"),
                                         fullEditMessage(group[static_cast<size_t>(ip.item)]),
                                         ui::AlertController::Style::alert);
  alert->view()->setTintColor(ui::Color::named("ColorText"));
  alert->addAction(ui::AlertAction::make("Close", ui::AlertAction::Style::defaultStyle));
  present(alert, true);
}

void DashExportsDetailVC::seeLook(const ui::Control& button) {
  const auto preview = previewImageView.lock();
  const int64_t section = button.tag();
  if (!preview || section < 0 || section >= static_cast<int64_t>(exportData.size())) return;
  const auto& group = exportData[static_cast<size_t>(section)];
  int64_t row = lookRow(button);
  // A row that no longer exists falls back to the section's first log; the next line leaves when
  // there is not even that one.
  if (row < 0 || row >= static_cast<int64_t>(group.size())) row = 0;
  if (group.empty()) return;
  const auto sample = ui::Image::named("dummy-img");
  if (!sample) return;
  const cg::Size size = preview->bounds().size;
  // The editor works on the bundled sample, since what a log supplies here is the settings of an
  // edit.
  auto editor = KivEditor::make(sample, size);
  editor->scale = 1;
  editor->adjustments->scale = 1;
  const LoggedEdit logged = loggedEdit(group[static_cast<size_t>(row)]);
  try {
    // apply may throw on logged settings. The message is printed and the preview stays as it was,
    // because it is filled and shown only at the end.
    editor->apply(logged.params);
  } catch (const fnd::Error& error) {
    fnd::print(error.localizedDescription());
    return;
  }
  editor->textOverlay = logged.textOverlay;
  editor->textPosition = 0;
  preview->setImage(editor->renderFullResolutionImage(true));
  // Shown after the image is set, so the look of an earlier tap does not appear first.
  preview->setHidden(false);
}

void DashExportsDetailVC::previewTap() {
  if (auto preview = previewImageView.lock()) preview->setHidden(true);
}

}  // namespace mirvok
