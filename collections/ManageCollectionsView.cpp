/*
 * Draws the manage-collections screen and turns taps and drags on it into store changes. Each run
 * of body flattens the store and the set of open sections into rows with manageRows, builds one
 * list row from each, and adds the create button last. A drop comes back as indexes into those
 * same rows; applyManageMove translates them into a store call, and the store's version then shows
 * whether anything changed. Edit mode, open sections and generation live in view state, while the
 * store, host and thumbnail cache are observed, so a change in any of them draws the list anew.
 */
#include "collections/ManageCollectionsView.h"

#include <algorithm>

#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "collections/CollectionCells.h"
#include "collections/CollectionTexts.h"
#include "collections/CollectionsPresentation.h"
#include "collections/ManageCollectionsActions.h"
#include "collections/ReorderHandleStyler.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/swiftui/HostingController.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Haptics.h"
#include "render/photo/TextCharacters.h"
#include "ui/NoTapEffectButtonStyle.h"

namespace mirvok {
namespace {

using Kind = ManageRow::Kind;

constexpr double kRowHeight = 64;
// From this width up the top bar is 76 high with insets of 40; below it, 56 and 20. So 599 gives
// the low bar and 600 the high one.
constexpr double kWideBar = 600;
constexpr double kAnimation = 0.2;

ui::Color textColour() { return assetColour("ColorText", ui::Color::black()); }
ui::Color backgroundColour() { return assetColour("ColorBackground", ui::Color::whiteColor()); }
ui::Color mutedColour() { return assetColour("ColorMuted", ui::Color(0.5, 0.5, 0.5, 1)); }

std::string uriOf(const cd::ManagedObjectID& id) {
  return id.uriRepresentation().absoluteString();
}

// The name a section goes by in accessibility ids.
std::string sectionName(SavedEditsStore& store, const SavedCollection& c) {
  // ALL SAVED has to be handled before c.folder is dereferenced. A collection that can no longer
  // be found gets an empty name.
  if (c.isAll()) return "all";
  const auto f = store.folder(*c.folder);
  return f ? f->name().value_or("") : "";
}

EditMedia otherMedia(EditMedia m) {
  return m == EditMedia::photo ? EditMedia::video : EditMedia::photo;
}

// Tells whether a section has at least one edit of the given media; no id means ALL SAVED. A
// folder that is missing or already marked as deleted counts as holding nothing, so a row drawn
// during a deletion does not count its edits.
bool holds(SavedEditsStore& store, const std::optional<cd::ManagedObjectID>& id, EditMedia media) {
  if (!id) return store.allSavedCount(media) > 0;
  const auto f = store.folder(*id);
  return f && !f->isDeleted() && store.editCount(*f, media) > 0;
}

// contentShape makes the whole frame react to a tap, not just the strokes: a glyph of 16 in a 24
// by 24 frame can be hit anywhere in the 24. The borderless style matters inside a list, where
// SwiftUI otherwise lets a tap anywhere on the row trigger the button.
sui::AnyView glyphButton(const StrokedGlyph& glyph, double size, double width, double height,
                         std::function<void()> action, std::string id) {
  return sui::buttonStyle(sui::Button(glyph.stroked(size).frame(width, height).contentShape(),
                                      std::move(action)),
                          sui::ButtonStyle::borderless())
      .accessibilityIdentifier(std::move(id));
}

sui::AnyView expandGlyph(bool open) {
  return kExpandGlyph.stroked(20).rotationEffect(open ? 180 : 0);
}

sui::AnyView summaryText(std::string text, std::string id) {
  return sui::Text(std::move(text))
      .font(sui::customFont("Geist-Regular", 10))
      .foregroundColor(mutedColour())
      .accessibilityIdentifier(std::move(id));
}

sui::AnyView titleText(std::string text) {
  return sui::Text(std::move(text))
      .font(sui::customFont("InstrumentSerif-Regular", 22))
      .foregroundColor(textColour())
      .lineLimit(1);
}

// The prime order: ALL SAVED's edits (urgent when open), the open collections' edits, then
// everything in the background.
void primeThumbnails(SavedEditsStore& store, EditsHost& host, EditsThumbnailCache& cache,
                     const ExpandedSections& expanded) {
  // The host's current media limits every request below, so edits of the other media are not
  // primed.
  const EditMedia media = host.media();
  const auto shared = host.shared_from_this();
  auto list = store.allSavedPresets(media);
  if (expanded.contains(SavedCollection::all()))
    for (const auto& p : list) cache.requestUrgent(p, shared);
  const auto folders = store.fetchFolders();
  for (const auto& f : folders)
    if (expanded.contains(SavedCollection::of(f->objectID())))
      cache.requestUrgentBatch(store.presets(*f, media), shared);
  // The collections' edits are appended to the ALL SAVED list without removing repeats: an edit
  // listed in ALL SAVED and in two collections is in the queue call three times. Edits already
  // requested as urgent are in it again too.
  for (const auto& f : folders) {
    auto in = store.presets(*f, media);
    list.insert(list.end(), in.begin(), in.end());
  }
  if (!list.empty()) cache.queue(list, shared);
}

}  // namespace

bool ExpandedSections::contains(const SavedCollection& c) const {
  return std::find(open_.begin(), open_.end(), c) != open_.end();
}

void ExpandedSections::toggle(const SavedCollection& c) {
  // The single erase is enough to close a section because neither toggle nor insert ever adds one
  // that is already there.
  const auto it = std::find(open_.begin(), open_.end(), c);
  if (it != open_.end())
    open_.erase(it);
  else
    open_.push_back(c);
}

// Opening an open section changes nothing. The check also keeps the list free of repeats: with a
// section in it twice, toggle would remove one copy and leave the section open.
void ExpandedSections::insert(const SavedCollection& c) {
  if (!contains(c)) open_.push_back(c);
}

std::vector<ManageRow> manageRows(SavedEditsStore& store, EditMedia media,
                                  const ExpandedSections& expanded, int64_t generation) {
  // Every id begins with the row's kind and the generation, for example "f|0|" and a folder's URI,
  // then "f|1|" and the same URI once the generation is raised.
  const std::string g = std::to_string(generation);
  std::vector<ManageRow> rows;
  rows.push_back({"a|" + g, Kind::allSaved});
  // Adds the content of one open section. The section's part goes into the id because an edit can
  // show under ALL SAVED and under a collection at once, and the list needs different ids for the
  // two rows. Each row also records its section, from which removal and dragging later learn where
  // the edit came from.
  const auto section = [&](const SavedCollection& c, const std::string& part,
                           const std::vector<SavedEntry>& entries) {
    for (const auto& e : entries) {
      ManageRow row{"e|" + g + "|" + part + "|" + e.preset.stableKey(), Kind::edit};
      row.preset = e.preset;
      row.source = e.source;
      row.collection = c;
      rows.push_back(std::move(row));
    }
    // An open section without edits of this media still gets one row, which carries the
    // explanatory text.
    if (entries.empty()) {
      ManageRow row{"x|" + g + "|" + part, Kind::empty};
      row.collection = c;
      rows.push_back(std::move(row));
    }
  };
  if (expanded.contains(SavedCollection::all()))
    section(SavedCollection::all(), "all", store.allSavedEntries(media));
  for (const auto& f : store.fetchFolders()) {
    const std::string uri = uriOf(f->objectID());
    ManageRow header{"f|" + g + "|" + uri, Kind::folder};
    header.folder = f;
    rows.push_back(std::move(header));
    // The header is added whether the collection is open or not, so a closed one can still be
    // opened, reordered and used as a drop target.
    const auto c = SavedCollection::of(f->objectID());
    if (expanded.contains(c)) section(c, uri, store.entries(*f, media));
  }
  return rows;
}

void applyManageMove(SavedEditsStore& store, EditMedia media, const std::vector<ManageRow>& rows,
                     size_t from, size_t to, ExpandedSections& expanded) {
  // An index at or past the end, such as that of the create button, names no row here.
  if (from >= rows.size()) return;
  const ManageRow moved = rows[from];
  std::vector<ManageRow> next = rows;
  next.erase(next.begin() + long(from));
  // `to` counts positions before the row was taken out, so a move downwards lands one lower. From
  // 2 to 5 gives 4, from 5 to 2 gives 2, and from 2 to 3 gives 2, its old place. The upper limit
  // keeps the insert inside the list.
  const size_t at = std::min(to > from ? to - 1 : to, next.size());
  next.insert(next.begin() + long(at), moved);

  // Only the headers are read, so a collection dropped among another's edits simply comes after
  // that collection: F1, e1, F2, e2 yields the order F1, F2. The edit rows need no moving, as the
  // list is rebuilt from the store.
  if (moved.kind == Kind::folder) {
    std::vector<cd::ManagedObjectID> order;
    for (const auto& r : next)
      if (r.kind == Kind::folder) order.push_back(r.folder->objectID());
    (void)store.reorderFolders(order);
    return;
  }
  // Header and empty rows of the other kinds cannot be placed, and an edit without a stored id
  // cannot be named to the store.
  if (moved.kind != Kind::edit || !moved.preset.objectID) return;
  int64_t k = 0;
  // Walks up from the row just above the drop place to the nearest header, counting the edits
  // passed. For ALL SAVED, F1, e1, e2 and then the moved row at 4, it passes e2 and e1 and reaches
  // F1 with k = 2, the third place. Directly under a header k is 0, which is also the case for a
  // closed collection. Empty rows are passed without counting. The moved row has left its old
  // place, so it is not counted when it stays in its collection. With `at` 0 the loop does not
  // run.
  for (size_t i = at; i-- > 0;) {
    const ManageRow& r = next[i];
    if (r.kind == Kind::edit) {
      ++k;
    } else if (r.kind == Kind::allSaved) {
      return;  // edits are not placed in ALL SAVED
    } else if (r.kind == Kind::folder) {
      const auto target = r.folder->objectID();
      // An edit dragged from ALL SAVED is added to the target. One dragged out of a collection is
      // moved, and the store is told which collection it leaves; this may be the target itself
      // when only the order changes.
      if (moved.collection.isAll())
        (void)store.addEdit(*moved.preset.objectID, media, target, k);
      else
        (void)store.moveEdit(*moved.preset.objectID, media, *moved.collection.folder, target, k);
      // Opens the target so that the dropped edit is visible. The caller compares this set with
      // the old one and stores it.
      expanded.insert(SavedCollection::of(target));
      return;
    }
  }
}

std::string sectionSummary(SavedEditsStore& store, const std::optional<cd::ManagedObjectID>& id) {
  return mediaSummary(holds(store, id, EditMedia::photo), holds(store, id, EditMedia::video));
}

std::string sectionEmptyText(SavedEditsStore& store, EditMedia shown,
                             const std::optional<cd::ManagedObjectID>& id, bool editing) {
  // The text depends on whether the section has edits of the media not on show: for a collection
  // with only videos, viewed in photo mode, the second argument is true.
  return emptySectionText(shown, holds(store, id, otherMedia(shown)), id.has_value(), editing);
}

sui::AnyView ManageCollectionsView::body(sui::Context& ctx) const {
  // Observing all three makes body run again when the media, the saved edits or the finished
  // thumbnails change.
  ctx.observe(host);
  ctx.observe(store);
  ctx.observe(thumbnails);
  const auto editing = ctx.state(false);
  const auto expanded = ctx.state(ExpandedSections());
  const auto generation = ctx.state(int64_t(0));
  const EditMedia media = host->media();
  // These rows are used twice: to draw the list, and by onMove to interpret the list's indexes.
  // Both must see the same rows in the same order.
  const auto rows = manageRows(*store, media, expanded(), generation());
  const auto published = thumbnails->thumbnails();
  const bool isEditing = editing();

  // Builds the tap handler for one section. The state holds a value, so it is copied, changed and
  // set as a whole; setting it inside withAnimation animates the rows in and out.
  const auto toggle = [expanded](const SavedCollection& c) {
    return [expanded, c] {
      sui::withAnimation(sui::Animation::easeInOut(kAnimation), [&] {
        auto open = expanded();
        open.toggle(c);
        expanded.set(std::move(open));
      });
    };
  };
  // Starts edit mode from a long press. The early return keeps a press during edit mode, such as
  // one that begins a drag, from giving the light tap feedback again.
  const auto handleLongPress = [editing] {
    if (editing()) return;
    ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::light).impactOccurred();
    sui::withAnimation(sui::Animation::easeInOut(kAnimation), [&] { editing.set(true); });
  };

  std::vector<sui::ListRow> listRows;
  for (const auto& row : rows) {
    sui::AnyView content;
    const std::string section = sectionName(*store, row.collection);
    switch (row.kind) {
      case Kind::allSaved:
        content = sui::HStack(sui::VerticalAlignment::center, 10.0,
                              {sui::VStack(sui::HorizontalAlignment::leading, 2.0,
                                           {titleText("ALL SAVED"),
                                            summaryText(sectionSummary(*store, std::nullopt),
                                                        "manage.summary.all")}),
                               sui::Spacer(), expandGlyph(expanded().contains(SavedCollection::all()))})
                      .padding(sui::edges::leading, 20)
                      .padding(sui::edges::trailing, isEditing ? 52 : 20)
                      .frame(std::nullopt, kRowHeight)
                      .contentShape()
                      .onTapGesture(toggle(SavedCollection::all()))
                      .accessibilityIdentifier("manage.header.all");
        break;
      case Kind::folder: {
        const auto folder = row.folder;
        const std::string name = folder->name().value_or("");
        const auto id = folder->objectID();
        // In edit mode the rename button joins the title's own stack and the delete button goes to
        // the front of the row. Both closures hold the folder's shared pointer, so it stays valid
        // until the tap.
        std::vector<sui::AnyView> title = {titleText(name)};
        if (isEditing)
          title.push_back(glyphButton(kPenGlyph, 16, 24, 24,
                                      [folder] { presentRenameCollectionAlert(folder); },
                                      "manage.rename." + name));
        std::vector<sui::AnyView> parts;
        if (isEditing)
          parts.push_back(glyphButton(kRemoveGlyph, 24, 24, 44,
                                      [folder] { presentDeleteCollectionAlert(folder); },
                                      "manage.delete." + name));
        parts.push_back(sui::VStack(
            sui::HorizontalAlignment::leading, 2.0,
            {sui::HStack(sui::VerticalAlignment::center, 8.0, std::move(title)),
             summaryText(sectionSummary(*store, id), "manage.summary." + name)}));
        parts.push_back(sui::Spacer());
        parts.push_back(expandGlyph(expanded().contains(SavedCollection::of(id))));
        content = sui::HStack(sui::VerticalAlignment::center, 10.0, std::move(parts))
                      .padding(sui::edges::leading, 20)
                      .padding(sui::edges::trailing, isEditing ? 8 : 20)
                      .frame(std::nullopt, kRowHeight)
                      .contentShape()
                      .onTapGesture(toggle(SavedCollection::of(id)))
                      .accessibilityIdentifier("manage.header." + name);
        break;
      }
      case Kind::edit: {
        // The section is part of the identifier, since the same edit can be on screen in several
        // sections.
        const std::string itemID = "manage.item." + section + "." + row.preset.name;
        std::vector<sui::AnyView> parts;
        if (isEditing)
          parts.push_back(glyphButton(
              kRemoveGlyph, 24, 24, 44,
              [preset = row.preset, from = row.collection, media] { removeEdit(preset, from, media); },
              itemID + ".remove"));
        // The faint colour is the bottom layer and serves as the placeholder. The image goes over
        // it once the cache has published one under the preset's key, and the fixed 37 by 48 frame
        // keeps the row from shifting when it arrives.
        std::vector<sui::AnyView> tile = {sui::Color(textColour().withAlphaComponent(0.1))};
        const auto image = published.find(EditsThumbnailCache::key(row.preset));
        if (image != published.end()) tile.push_back(imageTile(image->second));
        parts.push_back(sui::ZStack(std::move(tile))
                            .frame(37, 48)
                            .clipped()
                            .overlay(sui::Rectangle().strokeBorder(ui::Color::black(), 1)));
        parts.push_back(sui::Text(uppercased(row.preset.name))
                            .font(sui::customFont("InstrumentSerif-Regular", 20))
                            .tracking(-1)
                            .foregroundColor(textColour())
                            .lineLimit(1));
        parts.push_back(sui::Spacer(0));
        content = sui::HStack(sui::VerticalAlignment::center, 12.0, std::move(parts))
                      .padding(sui::edges::leading, 38)
                      .padding(sui::edges::trailing, isEditing ? 8 : 20)
                      .frame(std::nullopt, kRowHeight)
                      .accessibilityIdentifier(itemID);
        break;
      }
      case Kind::empty:
        content = sui::HStack(sui::VerticalAlignment::center, 0.0,
                              {sui::Text(sectionEmptyText(*store, media, row.collection.folder,
                                                          isEditing))
                                   .font(sui::customFont("Geist-Regular", 12))
                                   .foregroundColor(mutedColour())
                                   .multilineTextAlignment(ui::TextAlignment::left)
                                   .lineLimit(2)
                                   .accessibilityIdentifier("manage.empty." + section),
                               sui::Spacer(0)})
                      .padding(sui::edges::leading, 38)
                      .padding(sui::edges::trailing, 20)
                      .frame(std::nullopt, kRowHeight);
        break;
    }
    // In edit mode the content of open sections gets a tinted background, which sets it off from
    // the headers.
    const bool tinted = isEditing && (row.kind == Kind::edit || row.kind == Kind::empty);
    // The long press is added as a simultaneous gesture so that it does not take the taps away
    // from headers and buttons; it fires after half a second. The line drawn along the bottom edge
    // stands in for the list's own separators, which are turned off below.
    content = sui::simultaneousGesture(content, sui::LongPressGesture{0.5, handleLongPress})
                  .frame(sui::FlexibleFrame{.maxWidth = sui::infinity})
                  .overlay(sui::Rectangle()
                               .fill(textColour().withAlphaComponent(0.15))
                               .frame(std::nullopt, 1),
                           sui::Alignment::bottom());
    sui::ListRow listRow{row.id, content,
                         tinted ? textColour().withAlphaComponent(0.1) : backgroundColour(),
                         sui::EdgeInsets{0, 0, 0, 0}, row.kind == Kind::allSaved};
    // An empty row is no edit and applyManageMove ignores it, so it shows no handle for dragging.
    if (row.kind == Kind::empty) ReorderHandleStyler::hideHandle(listRow);
    listRows.push_back(std::move(listRow));
  }
  // The name alert can outlast this screen, so its closure holds the store weakly and creates
  // nothing once the store is gone.
  const auto weakStore = std::weak_ptr<SavedEditsStore>(store);
  // This row is in listRows but not in rows, so its index equals rows.size(). Its id is fixed and
  // does not change with the generation.
  listRows.push_back(
      {"create",
       sui::buttonStyle(
           sui::Button(sui::Text("+ CREATE NEW COLLECTION")
                           .font(sui::customFont("Geist-Light", 12))
                           .underline()
                           .foregroundColor(textColour())
                           .frame(sui::FlexibleFrame{.maxWidth = sui::infinity,
                                                     .minHeight = 64,
                                                     .alignment = sui::Alignment::leading()})
                           .padding(sui::edges::horizontal, 20)
                           .contentShape(),
                       [weakStore] {
                         presentCollectionNameAlert("New collection", "Create", std::nullopt,
                                                    [weakStore](const std::string& name) {
                                                      if (auto s = weakStore.lock())
                                                        (void)s->createFolder(name);
                                                    });
                       }),
           NoTapEffectButtonStyle::make())
           .accessibilityIdentifier("manage.create"),
       backgroundColour(), sui::EdgeInsets{0, 0, 0, 0}, true});

  sui::ListOptions options;
  ReorderHandleStyler{isEditing, handleLongPress}.style(options);
  options.separators = false;
  // rows is captured by value, so a drop is read against the list as it was drawn, even if the
  // store has changed since.
  options.onMove = [store = store, media, rows, expanded, generation](size_t from, size_t to) {
    const int64_t before = store->version();
    auto open = expanded();
    // The list also counts the create button, so its indexes can pass the end of rows. With 6
    // rows, a drop below the button arrives as 7 and is cut to 6, the end of the last section.
    applyManageMove(*store, media, rows, std::min(from, rows.size()), std::min(to, rows.size()),
                    open);
    // The state is set only when the move opened a section, which avoids a needless update.
    if (!(open == expanded())) expanded.set(std::move(open));
    // An unchanged version means the store took nothing from the drop, while the list may already
    // show the row in its new place. A new generation gives every row a new id and so restores the
    // stored order. Feedback is given only for a drop that counted.
    if (store->version() == before)
      generation.set(generation() + 1);
    else
      ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::medium).impactOccurred();
    // Posted after accepted and ignored drops alike, since the handles may need their styling
    // again in both cases.
    fnd::NotificationCenter::defaultCenter().post(ReorderHandleStyler::kRestyleHandlesNotification);
  };

  const auto barButton = [](std::string title, std::function<void()> action, std::string id) {
    return sui::buttonStyle(sui::Button(sui::Text(std::move(title))
                                            .font(sui::customFont("Geist-Light", 12))
                                            .underline()
                                            .foregroundColor(textColour())
                                            .frame(sui::FlexibleFrame{.minWidth = 44, .minHeight = 44})
                                            .contentShape(),
                                        std::move(action)),
                            NoTapEffectButtonStyle::make())
        .accessibilityIdentifier(std::move(id));
  };
  sui::AnyView list = sui::List(std::move(listRows), std::move(options));
  const auto toggleEditMode = [editing] {
    sui::withAnimation(sui::Animation::easeInOut(kAnimation), [&] { editing.set(!editing()); });
  };
  // A local copy, so that the [=] closure below captures the function itself and not a pointer to
  // this view, which may be gone when the closure runs.
  const auto close = onClose;
  sui::AnyView screen = sui::GeometryReader([=](const sui::GeometryProxy& proxy) {
    const bool wide = proxy.size().width >= kWideBar;
    // The title and the buttons are separate layers, so the title stays centred although CLOSE and
    // EDIT or DONE differ in width.
    sui::AnyView bar =
        sui::ZStack({sui::Text("Manage Collections")
                         .font(sui::customFont("InstrumentSerif-Regular", 34))
                         .foregroundColor(textColour()),
                     sui::HStack({barButton("CLOSE", close, "manage.close").onExitCommand(close), sui::Spacer(),
                                  barButton(isEditing ? "DONE" : "EDIT", toggleEditMode,
                                            "manage.edit")})
                         .padding(sui::edges::horizontal, wide ? 40 : 20)})
            .frame(proxy.size().width, wide ? 76 : 56);
    return sui::VStack(sui::HorizontalAlignment::center, 0.0,
                       {bar, list.padding(sui::edges::top, 14)})
        .frame(proxy.size().width, proxy.size().height)
        .background(sui::Color(backgroundColour()));
  });
  // Holds the objects by shared pointer and reads the open sections when called, not when built,
  // so a later call primes the current ones.
  const auto prime = [store = store, host = host, thumbnails = thumbnails, expanded] {
    primeThumbnails(*store, *host, *thumbnails, expanded());
  };
  // Primes on first appearance, after each change of the store's version and whenever a section
  // opens or closes, as each of these can bring edits without a thumbnail into view.
  return screen.onAppear(prime)
      .onChange<int64_t>(store->version(), [prime](const int64_t&, const int64_t&) { prime(); })
      .onChange<ExpandedSections>(expanded(), [prime](const auto&, const auto&) { prime(); });
}

void presentManageCollections(std::shared_ptr<EditsHost> host) {
  const auto presenter = topMostViewController();
  if (!presenter || !host) return;
  // The close action is needed to build the controller it is to dismiss, so it goes through a
  // holder that is filled in afterwards. The holder's reference is weak; a strong one would form a
  // ring from controller to view to closure and back.
  auto holder = std::make_shared<ControllerHolder>();
  auto onClose = [holder] {
    if (auto c = holder->controller.lock()) c->dismiss(true);
  };
  auto controller = sui::HostingController::make(ManageCollectionsView{
      host, std::move(onClose), SavedEditsStore::shared(), host->savedThumbnailsRef()});
  // Until this line has run, the close action finds no controller and does nothing, so it comes
  // before the screen is presented.
  holder->controller = controller;
  controller->view()->setBackgroundColor(ui::Color::named("ColorBackground"));
  controller->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  presenter->present(controller, true);
}

}  // namespace mirvok
