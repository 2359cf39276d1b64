#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ViewController.h"

namespace ui {
class ImageView;
class ScrollView;
}  // namespace ui

namespace mirvok {

class LButtonCta;
class LLabelHeadline;

// The promo strip: seven captions, each naming a picture, repeated 101 times.
extern const std::array<const char*, 7> kPromoTexts;
// The picture of a caption; empty for any other caption.
std::string promoImageName(const std::string& caption);
std::vector<std::string> promoData();
// A 5:7 portrait tile as tall as the strip.
cg::Size promoTileSize(double stripHeight);
inline constexpr double kPromoSpacing = 10;
// The thank-you message; the "100% FREE" part is bold and underlined.
cg::AttributedString newsMessage(const ui::Font& font, ui::Color color);

class PromoCVCell : public ui::CollectionViewCell {
 public:
  static std::shared_ptr<PromoCVCell> make();
  std::weak_ptr<ui::ImageView> promoImageView;

 protected:
  PromoCVCell() = default;
  void layoutSubviews() override;
};

// A container whose own area hands its touches to its scroll view.
class ScrollViewContainer : public ui::View {
 public:
  static std::shared_ptr<ScrollViewContainer> make(const cg::Rect& frame = {});
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::View> hitTest(cg::Point point, const ui::Event* event) override;

 protected:
  explicit ScrollViewContainer(const cg::Rect& frame) : ui::View(frame) {}
};

// The early users' thank-you, with the promo strip scrolling on its own.
class NewsVC : public ui::ViewController,
               public ui::CollectionViewDataSource,
               public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kIdentifier = "NewsVC";
  static std::shared_ptr<NewsVC> make();

  std::weak_ptr<ui::CollectionView> promoCollectionView;
  std::weak_ptr<LLabelHeadline> descLabel;
  std::weak_ptr<LButtonCta> okButton;
  std::vector<std::string> promoTexts;
  std::vector<std::string> data;

  void scrollPromo();
  void okButtonTap();
  int64_t numberOfItems(ui::CollectionView&, int64_t section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&,
                                                      const ui::IndexPath& ip) override;
  std::optional<double> minimumLineSpacing(ui::CollectionView&, int64_t) override;
  std::optional<cg::Size> sizeForItem(ui::CollectionView&, const ui::IndexPath&) override;

 protected:
  NewsVC();
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<fnd::Timer> timer_;
};

}  // namespace mirvok
