#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/AllMirvokFilters.h"

namespace mirvok {

class EditVC;

// The bar of section titles above the editor's look strip: a tap scrolls the strip to that
// section, the strip's scrolling moves the highlight. Item i stands for strip section i + 1
// (the untitled first section has no item).
class ShortcutMenuVC : public ui::ViewController,
                       public ui::CollectionViewDataSource,
                       public ui::CollectionViewDelegate {
 public:
  static std::shared_ptr<ShortcutMenuVC> make();
  static constexpr const char* kReuseIdentifier = "shortcutCell";
  static constexpr double kTitleFontSize = 10;
  static constexpr double kTitlePadding = 20;

  std::weak_ptr<ui::CollectionView> shortcutCollectionView;
  std::weak_ptr<EditVC> editVC;
  std::vector<LFilterCollection> filters;
  int64_t selectedSectionIndex = 0;

  void scrollToSelected(bool animated);
  // The width of an item whose upper-case title measures `titleWidth` points.
  static double itemWidth(double titleWidth);

  int64_t numberOfItems(ui::CollectionView&, int64_t section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&,
                                                      const ui::IndexPath&) override;
  std::optional<cg::Size> sizeForItem(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<cg::Size> referenceSizeForHeader(ui::CollectionView&, int64_t) override;
  std::optional<double> minimumLineSpacing(ui::CollectionView&, int64_t) override;
  void didSelectItem(ui::CollectionView&, const ui::IndexPath&) override;

 protected:
  ShortcutMenuVC();
  void loadView() override;
  void viewDidLoad() override;

 private:
  void updateHighlightedSection(const fnd::Notification& notification);
  void updateFilters();

  fnd::ObserverToken highlightObserver_, filtersObserver_;
};

// The look catalogue's sections with the user's favourites.
std::vector<LFilterCollection> currentFilterSections();

}  // namespace mirvok
