/*
 * Rebuilds the storage page from a model holding items, sizes and sort, a preview controller, and
 * one piece of local state: the item awaiting deletion. Taps in the rows and the sort menu only
 * call those objects or set that state, and the change shows in the next pass of body. DELETE on a
 * row sets the pending item, which opens the alert, and only the alert's own Delete reaches the
 * model. Loading starts when the screen appears.
 */
#include "settings/ManageStorageView.h"

#include <limits>

#include "platform/swiftui/SwiftUI.h"
#include "settings/ManageStorageModel.h"
#include "settings/StoragePreviewController.h"
#include "settings/StorageTexts.h"
#include "settings/StorageThumbnail.h"
#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

using namespace sui;
using Sort = ManageStorageModel::Sort;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Uses the fallback when no colour has that name. Text falls back to black while the page passes
// white for its background, so the two still contrast without named colours.
ui::Color asset(const char* name, ui::Color fallback = ui::Color::black()) {
  return ui::Color::named(name).value_or(fallback);
}
ui::Color midGray() { return asset("ColorMidGray", ui::Color(0.56, 0.56, 0.58)); }

AnyView smallText(const std::string& text, double size = 10) {
  return Text(text).font(customFont("Geist-Regular", size)).foregroundColor(midGray());
}

// Stacks one label per sort and shows only the current one. The others have opacity 0 but still
// count in layout, so the menu is as wide as its longest title and the header doesn't shift when
// the sort changes. The inner padding of 6 makes the tappable area taller, and the outer -6 takes
// that height back from the layout.
AnyView sortMenu(const std::shared_ptr<ManageStorageModel>& model) {
  std::vector<AnyView> labels;
  std::vector<MenuItem> items;
  for (const Sort sort : ManageStorageModel::kSorts) {
    labels.push_back(HStack(VerticalAlignment::center, 4,
                            {Text(ManageStorageModel::title(sort)).font(customFont("Geist-Regular", 10)),
                             AnyView(Image::system("chevron.down")).font(ui::Font::systemFont(8))})
                         .opacity(sort == model->sort.get() ? 1 : 0));
    items.push_back({ManageStorageModel::title(sort), [model, sort] { model->setSort(sort); }});
  }
  return Menu(ZStack(Alignment::trailing(), std::move(labels))
                  .foregroundColor(midGray())
                  .fixedSize()
                  .padding(edges::vertical, 6)
                  .contentShape(),
              std::move(items))
      .padding(edges::vertical, -6)
      .accessibilityIdentifier("storage.sort");
}

// The identifiers end in the row's position, not in anything of the document: after a sort or a
// delete, storage.delete.0 belongs to whichever item is now first. The closures keep their own
// copy of item, because they run long after the reference passed in may have ended.
AnyView row(const StorageItem& item, size_t index, const std::shared_ptr<StoragePreviewController>& preview,
            const State<std::optional<StorageItem>>& pendingDelete) {
  const std::string n = std::to_string(index);
  AnyView thumbnail =
      AnyView(StorageThumbnail{item})
          .overlay(AnyView(PressAndHoldView{[preview, item] { preview->beginPreview(item); },
                                            [preview] { preview->endPreview(); }})
                       .accessibilityIdentifier("storage.hold." + n),
                   Alignment::center());
  // Tests whether a size is present, not its value: an item without one shows the ellipsis, while
  // a measured 0 is still passed to byteCountText.
  std::vector<AnyView> lines = {
      Text(item.bytes ? byteCountText(*item.bytes) : "…")
          .font(customFont("InstrumentSerif-Regular", 22))
          .foregroundColor(asset("ColorText"))
          .accessibilityIdentifier("storage.size." + n),
      smallText(storageMetaLine(item)).lineLimit(1).accessibilityIdentifier("storage.meta." + n)};
  if (item.isLinkedFromPhotos) lines.push_back(smallText("ORIGINAL KEPT IN PHOTOS").lineLimit(1));
  // The border lies on top of the button, so its hit testing is off; otherwise it could take the
  // taps meant for DELETE.
  AnyView remove = AnyView(ZButtonMenuBoxView{"DELETE", false, [pendingDelete, item] {
                     pendingDelete.set(item);
                   }})
                       .fixedSize(true, false)
                       .frame(std::nullopt, 28)
                       .overlay(Rectangle().strokeBorder(asset("ColorText"), 1).allowsHitTesting(false))
                       .accessibilityIdentifier("storage.delete." + n);
  AnyView line = HStack(VerticalAlignment::center, 14,
                        {thumbnail, VStack(HorizontalAlignment::leading, 2, std::move(lines)),
                         Spacer(8), remove})
                     .padding(edges::horizontal, 20)
                     .padding(edges::vertical, 12)
                     .accessibilityIdentifier("storage.row." + n);
  AnyView divider = Rectangle()
                        .fill(asset("ColorText").withAlphaComponent(0.15))
                        .frame(FlexibleFrame{.maxWidth = kInfinity})
                        .frame(std::nullopt, 1);
  return VStack(HorizontalAlignment::center, 0, {line, divider});
}

}  // namespace

AnyView ManageStorageView::body(Context& ctx) const {
  const auto model = ctx.stateObject<ManageStorageModel>([] { return ManageStorageModel::make(); });
  const auto preview =
      ctx.stateObject<StoragePreviewController>([] { return StoragePreviewController::make(); });
  auto pendingDelete = ctx.state(std::optional<StorageItem>());
  auto path = ctx.state(std::vector<std::string>{});

  const auto items = model->items.get();
  AnyView total = Text(model->isMeasured.get() ? byteCountText(model->totalBytes.get())
                                               : std::string("Calculating…"))
                      .font(customFont("InstrumentSerif-Regular", 34))
                      .foregroundColor(asset("ColorText"))
                      .accessibilityIdentifier("storage.total");
  AnyView counts = smallText(storageCountsLine(model->photoCount(), model->videoCount()))
                       .lineLimit(1)
                       .minimumScaleFactor(0.8)
                       .accessibilityIdentifier("storage.counts");
  AnyView header = HStack(VerticalAlignment::bottom, 12,
                          {VStack(HorizontalAlignment::leading, 2, {total, counts}), Spacer(0),
                           sortMenu(model)})
                       .padding(edges::horizontal, 20)
                       .padding(edges::top, 8)
                       .padding(edges::bottom, 16);
  std::vector<AnyView> children = {header};
  // An empty list means nothing is stored only after loading. Without the isLoaded test the notice
  // would also show while the documents are still being read.
  if (model->isLoaded.get() && items.empty())
    children.push_back(smallText("Nothing stored in Mirvok yet", 14)
                           .frame(FlexibleFrame{.maxWidth = kInfinity})
                           .padding(edges::vertical, 40)
                           .accessibilityIdentifier("storage.empty"));
  for (size_t i = 0; i < items.size(); ++i) children.push_back(row(items[i], i, preview, pendingDelete));

  ScrollOptions options;
  // During a preview the finger is still down on the list, so scrolling is off to keep its
  // movements from dragging the rows.
  options.scrollDisabled = preview->isActive.get();
  std::vector<AnyView> layers = {
      ScrollView(LazyVStack(std::move(children), 0).padding(edges::bottom, 24), options)
          .accessibilityIdentifier("storage.list")};
  // isActive decides whether the overlay exists, isVisible only its opacity, so during a hold it
  // can be in place but still transparent.
  if (preview->isActive.get())
    layers.push_back(AnyView(StoragePreviewOverlay{preview}).opacity(preview->isVisible.get() ? 1 : 0));
  AnyView page = ignoresSafeArea(ZStack(std::move(layers))
                                     .background(sui::Color(asset("ColorBackground", ui::Color::whiteColor()))));
  // The bar: the title centred, CLOSE at its leading end as on the other sheets.
  AnyView close = Button(Text("CLOSE")
                             .font(customFont("Geist-Light", 12))
                             .underline()
                             .foregroundColor(asset("ColorText"))
                             .frame(FlexibleFrame{.minWidth = 44, .minHeight = 44})
                             .contentShape(),
                         ctx.environment().dismiss)
                      .accessibilityIdentifier("storage.close");
  // The title and the CLOSE row are layers of a ZStack, so the title is centred on the full width;
  // side by side in one HStack, CLOSE would push it to the right.
  page = toolbarPrincipal(page, ZStack({Text("Manage storage")
                                            .font(customFont("Geist-Light", 24))
                                            .foregroundColor(asset("ColorText")),
                                        HStack({close, Spacer()}).padding(edges::horizontal, 20)})
                                    .frame(FlexibleFrame{.maxWidth = kInfinity}));

  // A copy from this pass of body, shared by the title, the message and the Delete action. Delete
  // therefore still has its item even if the binding's setter clears the state first as the alert
  // closes.
  const std::optional<StorageItem> pending = pendingDelete.get();
  page = alert(page, pending ? storageDeleteTitle(*pending) : std::string(),
               Binding<bool>([pendingDelete] { return pendingDelete.get().has_value(); },
                             [pendingDelete](bool shown) {
                               if (!shown) pendingDelete.set(std::nullopt);
                             }),
               {{"Cancel", ButtonRole::cancel, [pendingDelete] { pendingDelete.set(std::nullopt); }},
                {"Delete", ButtonRole::destructive,
                 [model, pending, pendingDelete] {
                   if (pending) model->deleteItem(*pending);
                   pendingDelete.set(std::nullopt);
                 }}},
               pending ? storageDeleteMessage(*pending) : std::string());

  // Nothing here adds to path, so the stack stays on its root page. Leaving the screen ends the
  // preview too, since a finger still down at that moment may not report its release.
  return NavigationStack(path.binding(), page, [](const std::string&) { return EmptyView(); })
      .onAppear([model] {
        if (!model->isLoaded.get()) model->load();
      })
      .onDisappear([preview] { preview->endPreview(); });
}

}  // namespace mirvok
