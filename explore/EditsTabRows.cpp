/*
 * Builds the tab's horizontal strips from the model's state. The row builders describe each edit
 * as a Cell, presetCell turns that into a tappable card with an optional menu, and rowFrame lays
 * the views out in a lazy scroll view with a proxy for scrolling. Published values are read while
 * a strip is built and captured by its closures, so a strip shows the state of that build. Taps,
 * menu choices and appearance callbacks go back to the model, its saved-edits gate, its recents
 * and its thumbnail caches. Scrolling depends on a view's id and the id given to the proxy being
 * the same string.
 */
#include "explore/EditsTabRows.h"

#include "catalog/EditsHost.h"
#include "catalog/EditsThumbnailCache.h"
#include "explore/EditCells.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {
namespace {

using Model = std::shared_ptr<EditsTabModel>;
using ImageRef = std::shared_ptr<const ui::Image>;

// Shared by the animated scrolls and the scroll after an applied tap, so both move at the same
// pace.
constexpr double kScrollSeconds = 0.25;
constexpr double kFadeSeconds = 0.2;
constexpr double kCellSpacing = 6;
constexpr double kRowInset = 8;
// The other ids in these strips contain a bar or are "all", so none of them collides with this
// anchor.
constexpr const char* kRowStart = "rowStart";

// Null means the cache has no picture for the preset yet, which also holds back the cell's menu.
// The map is kept in a local so the iterator stays valid until the pointer is copied out.
ImageRef thumbnailOf(const EditsThumbnailCache& cache, const LightweightPreset& preset) {
  const auto images = cache.thumbnails();
  const auto it = images.find(EditsThumbnailCache::key(preset));
  return it == images.end() ? nullptr : it->second;
}

// The scroll has to run inside the animation block to move smoothly; a direct proxy.scrollTo, as
// used for a reveal when the row first appears, jumps at once.
void scrollAnimated(const sui::ScrollViewProxy& proxy, const std::string& id,
                    std::optional<sui::UnitPoint> anchor) {
  sui::withAnimation(sui::Animation::easeInOut(kScrollSeconds), [&] { proxy.scrollTo(id, anchor); });
}

using Items = std::function<std::vector<sui::AnyView>(const sui::ScrollViewProxy&)>;
using Decorate = std::function<sui::AnyView(sui::AnyView, const sui::ScrollViewProxy&)>;

// The strip every row shares: the items in a lazy row inset 8 points, over the "rowStart"
// anchor the row returns to when the chosen chip is tapped again.
sui::AnyView rowFrame(const Model& m, double spacing, Items items, Decorate decorate = {}) {
  // Read during the build, so a changed token gives the next build a different value and onChange
  // fires. The number itself has no meaning here, only the fact that it differs.
  const int64_t reselect = m->categoryReselectToken();
  return sui::ScrollViewReader([=](const sui::ScrollViewProxy& proxy) {
    // The 1 by 1 clear anchor lies beside the lazy stack, not in it, so it exists even when the
    // first cells have not been created. It also sits outside the horizontal padding, so scrolling
    // to it shows the inset again.
    auto content = sui::ZStack(
        sui::Alignment::leading(),
        {sui::Color(ui::Color::clear()).frame(1, 1).id(kRowStart),
         sui::LazyHStack(items(proxy), spacing).padding(sui::edges::horizontal, kRowInset)});
    sui::ScrollOptions options;
    options.axis = sui::Axis::horizontal;
    options.showsIndicators = false;
    auto strip = sui::ScrollView(content, options)
                     .onChange<int64_t>(reselect, [proxy](const auto&, const auto&) {
                       scrollAnimated(proxy, kRowStart, sui::UnitPoint::leading());
                     });
    // An empty decorate returns the strip as it is. A row that passes one gets the proxy too, so
    // it can add its own scroll triggers on top of the reselect one.
    return decorate ? decorate(strip, proxy) : strip;
  });
}

// What presetCell needs to show one edit. The id serves as view identity, scroll target and
// accessibility identifier at once, so changing its form affects all three. Either callback may be
// empty, and is then not attached.
struct Cell {
  std::string id;
  LightweightPreset preset;
  ImageRef thumbnail;
  std::vector<sui::MenuItem> menu;
  std::function<void()> onAppear;
  std::function<void()> onDisappear;
};

// One edit: its card, tapped to apply or reset, and its menu once the thumbnail is there.
sui::AnyView presetCell(const Model& m, Cell cell, std::function<void()> followUp) {
  const auto preset = cell.preset;
  auto card = EditPresetCellView{preset, cell.thumbnail, m->isFlashing(preset),
                                 m->isAppliedPreset(preset), EditCellStyle::standard};
  auto button = sui::buttonStyle(sui::Button(card,
                                             [m, preset, followUp] {
                                               // A reset returns false and leaves the row where it
                                               // is; only an applied edit is scrolled to. followUp
                                               // calls the proxy without an animation of its own
                                               // and takes it from this block.
                                               if (!m->applyOrReset(preset) || !followUp) return;
                                               sui::withAnimation(
                                                   sui::Animation::easeInOut(kScrollSeconds),
                                                   followUp);
                                             }),
                                 NoTapEffectButtonStyle::shared())
                    .accessibilityIdentifier(cell.id);
  std::vector<sui::AnyView> layers{button};
  const bool hasThumbnail = cell.thumbnail != nullptr;
  // The menu is a second layer over the button, not part of its label, so a tap on the dots opens
  // the menu without applying the edit. A cell "saved|k" gets the menu identifier "saved|k.menu".
  if (hasThumbnail && !m->isApplyOnly() && !cell.menu.empty())
    layers.push_back(sui::Menu(m->saved().menuDots().frame(32, 36, sui::Alignment::topLeading()).contentShape(),
                               cell.menu)
                         .accessibilityIdentifier(cell.id + ".menu")
                         .transition(sui::Transition::opacity()));
  // The animation is tied to hasThumbnail, so the menu fades in when the picture arrives. The id
  // goes on the outer stack, so a scroll brings the whole cell into view and not just one layer.
  auto view = sui::ZStack(sui::Alignment::topLeading(), layers)
                  .animation(sui::Animation::easeOut(kFadeSeconds), hasThumbnail)
                  .id(cell.id);
  if (cell.onAppear) view = view.onAppear(cell.onAppear);
  if (cell.onDisappear) view = view.onDisappear(cell.onDisappear);
  return view;
}

// A catalog edit's cell: the tab cache's thumbnail, asked for urgently while on screen.
Cell catalogCell(const Model& m, const CatalogEdit& edit, std::string id, bool removable) {
  const auto host = m->host();
  const auto preset = host->preset(edit);
  const auto key = EditsThumbnailCache::key(preset);
  // Taken once per build and captured by value, so a menu action works on the media the cell was
  // built for even if the host has moved to another by then.
  const EditMedia media = host->media();
  std::vector<sui::MenuItem> menu{
      {"Save this edit", [m, edit] { m->saveCatalogEdit(edit); }},
      {"Share with others", [m, preset, media] { m->saved().presentShareEditSheet(preset, media); }},
  };
  // Just the recent row passes removable. A catalog edit is removed from the recents by its id,
  // while a saved edit in the same row is removed by its key.
  if (removable)
    menu.push_back({"Remove from recently used",
                    [m, id = edit.id, media] { m->recents().remove(id, media); }});
  // Appearing marks the key as on screen before the urgent request, and disappearing clears the
  // mark and calls deprioritize. The two callbacks mirror each other, so a step added to one
  // usually needs its counterpart in the other.
  return {std::move(id),
          preset,
          thumbnailOf(m->thumbnails(), preset),
          std::move(menu),
          [m, preset, key] {
            m->thumbnails().setOnScreen(key, true);
            m->thumbnails().requestUrgent(preset, m->host());
          },
          [m, preset, key] {
            m->thumbnails().setOnScreen(key, false);
            m->thumbnails().deprioritize(preset);
          }};
}

// A saved edit's cell: the saved cache's thumbnail, asked for urgently when it shows.
Cell savedCell(const Model& m, const LightweightPreset& preset, std::string id,
               std::vector<sui::MenuItem> menu) {
  // Nothing is marked on appearing here, so there is nothing to take back and the disappear
  // callback stays empty.
  return {std::move(id), preset, thumbnailOf(m->savedThumbnails(), preset), std::move(menu),
          [m, preset] { m->savedThumbnails().requestUrgent(preset, m->host()); }, {}};
}

std::vector<sui::MenuItem> savedEditMenu(const Model& m, const LightweightPreset& preset,
                                         const EditsTabCollection& collection) {
  const auto host = m->host();
  const EditMedia media = host->media();
  // The callback given to the rename and update alerts holds the model weakly, so it does not
  // itself keep the model alive, and a message that comes after the tab is gone is dropped.
  std::weak_ptr<EditsTabModel> weak = m;
  const auto message = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->showMessage(text);
  };
  std::vector<sui::MenuItem> items;
  // The rule picks the entries and their order; this loop only attaches actions. Whether the host
  // has a current preset is read now, so the entry for updating reflects the moment of the build.
  for (const auto item : savedEditMenuItems(!collection.isAll(), preset.catalogID.has_value(),
                                            host->currentPreset().has_value())) {
    std::function<void()> action;
    switch (item) {
      case SavedEditMenuItem::save: action = [m, preset] { m->saveToCollection(preset); }; break;
      case SavedEditMenuItem::share:
        action = [m, preset, media] { m->saved().presentShareEditSheet(preset, media); };
        break;
      // Both removals make the same call with just the preset; at this point they differ only in
      // their title.
      case SavedEditMenuItem::removeFromCollection:
      case SavedEditMenuItem::removeFromSaved:
        action = [m, preset] { m->removeFromOpenCollection(preset); };
        break;
      case SavedEditMenuItem::rename:
        action = [m, preset, message] {
          m->saved().presentRenameSavedEditAlert(preset, m->host(), message);
        };
        break;
      case SavedEditMenuItem::update:
        action = [m, preset, message] {
          m->saved().presentUpdateSavedEditAlert(preset, m->host(), message);
        };
        break;
    }
    items.push_back({savedEditMenuTitle(item), action});
  }
  return items;
}

// Rotation does not change the space a view takes in layout. The text is therefore first fixed at
// its natural width, then turned, and only then given a slot 14 wide and 110 high, the height of a
// standard card. A missing title leaves the slot empty but in place.
sui::AnyView verticalHeader(const std::optional<std::string>& title) {
  return styledText(upperCased(title.value_or("")), "Geist-Regular", 12, exploreColor::text())
      .lineLimit(1)
      .fixedSize()
      .rotationEffect(-90)
      .frame(14, 110);
}

}  // namespace

sui::AnyView catalogRowStrip(const Model& m, const std::vector<CatalogTabSection>& sections) {
  const auto host = m->host();
  // A single section gets no header. The key comes from the host's preset for the edit, the same
  // preset catalogCell shows.
  const auto items = catalogRowItems(sections, sections.size() > 1, [host](const CatalogEdit& e) {
    return host->preset(e).stableKey();
  });
  const int64_t hostReselect = host->tabReselectToken();
  // The spacing is 0 because each item carries its own leading gap; a stack spacing would be added
  // on top of it.
  return rowFrame(
      m, 0,
      [m, items](const sui::ScrollViewProxy& proxy) {
        std::vector<sui::AnyView> views;
        for (const auto& item : items) {
          sui::AnyView view =
              item.kind == EditsTabRowItem::Kind::header
                  ? verticalHeader(item.title).id(item.id)
                  : presetCell(m, catalogCell(m, item.edit, item.id, false),
                               [proxy, id = item.id] { proxy.scrollTo(id); });
          // The gap is added outside the view that carries the id, so it is not part of what the
          // proxy scrolls to.
          views.push_back(view.padding(sui::edges::leading, item.leadingGap));
        }
        return views;
      },
      [hostReselect](sui::AnyView strip, const sui::ScrollViewProxy& proxy) {
        // A second way back to the start, for the host's own tab reselect, next to the chip
        // reselect that rowFrame handles. The other rows do not react to this token.
        return strip.onChange<int64_t>(hostReselect, [proxy](const auto&, const auto&) {
          scrollAnimated(proxy, kRowStart, sui::UnitPoint::leading());
        });
      });
}

sui::AnyView recentRow(const Model& m, const std::vector<RecentEditsStore::Item>& items) {
  const auto reveal = m->recentRevealId();
  // Scrolls to the revealed edit on the next turn, then forgets the request.
  const auto revealRecent = [m](const sui::ScrollViewProxy& proxy, bool animated) {
    const auto id = m->recentRevealId();
    if (!id) return;
    std::weak_ptr<EditsTabModel> weak = m;
    // Waiting a turn lets the row take in its new content before the proxy looks for the cell. The
    // target has to be built exactly like the cell ids further down, "recent|" plus the item's id.
    fnd::DispatchQueue::main()->async([weak, proxy, target = "recent|" + *id, animated] {
      auto self = weak.lock();
      if (!self) return;
      if (animated)
        scrollAnimated(proxy, target, sui::UnitPoint{});
      else
        proxy.scrollTo(target, sui::UnitPoint{});
      // Clearing the id is itself a change and triggers onChange again; revealRecent then finds no
      // id and stops. The request is dropped even if no cell matched it, so it cannot fire later.
      self->recentRevealId = std::nullopt;
      self->isRevealingBehindExplore = false;
    });
  };
  return rowFrame(
      m, kCellSpacing,
      [m, items](const sui::ScrollViewProxy& proxy) {
        std::vector<sui::AnyView> views;
        for (const auto& item : items) {
          const std::string id = "recent|" + RecentEditsStore::itemID(item);
          const auto follow = [proxy, id] { proxy.scrollTo(id); };
          // An item holds either a catalog edit or a Saved. The std::get below relies on that: a
          // third alternative would make it throw.
          if (const auto* edit = std::get_if<CatalogEdit>(&item)) {
            views.push_back(presetCell(m, catalogCell(m, *edit, id, true), follow));
            continue;
          }
          const auto& saved = std::get<RecentEditsStore::Saved>(item);
          const EditMedia media = m->host()->media();
          std::vector<sui::MenuItem> menu{
              {"Save this edit", [m, p = saved.preset] { m->saveToCollection(p); }},
              {"Share with others",
               [m, p = saved.preset, media] { m->saved().presentShareEditSheet(p, media); }},
              {"Remove from recently used",
               [m, key = saved.key, media] { m->recents().remove(key, media); }},
          };
          views.push_back(presetCell(m, savedCell(m, saved.preset, id, std::move(menu)), follow));
        }
        return views;
      },
      [m, reveal, revealRecent](sui::AnyView strip, const sui::ScrollViewProxy& proxy) {
        // A request made before the row was shown is handled on appearing, with a jump. One that
        // arrives while the row is up comes through onChange and is animated, unless the flag read
        // at that moment says the reveal happens behind explore.
        return strip.onAppear([revealRecent, proxy] { revealRecent(proxy, false); })
            .onChange<std::optional<std::string>>(
                reveal, [m, revealRecent, proxy](const auto&, const auto&) {
                  revealRecent(proxy, !m->isRevealingBehindExplore);
                });
      });
}

sui::AnyView collectionsStrip(const Model& m, const std::vector<SavedEditsStoring::Folder>& folders) {
  constexpr size_t kPictures = 4;
  const EditMedia media = m->host()->media();
  // Trims its own copy to four. Presets without a cached picture stay in as null, so 6 presets
  // with one picture missing among the first four give 4 entries, one of them null.
  const auto pictures = [m](std::vector<LightweightPreset> presets) {
    if (presets.size() > kPictures) presets.resize(kPictures);
    std::vector<SavedEditsStoring::CellImage> images;
    for (const auto& p : presets) images.push_back(thumbnailOf(m->savedThumbnails(), p));
    return images;
  };
  // The collection's identity becomes the view id, which is what the scroll to the last opened
  // collection looks for.
  const auto collectionButton = [m](sui::AnyView label, const EditsTabCollection& c) {
    return sui::buttonStyle(sui::Button(label, [m, c] { m->openCollectionCell(c); }),
                            NoTapEffectButtonStyle::shared())
        .accessibilityIdentifier("saved.collection." + c.identity())
        .id(c.identity());
  };
  std::vector<sui::AnyView> cells{collectionButton(
      m->saved().collectionCell("ALL SAVED", pictures(m->saved().allSavedPresets(media)), false),
      EditsTabCollection::all())};
  if (!folders.empty()) cells.push_back(m->saved().collectionsSectionLabel());
  for (const auto& f : folders)
    cells.push_back(collectionButton(
        m->saved().collectionCell(f.name, pictures(m->saved().presets(f.id, media)), false),
        EditsTabCollection::of(f.id)));
  cells.push_back(sui::buttonStyle(sui::Button(m->saved().dashedCollectionCell("MANAGE\nCOLLECTIONS"),
                                               [m] { m->saved().presentManageCollections(m->host()); }),
                                   NoTapEffectButtonStyle::shared())
                      .accessibilityIdentifier("saved.manage"));
  const auto last = m->lastOpenedCollection();
  return rowFrame(
      m, kCellSpacing, [cells](const sui::ScrollViewProxy&) { return cells; },
      [last](sui::AnyView strip, const sui::ScrollViewProxy& proxy) {
        // When the strip appears again, it jumps to the collection that was opened last. If that
        // collection has no cell any more, no view carries the id and the strip stays at its
        // start.
        return strip.onAppear([last, proxy] {
          if (last) proxy.scrollTo(last->identity(), sui::UnitPoint{});
        });
      });
}

sui::AnyView collectionRow(const Model& m, const EditsTabCollection& collection,
                           const std::vector<LightweightPreset>& presets) {
  return rowFrame(m, kCellSpacing, [m, collection, presets](const sui::ScrollViewProxy& proxy) {
    // The back cell is the first item of the scrolled content, so it moves out of view with the
    // edits and returns with the row start.
    std::vector<sui::AnyView> views{
        sui::buttonStyle(sui::Button(m->saved().backCell().contentShape(), [m] { m->closeCollection(); }),
                         NoTapEffectButtonStyle::shared())
            .accessibilityIdentifier("saved.back")};
    for (const auto& p : presets) {
      // The id rests on the stable key alone, so the row counts on each key occurring once; two
      // presets with one key would share an identity and a scroll target.
      const std::string id = "saved|" + p.stableKey();
      views.push_back(presetCell(m, savedCell(m, p, id, savedEditMenu(m, p, collection)),
                                 [proxy, id] { proxy.scrollTo(id); }));
    }
    return views;
  });
}

}  // namespace mirvok
