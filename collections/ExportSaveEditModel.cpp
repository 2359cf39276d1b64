/*
 * Keeps one save request in step with the proposed name, the host's applied edit and the
 * saved-edits store. A refresh tries four sources in order, takes the first that yields a request
 * and then raises the version for observers. Running a fresh request's create closure leads to
 * createFresh(), which remembers the new object's ID; the next refresh turns that into a request
 * for the same object. Callers therefore refresh after a save, since the saved state and the
 * summary are read from the last request built.
 */
#include "collections/ExportSaveEditModel.h"

#include "catalog/CatalogEditParams.h"
#include "catalog/EditsHost.h"
#include "collections/CollectionTexts.h"
#include "collections/CollectionsPresentation.h"
#include "collections/SavedEditsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/TextField.h"
#include "render/photo/TextCharacters.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

constexpr const char* kCounterKey = "presetCounter";

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::shared_ptr<ExportSaveEditModel> ExportSaveEditModel::make(std::shared_ptr<EditsHost> host,
                                                               MakeEdit makeEdit) {
  auto model = std::make_shared<ExportSaveEditModel>(std::move(host), std::move(makeEdit));
  // Not done in the constructor: weak_from_this() is empty until a shared_ptr owns the object, and
  // a fresh request's closure would then never find its model.
  model->refreshRequest();
  return model;
}

ExportSaveEditModel::ExportSaveEditModel(std::shared_ptr<EditsHost> host, MakeEdit makeEdit)
    : host_(std::move(host)),
      counter_(fnd::UserDefaults::standard()->integer(kCounterKey) + 1),
      makeEdit_(std::move(makeEdit)) {
  const auto applied = host_->appliedCatalogEdit();
  proposedName = applied ? uppercased(applied->name) : defaultName();
  request_.name = proposedName();
  request_.media = host_->media();
  request_.create = [] { return std::optional<cd::ManagedObjectID>(); };
}

std::string ExportSaveEditModel::defaultName() const { return defaultEditName(counter_); }

SaveEditRequest ExportSaveEditModel::requestFor(const LightweightPreset& preset) const {
  SaveEditRequest r;
  r.name = preset.name;
  r.media = host_->media();
  r.catalogID = preset.catalogID;
  r.objectID = preset.objectID;
  // The edit exists already, so create hands back its ID and makes nothing.
  r.create = [id = preset.objectID] { return id; };
  return r;
}

void ExportSaveEditModel::refreshRequest() {
  const auto store = SavedEditsStore::shared();
  const EditMedia media = host_->media();
  const auto resolved = [&](const std::string& uri) -> std::optional<LightweightPreset> {
    auto preset = store->lightweightPreset(uri, media);
    if (!preset || !preset->objectID) return std::nullopt;
    return preset;
  };

  std::optional<SaveEditRequest> next;
  if (createdID_ && store->isAlive(createdID_))
    if (auto p = resolved(createdID_->uriRepresentation().absoluteString())) next = requestFor(*p);
  if (!next) {
    // Reached when nothing was created here or the created edit no longer resolves, for example
    // after its deletion; the stale ID is dropped.
    createdID_.reset();
    next = host_->catalogSaveRequest(proposedName());
  }
  if (!next) {
    const auto key = host_->lastAppliedPresetKey();
    if (key && !startsWith(*key, "catalog:") && !startsWith(*key, "builtin:"))
      if (auto p = resolved(*key)) {
        const auto current = host_->currentPreset();
        // The key alone is not enough, as it can outlive a change of values: a saved grain of 0.7
        // against a current 0.1 falls through to a fresh edit.
        if (current && presetParamsMatch(*current, p->params)) next = requestFor(*p);
      }
  }
  if (!next) {
    SaveEditRequest fresh;
    fresh.name = proposedName();
    fresh.media = media;
    // The closure is stored in request_, which this model owns, so a strong pointer would keep the
    // model alive for good.
    std::weak_ptr<ExportSaveEditModel> weak = weak_from_this();
    fresh.create = [weak, name = fresh.name]() -> std::optional<cd::ManagedObjectID> {
      const auto self = weak.lock();
      return self ? self->createFresh(name) : std::nullopt;
    };
    next = std::move(fresh);
  }
  // Replaced before the version is raised, so an observer called by that change already reads the
  // new request.
  request_ = std::move(*next);
  version = version() + 1;
}

// Compares by text to decide whether the number is spent. With 11 stored, counter_ is 12: saving
// as "MIRVOK#12" stores 12, while saving as "MORNING LIGHT" leaves 11.
std::optional<cd::ManagedObjectID> ExportSaveEditModel::createFresh(const std::string& name) {
  if (!makeEdit_) return std::nullopt;
  const auto id = makeEdit_(name);
  if (!id) return std::nullopt;
  // The default number is used up; the next sheet proposes the one after.
  if (name == defaultName()) fnd::UserDefaults::standard()->set(kCounterKey, counter_);
  createdID_ = id;
  return id;
}

bool ExportSaveEditModel::isSaved() {
  return request_.objectID && SavedEditsStore::shared()->isAlive(request_.objectID);
}

std::string ExportSaveEditModel::savedSummary() {
  if (!isSaved()) return proposedName();
  const auto store = SavedEditsStore::shared();
  // Used for membership only; the names come out in the order fetchFolders() returns.
  const auto ids = store->folderIDs(request_.objectID);
  std::vector<std::string> names;
  for (const auto& f : store->fetchFolders())
    if (ids.count(f->objectID())) names.push_back(uppercased(f->name().value_or("")));
  return savedEditSummary(uppercased(request_.name), names);
}

void ExportSaveEditModel::presentNameAlert() {
  const auto presenter = topMostViewController();
  if (!presenter) return;
  auto alert = ui::AlertController::make("Name your Edit", "", ui::AlertController::Style::alert);
  alert->addTextField([name = proposedName()](ui::TextField& field) { field.setText(name); });
  alert->tintColor = ui::Color::named("ColorText");
  alert->addAction(ui::AlertAction::make("Cancel"));
  std::weak_ptr<ExportSaveEditModel> weak = weak_from_this();
  // The alert owns the action and the action owns this handler, so a strong capture would be a
  // cycle.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle, [weak, weakAlert](ui::AlertAction&) {
        const auto self = weak.lock();
        const auto shown = weakAlert.lock();
        if (!self || !shown) return;
        self->setProposedName(shown->textFields().empty() ? std::string()
                                                          : shown->textFields().front()->text());
      }));
  applyAppTint(*alert, nullptr);
  presenter->present(alert, true);
}

// The refresh is needed because a fresh request carries its own copy of the old name. Once an edit
// was made here, the request keeps that edit's stored name instead.
void ExportSaveEditModel::setProposedName(const std::string& text) {
  const std::string name = trimmingWhitespaceAndNewlines(text);
  proposedName = name.empty() ? defaultName() : uppercased(name);
  refreshRequest();
}

}  // namespace mirvok
