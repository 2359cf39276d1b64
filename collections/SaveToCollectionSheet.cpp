/*
 * Presents the sheet that saves an edit into collections, and the alert that takes an edit out of
 * one. The sheet starts from the edit's state in the shared store, and its cells change only local
 * state: whether to keep the edit and which folders are picked. The main button hands both to
 * finishSaveRequest, which writes them in one step and words the outcome; a new collection, by
 * contrast, is created as soon as it is named. The finish callback then dismisses the sheet before
 * it shows a toast or tells the caller.
 */
#include "collections/SaveToCollectionSheet.h"

#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "collections/CollectionCells.h"
#include "collections/CollectionTexts.h"
#include "collections/CollectionsPresentation.h"
#include "collections/ManageCollectionsActions.h"
#include "platform/swiftui/HostingController.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/AlertController.h"
#include "render/photo/TextCharacters.h"
#include "ui/NoTapEffectButtonStyle.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

using Outcome = SavedEditsStore::Outcome;

constexpr double kSheetHeight = 299;
constexpr double kToastDelay = 1.0;
// The most thumbnails a collection cell is given.
constexpr int64_t kCellImages = 4;
constexpr const char* kRemovedFromSaved = "Removed from saved";
constexpr const char* kEditDeleted = "Edit deleted";
constexpr const char* kSaveFailed = "Couldn't save";

}  // namespace

// Writes the choice and pairs the outcome with the text to show, where nullopt means there is
// nothing to say. The caller words a removal through `removal`, because unsaving and deleting read
// differently.
std::pair<Outcome, std::optional<std::string>> finishSaveRequest(
    SavedEditsStore& store, const SaveEditRequest& request, bool keep, bool wasSaved,
    const FolderIDs& selected, const FolderIDs& initial, const std::string& removal) {
  const auto folders = store.fetchFolders();
  // A saved edit that is kept in the same folders needs no write. An edit not saved before goes on
  // even when both sets are empty, as it still has to be stored in ALL SAVED.
  if (keep && wasSaved && selected == initial) return {Outcome::unchanged(), std::nullopt};
  const Outcome outcome = store.apply(request, keep, selected);
  switch (outcome.kind) {
    case Outcome::Kind::removed:
      return {outcome, removal};
    case Outcome::Kind::unchanged:
      return {outcome, std::nullopt};
    case Outcome::Kind::failed:
      return {outcome, std::string(kSaveFailed)};
    case Outcome::Kind::saved:
      break;
  }
  // Stays empty when no folder is picked, while a picked folder without a name gives "". With
  // several picked, the first in the store's folder order supplies the name.
  std::optional<std::string> first;
  for (const auto& f : folders)
    if (selected.count(f->objectID())) {
      first = f->name().value_or("");
      break;
    }
  // The count comes from the folders the store reports, not from the selection passed in.
  return {outcome, savedMessage(outcome.folderIDs.size(), first)};
}

sui::AnyView SaveToCollectionSheet::body(sui::Context& ctx) const {
  // Observing both lets the body follow them: a collection created from the sheet gets its cell,
  // and a finished thumbnail its image.
  ctx.observe(store);
  ctx.observe(thumbnails);
  // The two states keep one rule: a folder can be selected only while keep is true. Each action
  // below that changes either of them has to maintain it.
  const auto selected = ctx.state(initial);
  // Starts true for an unsaved edit as well, so pressing the button straight away saves it.
  const auto keep = ctx.state(true);
  const EditMedia media = request.media;
  const auto folders = store->fetchFolders();
  const auto published = thumbnails->thumbnails();
  const auto imagesOf = [&](const std::vector<LightweightPreset>& presets) {
    std::vector<CellImage> out;
    for (size_t i = 0; i < presets.size() && i < size_t(kCellImages); ++i) {
      const auto it = published.find(EditsThumbnailCache::key(presets[i]));
      // A thumbnail that isn't ready gives a null entry instead of being skipped, so the other
      // images keep their places.
      out.push_back(it == published.end() ? nullptr : it->second);
    }
    return out;
  };
  const auto style = NoTapEffectButtonStyle::make();
  const auto cellButton = [&](sui::AnyView label, std::function<void()> action, std::string id) {
    return sui::buttonStyle(sui::Button(std::move(label), std::move(action)), style)
        .accessibilityIdentifier(std::move(id));
  };

  std::vector<sui::AnyView> cells;
  cells.push_back(cellButton(
      EditCollectionCellView{"ALL SAVED", imagesOf(store->allSavedPresets(media, kCellImages)),
                             keep()},
      [keep, selected] {
        const bool next = !keep();
        keep.set(next);
        // Dropping the edit from ALL SAVED clears its collections too. Switching it back on
        // doesn't restore them.
        if (!next) selected.set({});
      },
      "saveSheet.allSaved"));
  for (const auto& folder : folders) {
    const auto id = folder->objectID();
    const std::string name = folder->name().value_or("");
    cells.push_back(cellButton(
        EditCollectionCellView{name, imagesOf(store->presets(*folder, media)),
                               selected().count(id) > 0},
        [keep, selected, id] {
          auto next = selected();
          if (next.count(id)) {
            // Leaves keep alone: an edit taken out of its last collection is still in ALL SAVED.
            next.erase(id);
          } else {
            next.insert(id);
            // Picking a collection for an edit that was switched off also saves it again.
            keep.set(true);
          }
          selected.set(std::move(next));
        },
        "saveSheet.collection." + name));
  }
  // The naming alert holds this pointer until it is answered, and a weak one doesn't extend the
  // store's life.
  const auto weakStore = std::weak_ptr<SavedEditsStore>(store);
  cells.push_back(cellButton(
      DashedCollectionCellView{"+ NEW\nCOLLECTION"},
      [weakStore, keep, selected] {
        presentCollectionNameAlert(
            "New collection", "Create", std::nullopt,
            [weakStore, keep, selected](const std::string& name) {
              const auto s = weakStore.lock();
              const auto folder = s ? s->createFolder(name) : nullptr;
              // If the store is gone or no folder was created, the selection stays as it was.
              if (!folder) return;
              // Read when the name is confirmed, so the new folder joins the selection as it
              // stands then.
              auto next = selected();
              next.insert(folder->objectID());
              selected.set(std::move(next));
              keep.set(true);
            });
      },
      "saveSheet.new"));

  // Set only when exactly one folder is selected and the store still lists it, so the button's
  // label can name it.
  std::optional<std::string> only;
  if (selected().size() == 1)
    for (const auto& f : folders)
      if (selected().count(f->objectID())) only = f->name().value_or("");
  const std::string label = saveButtonLabel(keep(), wasSaved, selected().size(), only);
  // Off only for an edit that is neither saved nor to be kept, where there is nothing to write or
  // remove.
  const bool enabled = keep() || wasSaved;

  // Captures copies of the members, not the sheet itself, so it can run after this body has
  // returned. keep() and selected() are read at the tap, not when the body was built.
  const auto finish = [store = store, request = request, keep, selected, wasSaved = wasSaved,
                       initial = initial, onFinish = onFinish](const std::string& removal) {
    const auto [outcome, message] =
        finishSaveRequest(*store, request, keep(), wasSaved, selected(), initial, removal);
    if (onFinish) onFinish(outcome, message);
  };
  const auto mainAction = [finish, keep, wasSaved = wasSaved, request = request] {
    // Asks first only when a saved edit without a catalogID is about to be dropped. One with a
    // catalogID is removed at once as "Removed from saved"; the other becomes "Edit deleted" once
    // "Delete" is chosen, and "Cancel" leaves the sheet open with its choices.
    if (keep() || !wasSaved || request.catalogID) return finish(kRemovedFromSaved);
    const auto presenter = topMostViewController();
    if (!presenter) return;
    auto alert = ui::AlertController::make(deleteEditTitle(request.name), kDeleteEditMessage,
                                           ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
    alert->addAction(ui::AlertAction::make("Delete", ui::AlertAction::Style::destructive,
                                           [finish](ui::AlertAction&) { finish(kEditDeleted); }));
    alert->tintColor = ui::Color::named("ColorText");
    presenter->present(alert, true);
  };

  sui::ScrollOptions strip;
  strip.axis = sui::Axis::horizontal;
  strip.showsIndicators = false;
  const ui::Color text = assetColour("ColorText");
  sui::AnyView button =
      sui::buttonStyle(
          sui::Button(sui::Text(label)
                          .font(sui::customFont("Geist-Medium", 12))
                          .foregroundColor(assetColour("ColorButtonText", ui::Color::whiteColor()))
                          .lineLimit(1)
                          .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                                    .minHeight = 48,
                                                    .maxHeight = 48})
                          .background(sui::Color(assetColour("ColorButton")))
                          .contentShape(),
                      mainAction),
          style)
          .disabled(!enabled)
          .opacity(enabled ? 1 : 0.3)
          .padding(sui::edges::horizontal, 20)
          .accessibilityIdentifier("saveSheet.button");

  return sui::VStack(
             sui::HorizontalAlignment::center, 20.0,
             {sui::VStack(sui::HorizontalAlignment::center, 4.0,
                          {sui::Text(saveSheetTitle(request.name))
                               .font(sui::customFont("InstrumentSerif-Regular", 22))
                               .foregroundColor(text)
                               .multilineTextAlignment(ui::TextAlignment::center)
                               .lineLimit(1)
                               .minimumScaleFactor(0.6)
                               .frame(std::nullopt, 35)
                               .padding(sui::edges::horizontal, 20)
                               .accessibilityIdentifier("saveSheet.title"),
                           sui::ScrollView(sui::HStack(sui::VerticalAlignment::center, 6.0,
                                                       std::move(cells))
                                               .padding(sui::edges::horizontal, 20),
                                           strip)
                               .frame(std::nullopt, kCollectionCellSize.height)}),
              button,
              sui::Text("SAVED EDITS APPEAR UNDER \u201CSAVED\u201D")
                  .font(sui::customFont("Geist-Light", 12))
                  .foregroundColor(assetColour("ColorMidGray", ui::Color(0.5, 0.5, 0.5, 1)))
                  .frame(std::nullopt, 16)})
      .padding(sui::edges::top, 38)
      .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                .maxHeight = sui::infinity,
                                .alignment = sui::Alignment::top()})
      .background(sui::Color(assetColour("ColorBackground", ui::Color::whiteColor())))
      .onAppear([host = host] {
        // Queued on appearing and again whenever the store's version changes, so edits that arrive
        // while the sheet is open get thumbnails too. Without a host nothing is queued.
        if (host) host->savedThumbnails().queue(host->savedPresets(), host);
      })
      .onChange<int64_t>(store->version(), [host = host](const int64_t&, const int64_t&) {
        if (host) host->savedThumbnails().queue(host->savedPresets(), host);
      });
}

void presentSaveToCollection(const SaveEditRequest& request, std::shared_ptr<EditsHost> host,
                             bool showsToast, SaveSheetFinish onFinish) {
  const auto presenter = topMostViewController();
  // With no controller to present from, onFinish is never called.
  if (!presenter) return;
  // The sheet needs its finish callback before its controller exists, so the callback finds the
  // controller through this holder, filled in further down. The link is weak because the
  // controller owns the sheet and the sheet owns the callback; a strong one would close a cycle.
  auto holder = std::make_shared<ControllerHolder>();
  SaveSheetFinish finish = [holder, showsToast, onFinish = std::move(onFinish)](
                               const Outcome& outcome, const std::optional<std::string>& message) {
    const auto controller = holder->controller.lock();
    if (!controller) return;
    // The toast and the caller's callback wait until the dismissal has completed. The callback
    // runs even when there is no message or no toast is wanted.
    controller->dismiss(true, [showsToast, onFinish, outcome, message] {
      if (showsToast && message) showToast(*message, kToastDelay);
      if (onFinish) onFinish(outcome, message);
    });
  };
  const auto store = SavedEditsStore::shared();
  // Without a host the sheet gets a cache of its own, made for the size of its cells.
  auto thumbnails = host ? host->savedThumbnailsRef() : EditsThumbnailCache::make(kCollectionCellSize);
  // The folder ids and the saved flag are snapshots taken now; finishSaveRequest later compares
  // the choice with them to spot that nothing changed.
  SaveToCollectionSheet sheet{request,           host,
                              std::move(finish), store,
                              std::move(thumbnails), store->folderIDs(request.objectID),
                              store->isAlive(request.objectID)};
  auto controller = sui::HostingController::make(std::move(sheet));
  // Until this is set, finish returns early and the sheet would stay up.
  holder->controller = controller;
  controller->view()->setBackgroundColor(ui::Color::named("ColorBackground"));
  controller->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  if (auto* sheetController = controller->sheetPresentationController()) {
    // A single detent fixes the height, so the sheet can't be pulled larger.
    sheetController->detents = {ui::Detent::height("saveToCollection", kSheetHeight)};
    sheetController->prefersGrabberVisible = false;
  }
  presenter->present(controller, true);
}

// Offers to take the edit out of this collection or to remove it everywhere. With no presenter or
// no collection, nothing is shown and onMessage isn't called.
void presentRemoveFromCollectionAlert(const LightweightPreset& preset, EditMedia media,
                                      const std::shared_ptr<EditFolder>& collection,
                                      std::function<void(const std::string&)> onMessage) {
  const auto presenter = topMostViewController();
  if (!presenter || !collection) return;
  const auto store = SavedEditsStore::shared();
  const std::string name = uppercased(preset.name);
  const auto ids = store->folderIDs(preset.objectID);
  // Counts the listed folders that hold the edit, leaving out the one at hand: an edit in this
  // collection and two more gives 2. The alert's message is chosen from this number.
  size_t others = 0;
  for (const auto& f : store->fetchFolders())
    if (ids.count(f->objectID()) && f->objectID() != collection->objectID()) ++others;
  const bool isCatalog = preset.catalogID.has_value();
  auto alert = ui::AlertController::make(removeFromCollectionTitle(preset.name),
                                         removeFromCollectionMessage(others, isCatalog),
                                         ui::AlertController::Style::alert);
  // The actions run after this function has returned, so they capture what they need by value.
  auto only = ui::AlertAction::make(
      "This collection only", ui::AlertAction::Style::defaultStyle,
      [preset, media, collection, onMessage](ui::AlertAction&) {
        removeFromCollection(preset, media, collection, onMessage);
      });
  alert->addAction(only);
  alert->addAction(ui::AlertAction::make(
      "Everywhere", ui::AlertAction::Style::destructive,
      [preset, name, isCatalog, onMessage](ui::AlertAction&) {
        removeEverywhere(preset, name, isCatalog, onMessage);
      }));
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  alert->tintColor = ui::Color::named("ColorText");
  // UIKit takes as preferred only an action already added to the alert, so this has to come after
  // addAction. It highlights the milder of the two removals.
  alert->preferredAction = only;
  presenter->present(alert, true);
}

}  // namespace mirvok
