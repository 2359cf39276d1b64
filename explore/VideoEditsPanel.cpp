/*
 * Shows a horizontal strip of video presets and carries out what a tap or a long press on a card
 * asks for. The view builds the cards from the model's published sections and hands gestures back
 * as section and index pairs, which the model looks up again in its current lists. Changes to a
 * saved edit go to the store first; the sections are then read again and stills requested for
 * cards that lack one. Delayed and alert callbacks hold the model weakly, so they do nothing once
 * it is gone. Scroll and reset requests travel as counters on the shared screen state.
 */
#include "explore/VideoEditsPanel.h"

#include "Model/AppConfiguration.h"
#include "Model/MirvokVideoPresetCore.h"
#include "Model/VideoPresetsLight.h"
#include "collections/CollectionsPresentation.h"
#include "collections/ManageCollectionsActions.h"
#include "editor/video/VideoEditorScreenState.h"
#include "explore/EditCells.h"
#include "explore/EditsTabRules.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/TextField.h"
#include "render/photo/TextCharacters.h"
#include "render/video/VideoEditState.h"
#include "settings/WebPages.h"
#include "ui/UIKitHelpers.h"
#include "video/VideoEditMapping.h"
#include "video/VideoPresetThumbnailCache.h"

namespace mirvok {
namespace {

constexpr double kScrollSeconds = 0.25;
// The space of a section title after its quarter turn: the text's length runs along the 110, its
// line height across the 14.
constexpr double kTitleWidth = 14, kTitleHeight = 110;
const sui::UnitPoint kCentre{};

void scrollAnimated(const sui::ScrollViewProxy& proxy, const std::string& id) {
  sui::withAnimation(sui::Animation::easeInOut(kScrollSeconds), [&] { proxy.scrollTo(id, kCentre); });
}

// The indices come from cards built earlier, and a reload may have changed the lists since, so
// both are checked: index 3 in a section of 3 items gives nullopt. The result is a copy, which
// stays valid when the lists are replaced later.
std::optional<LightweightPreset> presetAt(const std::vector<PresetCollectionLight>& sections,
                                          size_t section, size_t index) {
  if (section >= sections.size() || index >= sections[section].items.size()) return std::nullopt;
  return sections[section].items[index];
}

}  // namespace

// The observer is added here and not in the constructor because it needs a weak pointer to the
// model, which exists only once a shared_ptr owns it. The constructor is private, hence the plain
// new.
std::shared_ptr<VideoEditsPanelModel> VideoEditsPanelModel::make(
    std::shared_ptr<VideoEditState> state, std::shared_ptr<VideoEditorScreenState> screen,
    std::shared_ptr<VideoPresetThumbnailCache> thumbnails) {
  auto model = std::shared_ptr<VideoEditsPanelModel>(
      new VideoEditsPanelModel(std::move(state), std::move(screen), std::move(thumbnails)));
  model->presetCollections = VideoPresetsLight::collections();
  // A saved video preset or an edit saved from a link posts this; the panel shows it at once.
  std::weak_ptr<VideoEditsPanelModel> weak = model;
  // The block runs on the main queue, where the published sections may be changed. It holds the
  // model weakly, so the registration doesn't keep the model alive.
  model->presetReloadObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      "loadVideoPresetCV", nullptr, fnd::OperationQueue::main(), [weak](const fnd::Notification&) {
        if (auto self = weak.lock()) self->reloadPresetCollections();
      });
  return model;
}

VideoEditsPanelModel::VideoEditsPanelModel(std::shared_ptr<VideoEditState> state,
                                           std::shared_ptr<VideoEditorScreenState> screen,
                                           std::shared_ptr<VideoPresetThumbnailCache> thumbnails)
    : state_(std::move(state)), screen_(std::move(screen)), thumbnails_(std::move(thumbnails)) {}

// The new sections must be in place before the stills are requested, since the request walks
// presetCollections; in the other order an edit just saved would get no still from this call.
void VideoEditsPanelModel::reloadPresetCollections() {
  presetCollections = VideoPresetsLight::refreshSavedSections(presetCollections());
  requestMissingThumbnails();
}

// Compares the stable keys of all shown presets with the stills in the cache and sends the missing
// ones as one collection. With 10 presets and 7 stills, 3 are rendered. Without a first frame
// there is nothing to draw over, so it returns; the view calls again when the frame arrives.
void VideoEditsPanelModel::requestMissingThumbnails() {
  const auto frame = screen_->firstFrame();
  if (!frame) return;
  const auto shown = thumbnails_->thumbnails();
  PresetCollectionLight missing;
  for (const auto& section : presetCollections())
    for (const auto& preset : section.items)
      if (!shown.count(preset.stableKey())) missing.items.push_back(preset);
  // With nothing missing no render is started, which keeps the repeated calls on reload and
  // appearance cheap.
  if (missing.items.empty()) return;
  thumbnails_->render({std::move(missing)}, *frame, screen_->presetThumbnailRenderScale);
}

// Decides from the press flag, the card's key and the last applied key whether the tap is
// swallowed, removes the applied edit or applies this one. False also covers a card whose indices
// no longer match the lists.
bool VideoEditsPanelModel::tap(size_t section, size_t index) {
  const auto preset = presetAt(presetCollections(), section, index);
  if (!preset) return false;
  const std::string key = preset->stableKey();
  switch (videoPanelTap(longPressConsumedTap, key, state_->lastAppliedPresetKey())) {
    case VideoPanelTap::ignored:
      // The flag swallows one tap only, so the next tap counts even within the guard time.
      longPressConsumedTap = false;
      return false;
    case VideoPanelTap::reset:
      // The flash ends at once here and doesn't wait for its timer, as the edit is being taken
      // off.
      flashedPreset = std::nullopt;
      // A counter and not a flag: going from 4 to 5 and then to 6 makes two resets in a row two
      // separate changes.
      screen_->removeAllEditsToken = screen_->removeAllEditsToken() + 1;
      return false;
    case VideoPanelTap::apply: break;
  }
  state_->apply(*preset);
  flashedPreset = key;
  std::weak_ptr<VideoEditsPanelModel> weak = weak_from_this();
  // The key is compared so that an older timer leaves a newer flash alone. With A tapped at 0 s
  // and B at 0.4 s, A's timer at 1.0 s finds B and does nothing; B's ends the flash at 1.4 s.
  fnd::DispatchQueue::main()->asyncAfter(kFlashSeconds, [weak, key] {
    auto self = weak.lock();
    if (self && self->flashedPreset() == key) self->flashedPreset = std::nullopt;
  });
  return true;
}

void VideoEditsPanelModel::longPress(size_t section, size_t index) {
  // Set before any check, so that the tap which may follow when the finger lifts neither applies
  // nor resets the edit, even where no menu opens.
  longPressConsumedTap = true;
  std::weak_ptr<VideoEditsPanelModel> weak = weak_from_this();
  // If no tap follows the press, nothing else clears the flag, and the next real tap would be
  // lost. This limits the wait to one second.
  fnd::DispatchQueue::main()->asyncAfter(kTapGuardSeconds, [weak] {
    if (auto self = weak.lock()) self->longPressConsumedTap = false;
  });
  // A local copy, because title below refers into it.
  const auto sections = presetCollections();
  const auto preset = presetAt(sections, section, index);
  if (!preset) return;
  const std::string& title = sections[section].section;
  const auto presenter = topMostViewController();
  if (!videoPanelOffersMenu(title, preset->objectID.has_value(), presenter != nullptr)) return;
  ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::medium).impactOccurred();
  auto alert = ui::AlertController::make("Change the " + upperCased(preset->name) + " Edit", "",
                                         ui::AlertController::Style::alert);
  alert->tintColor = ui::Color::named("ColorText");
  for (const auto action : videoPanelActions(title)) {
    // The menu stays open after this method returns, so each action keeps its own copy of the
    // preset.
    alert->addAction(ui::AlertAction::make(
        videoPanelActionTitle(action), ui::AlertAction::Style::defaultStyle,
        [weak, action, p = *preset](ui::AlertAction&) {
          auto self = weak.lock();
          if (!self) return;
          switch (action) {
            case VideoPanelAction::remove: return self->remove(p);
            case VideoPanelAction::rename: return self->promptRename(p);
            case VideoPanelAction::update: return self->update(p);
            case VideoPanelAction::share: return presentShareEditSheet(p, EditMedia::video);
            case VideoPanelAction::moveToLink: return self->move(p, "link");
            case VideoPanelAction::moveToOwn: return self->move(p, "own");
          }
        }));
  }
  alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
  presenter->present(alert, true);
}

// The preset must have an objectID, as it is read without a check; the same holds for update, move
// and promptRename. Only the id is kept while the alert is open.
void VideoEditsPanelModel::remove(const LightweightPreset& preset) {
  std::weak_ptr<VideoEditsPanelModel> weak = weak_from_this();
  presentConfirmAlert("Delete the " + upperCased(preset.name) + " Edit?", "", "Delete", true,
                      [weak, id = *preset.objectID] {
                        auto self = weak.lock();
                        if (!self) return;
                        // The row is looked up on confirmation, since the edit may have left the
                        // store while the alert was open. A null row counts as not deleted.
                        const auto row = MirvokVideoPresetCore::preset(id);
                        const bool deleted = row && MirvokVideoPresetCore::deletePreset(row);
                        // Runs on failure too, so the strip matches the store either way; the
                        // feedback appears only after a real deletion.
                        self->reloadPresetCollections();
                        if (deleted) self->state_->showFeedback("Edit deleted");
                      });
}

// The values are read from the state when the user confirms, not when the alert opens.
void VideoEditsPanelModel::update(const LightweightPreset& preset) {
  std::weak_ptr<VideoEditsPanelModel> weak = weak_from_this();
  presentConfirmAlert("Update the " + upperCased(preset.name) + " Edit?",
                      "The saved edit takes the video's current look and values.", "Update", false,
                      [weak, id = *preset.objectID] {
                        auto self = weak.lock();
                        if (!self) return;
                        const auto row = MirvokVideoPresetCore::preset(id);
                        const bool updated =
                            row && MirvokVideoPresetCore::updatePreset(
                                       row, VideoEditMapping::makePresetParams(*self->state_));
                        // Must come before the reload: the reload asks only for stills that are
                        // absent, so with the old one still cached the card would keep its former
                        // look.
                        if (updated) self->forgetThumbnail(id.uriRepresentation().absoluteString());
                        self->reloadPresetCollections();
                        if (updated) self->state_->showFeedback("Edit updated");
                      });
}

void VideoEditsPanelModel::forgetThumbnail(const std::string& key) {
  auto shown = thumbnails_->thumbnails();
  // Works on a copy and writes it back only if the key was there, so observers aren't notified for
  // nothing.
  if (shown.erase(key)) thumbnails_->thumbnails = std::move(shown);
}

// Moves without a confirmation, by changing the row's source to "link" or "own"; the reload then
// shows the edit in its new section.
void VideoEditsPanelModel::move(const LightweightPreset& preset, const std::string& source) {
  const auto row = MirvokVideoPresetCore::preset(*preset.objectID);
  const bool moved = row && MirvokVideoPresetCore::setSource(row, source);
  reloadPresetCollections();
  if (moved) state_->showFeedback(source == "link" ? "Moved to Link Edits" : "Moved to My Edits");
}

// Asks for the name in a second alert with a text field and stores it on Save. Without a view
// controller to present from, nothing happens.
void VideoEditsPanelModel::promptRename(const LightweightPreset& preset) {
  const auto presenter = topMostViewController();
  if (!presenter) return;
  auto alert = ui::AlertController::make("Name of Edit", std::nullopt, ui::AlertController::Style::alert);
  alert->addTextField([name = upperCased(preset.name)](ui::TextField& field) {
    field.setText(name);
    if (auto tint = ui::Color::named("ColorText")) field.setTintColor(*tint);
  });
  alert->addAction(ui::AlertAction::make("Cancel"));
  std::weak_ptr<VideoEditsPanelModel> weak = weak_from_this();
  // The alert owns its actions, so a strong reference from the Save action back to the alert would
  // keep both alive for good.
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction(ui::AlertAction::make(
      "Save", ui::AlertAction::Style::defaultStyle,
      [weak, weakAlert, id = *preset.objectID](ui::AlertAction&) {
        auto self = weak.lock();
        auto shown = weakAlert.lock();
        if (!self || !shown || shown->textFields().empty()) return;
        // Trimmed before the test, so a name of spaces alone counts as empty and leaves the edit
        // as it was.
        const std::string name = trimmingWhitespaceAndNewlines(shown->textFields().front()->text());
        if (name.empty()) return;
        const auto row = MirvokVideoPresetCore::preset(id);
        const bool renamed = row && MirvokVideoPresetCore::renamePreset(row, name);
        // The state holds its own copy of the applied edit's name, which would go on showing the
        // old one after the rename.
        if (renamed && self->state_->lastAppliedPresetKey() == id.uriRepresentation().absoluteString())
          self->state_->lastAppliedPresetName = name;
        self->reloadPresetCollections();
        if (renamed) self->state_->showFeedback("Edit renamed");
      }));
  applyAppTint(*alert);
  presenter->present(alert, true);
}

// Opens the /edits/ page with format=video in the query; if no URL can be formed, the tap does
// nothing.
void VideoEditsPanelModel::openEditsPage() {
  const auto url = webPageURL(AppConfiguration::shared(), "/edits/", {{"format", "video"}});
  if (url) openInBrowser(url->absoluteString());
}

sui::AnyView VideoEditsView::body(sui::Context& ctx) const {
  const auto given = *this;
  // The factory runs when the state object is first made; later passes of body get the same model
  // back, so the flash and the press flag outlive a redraw.
  const auto m = ctx.stateObject<VideoEditsPanelModel>(
      [&] { return given.model ? given.model : VideoEditsPanelModel::make(given.state, given.screen, given.thumbnails); });
  ctx.observe(thumbnails);
  ctx.observe(state);
  ctx.observe(screen);
  // Values read once per pass and captured by the builder below, so all cards of one pass agree on
  // the sections, the flash and the applied edit.
  const auto sections = m->presetCollections();
  const auto images = thumbnails->thumbnails();
  const auto applied = state->lastAppliedPresetKey();
  const auto flashed = m->flashedPreset();
  const auto scrollSection = screen->editsScrollSection();
  const bool onEditsTab = state->activeTab() == VideoEditTab::edits;
  const int64_t scrollToken = screen->editsScrollToken();
  const int64_t reselectToken = screen->tabReselectToken();
  return sui::ScrollViewReader([=, this](const sui::ScrollViewProxy& proxy) {
    std::vector<sui::AnyView> row{
        sui::buttonStyle(sui::Button(ExploreMoreEditsCellView{}, [m] { m->openEditsPage(); }),
                         NoTapEffectButtonStyle::shared())
            .accessibilityIdentifier(kVideoPanelExploreID)
            .id(kVideoPanelExploreID)};
    for (size_t s = 0; s < sections.size(); ++s) {
      // Rotation turns only the drawing, not the layout. The text therefore first takes its full
      // unturned length, and the frame then gives the row the turned size.
      std::vector<sui::AnyView> cards{
          styledText(upperCased(sections[s].section), "Geist-Regular", 12, exploreColor::text())
              .lineLimit(1)
              .fixedSize()
              .rotationEffect(-90)
              .frame(kTitleWidth, kTitleHeight)};
      for (size_t i = 0; i < sections[s].items.size(); ++i) {
        const auto& preset = sections[s].items[i];
        const std::string key = preset.stableKey();
        // A preset without a still gets a null image until the cache publishes one, which redraws
        // the strip.
        const auto it = images.find(key);
        const std::string id = videoPanelCardID(s, i);
        auto cell = EditPresetCellView{preset, it == images.end() ? nullptr : it->second,
                                       flashed == key, applied == key, EditCellStyle::standard};
        // Only a tap that applied an edit scrolls to its card; a reset or a swallowed tap leaves
        // the strip where it is.
        auto button = sui::buttonStyle(sui::Button(cell,
                                                   [m, s, i, proxy, id] {
                                                     if (m->tap(s, i)) scrollAnimated(proxy, id);
                                                   }),
                                       NoTapEffectButtonStyle::shared());
        // The press is recognised alongside the button and doesn't replace it, so lifting the
        // finger can still fire the button; longPressConsumedTap exists for that case.
        cards.push_back(sui::simultaneousGesture(
                            button, sui::LongPressGesture{VideoEditsPanelModel::kLongPressSeconds,
                                                          [m, s, i] { m->longPress(s, i); }})
                            .accessibilityIdentifier(id)
                            .id(id));
      }
      row.push_back(sui::HStack(sui::VerticalAlignment::center, 6.0, cards));
    }
    sui::ScrollOptions options;
    options.axis = sui::Axis::horizontal;
    options.showsIndicators = false;
    // Stills are requested both on appearance and when the first frame turns up: the first covers
    // a frame that is already there, the second one that arrives while the strip is shown.
    return sui::ScrollView(sui::HStack(sui::VerticalAlignment::center, 8.0, row)
                               .padding(sui::edges::horizontal, 8),
                           options)
        .frame(sui::FlexibleFrame{.maxWidth = sui::infinity, .maxHeight = sui::infinity})
        .onChange<int64_t>(scrollToken,
                           [sections, scrollSection, proxy](const auto&, const auto&) {
                             // Triggered by the token and not by the section name, so asking for
                             // the same section twice scrolls twice.
                             if (!scrollSection) return;
                             for (size_t s = 0; s < sections.size(); ++s) {
                               if (sections[s].section != *scrollSection) continue;
                               // Put off to the next turn of the main queue, so the scroll runs
                               // after the current view update. The target is the first card of
                               // the first section with that title.
                               fnd::DispatchQueue::main()->async(
                                   [proxy, id = videoPanelCardID(s, 0)] { scrollAnimated(proxy, id); });
                               return;
                             }
                           })
        .onChange<int64_t>(reselectToken,
                           [onEditsTab, proxy](const auto&, const auto&) {
                             // Choosing the tab again while it is open brings the strip back to
                             // its first card.
                             if (onEditsTab) scrollAnimated(proxy, kVideoPanelExploreID);
                           })
        .onChange<bool>(onEditsTab,
                        [m](const auto&, const bool& shown) {
                          // The reload runs on entering the tab, not on leaving it, and picks up
                          // edits saved meanwhile; it requests their stills too.
                          if (shown) m->reloadPresetCollections();
                        })
        .onChange<bool>(screen->firstFrame().has_value(),
                        [m](const auto&, const auto&) { m->requestMissingThumbnails(); })
        .onAppear([m] { m->requestMissingThumbnails(); })
        .accessibilityIdentifier("videoEdits");
  });
}

}  // namespace mirvok
