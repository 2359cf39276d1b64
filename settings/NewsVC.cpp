/*
 * Shows a thank-you message, an OK button and a strip of promo tiles that moves by itself.
 * viewDidLoad builds the views, fills data and starts a repeating timer; each tick calls
 * scrollPromo, which nudges the strip by one point. The collection view asks the controller for
 * counts, sizes and cells, and a cell's picture is found from its caption. The timer stops when
 * the screen disappears, or at its next tick once the controller is gone.
 */
#include "settings/NewsVC.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ScrollView.h"
#include "ui/MirvokButton.h"
#include "ui/MirvokLabel.h"

namespace mirvok {
namespace {

// Paired by position with kPromoTexts: entry 3, promo-BW, belongs to TRENDY BLACK & WHITES.
// Reordering one array means reordering the other.
constexpr std::array<const char*, 7> kPromoImages{"promo-LV",   "promo-chanel", "promo-palms",
                                                  "promo-BW",   "promo-text",   "promo-NOEDIT",
                                                  "promo-maldives"};
constexpr int kRepeats = 101;
constexpr double kTickInterval = 0.02;
constexpr double kInset = 24;
constexpr double kStripHeight = 280;
constexpr double kButtonHeight = 52;
constexpr const char* kCellIdentifier = "promoCell";
constexpr const char* kFreeText = "100% FREE";

}  // namespace

const std::array<const char*, 7> kPromoTexts{"PREMIUM BLACK & WHITES", "HIGH-END EFFECTS",
                                             "TIMELESS FILTER",        "TRENDY BLACK & WHITES",
                                             "UNIQUE TEXT TOOL",       "NO-EDIT EDITS MADE BY PRO'S",
                                             "EDITS LOVED BY PROS"};

// Compares exactly, case included; a caption that matches none gives an empty name.
std::string promoImageName(const std::string& caption) {
  for (size_t i = 0; i < kPromoTexts.size(); ++i)
    if (caption == kPromoTexts[i]) return kPromoImages[i];
  return {};
}

// Seven captions 101 times make 707 tiles. On a 280-point strip each is 200 wide with gaps of 10,
// about 148,460 points in all, so at 50 points a second the strip runs for some 49 minutes before
// its end.
std::vector<std::string> promoData() {
  std::vector<std::string> data;
  data.reserve(kPromoTexts.size() * kRepeats);
  for (int i = 0; i < kRepeats; ++i) data.insert(data.end(), kPromoTexts.begin(), kPromoTexts.end());
  return data;
}

cg::Size promoTileSize(double stripHeight) { return {stripHeight / 7 * 5, stripHeight}; }

cg::AttributedString newsMessage(const ui::Font& font, ui::Color color) {
  const std::string text =
      "Thank you for being one of the earliest users of MIRVOK.\n\nFor a limited time all the "
      "filters, tools and effects are 100% FREE to use. In return we hope you will give us "
      "feedback so we can create the ultimate MIRVOK experience.";
  const ui::RGBA c = color.rgba();
  cg::TextAttributes plain(cg::Font::namedOrSystem(font.name, font.pointSize));
  plain.foregroundColor = cg::Color{c.r, c.g, c.b, c.a, nullptr};
  cg::TextAttributes bold = plain;
  bold.font = cg::Font::namedOrSystem("HelveticaNeue-Bold", font.pointSize);
  bold.underlineStyle = cg::UnderlineStyle::Single;
  // Splits the text into plain, bold and plain runs around the phrase. The phrase must stay in the
  // message word for word: without a match, at would be npos and the second substr would throw.
  const size_t at = text.find(kFreeText);
  const size_t end = at + std::string_view(kFreeText).size();
  cg::AttributedString out(text.substr(0, at), plain);
  out.append(cg::AttributedString(text.substr(at, end - at), bold));
  out.append(cg::AttributedString(text.substr(end), plain));
  return out;
}

std::shared_ptr<PromoCVCell> PromoCVCell::make() {
  auto cell = std::shared_ptr<PromoCVCell>(new PromoCVCell());
  auto image = ui::ImageView::make();
  image->setContentMode(ui::ContentMode::scaleAspectFill);
  image->setClipsToBounds(true);
  cell->contentView()->addSubview(image);
  // The content view owns the image view through the subview list; the cell keeps only a weak
  // pointer, hence the lock in layoutSubviews.
  cell->promoImageView = image;
  return cell;
}

void PromoCVCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  if (const auto image = promoImageView.lock()) image->setFrame(contentView()->bounds());
}

std::shared_ptr<ScrollViewContainer> ScrollViewContainer::make(const cg::Rect& frame) {
  return std::shared_ptr<ScrollViewContainer>(new ScrollViewContainer(frame));
}

// Only a hit on the container itself is redirected; a hit on a subview is returned unchanged. With
// no scrollView set the result is null, so the touch passes through to whatever lies behind.
std::shared_ptr<ui::View> ScrollViewContainer::hitTest(cg::Point point, const ui::Event* event) {
  auto hit = ui::View::hitTest(point, event);
  if (hit.get() == this) return scrollView;
  return hit;
}

std::shared_ptr<NewsVC> NewsVC::make() { return std::shared_ptr<NewsVC>(new NewsVC()); }

NewsVC::NewsVC() : promoTexts(kPromoTexts.begin(), kPromoTexts.end()) {}

void NewsVC::viewDidLoad() {
  const auto& root = view();
  root->setBackgroundColor(ui::Color::black());
  auto desc = MirvokLabel::make<LLabelHeadline>();
  desc->setNumberOfLines(0);
  desc->setAccessibilityIdentifier("news.message");
  root->addSubview(desc);
  descLabel = desc;
  auto layout = ui::CollectionViewFlowLayout::make();
  layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  auto strip = ui::CollectionView::make({}, layout);
  strip->setAccessibilityIdentifier("news.strip");
  strip->registerCell(kCellIdentifier, [] { return PromoCVCell::make(); });
  // shared_from_this needs a shared_ptr that already owns the controller. make provides it, and
  // this is why the wiring is done here and not in the constructor.
  const auto self = std::static_pointer_cast<NewsVC>(shared_from_this());
  strip->setDataSource(self);
  strip->setDelegate(self);
  root->addSubview(strip);
  promoCollectionView = strip;
  auto ok = MirvokButton::make<LButtonCta>();
  ok->setTitle(std::string("OK"));
  ok->setAccessibilityIdentifier("news.ok");
  // The button and the timer hold the controller weakly. A strong capture in the button would form
  // a cycle, from controller to view to button and back, and neither would be freed.
  std::weak_ptr<NewsVC> weak = self;
  ok->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
    if (const auto s = weak.lock()) s->okButtonTap();
  });
  root->addSubview(ok);
  okButton = ok;

  desc->setTextColor(ui::Color::whiteColor());
  desc->setAttributedText(newsMessage(desc->font(), ui::Color::whiteColor()));
  ok->applyAccentStyle();
  // A tick every 0.02 s makes 50 a second. If the controller has gone without viewDidDisappear,
  // the next tick ends the timer.
  timer_ = fnd::Timer::scheduledTimer(kTickInterval, true, [weak](fnd::Timer& timer) {
    if (const auto s = weak.lock()) s->scrollPromo();
    else timer.invalidate();
  });
  data = promoData();
}

void NewsVC::viewDidDisappear(bool) {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

// Stacks downwards from the safe area: with a top inset of 47 the message starts at 47 + 48 = 95,
// and the strip follows 24 below its measured height. OK is placed from the bottom instead, so its
// position doesn't depend on the length of the message.
void NewsVC::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const ui::EdgeInsets safe = view()->safeAreaInsets();
  const double w = b.width() - 2 * kInset;
  double y = safe.top + kInset * 2;
  if (const auto desc = descLabel.lock()) {
    // The huge height leaves the label free to wrap to as many lines as the width needs.
    const double h = desc->sizeThatFits({w, 1e6}).height;
    desc->setFrame(cg::Rect(kInset, y, w, h));
    y += h + kInset;
  }
  if (const auto strip = promoCollectionView.lock()) strip->setFrame(cg::Rect(0, y, b.width(), kStripHeight));
  if (const auto ok = okButton.lock())
    ok->setFrame(cg::Rect(kInset, b.height() - safe.bottom - kInset - kButtonHeight, w, kButtonHeight));
}

void NewsVC::scrollPromo() {
  const auto strip = promoCollectionView.lock();
  if (!strip) return;
  const cg::Point offset = strip->contentOffset();
  const cg::Rect screen = view()->frame();
  // The rect is as wide as the strip and starts one point to the right of what is shown, so making
  // it visible moves the offset by exactly that point. Reading the offset anew each time lets the
  // motion go on from wherever the user has dragged the strip.
  strip->scrollRectToVisible(cg::Rect(offset.x + 1, offset.y, screen.width(), screen.height()), false);
}

void NewsVC::okButtonTap() { dismiss(true); }

int64_t NewsVC::numberOfItems(ui::CollectionView&, int64_t) {
  return static_cast<int64_t>(data.size());
}

std::shared_ptr<ui::CollectionViewCell> NewsVC::cellForItem(ui::CollectionView& cv,
                                                            const ui::IndexPath& ip) {
  auto cell = cv.dequeueReusableCell(kCellIdentifier, ip);
  const auto promo = std::dynamic_pointer_cast<PromoCVCell>(cell);
  // An index outside data leaves the cell's image as it was.
  const auto item = static_cast<size_t>(ip.item);
  if (promo && item < data.size())
    if (const auto image = promo->promoImageView.lock())
      image->setImage(ui::Image::named(promoImageName(data[item])));
  return cell;
}

std::optional<double> NewsVC::minimumLineSpacing(ui::CollectionView&, int64_t) {
  return kPromoSpacing;
}

std::optional<cg::Size> NewsVC::sizeForItem(ui::CollectionView& cv, const ui::IndexPath&) {
  return promoTileSize(cv.frame().height());
}

}  // namespace mirvok
