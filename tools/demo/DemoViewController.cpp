/*
 * Builds one dark screen of kit controls whose buttons open other screens over it. viewDidLoad
 * creates the views and wires their actions, viewDidLayoutSubviews places them by moving a y
 * coordinate down the screen, and the open methods build a new controller on each call and present
 * it. The photo picker reports back through the delegate method, which writes the count into the
 * subtitle. Button actions hold their controller weakly, so a shared_ptr must own it before its
 * view loads; both make() functions see to that.
 */
#include "tools/demo/DemoViewController.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/PresentationController.h"
#include "tools/demo/SwiftUIDemoPage.h"

namespace demo {
using namespace ui;

namespace {
constexpr double kMargin = 24;

// A picture drawn in code for when the bundle has none: a warm sky over dark hills.
std::shared_ptr<const Image> paintedPicture() {
  // The canvas is 300 by 200 points at scale 2, so 600 by 400 pixels; the shapes below are placed
  // in points.
  cg::ImageRenderer r({300, 200}, {2, true});
  // Later shapes cover earlier ones: the gradient, then the disc, then the hills, whose outline
  // closes along the bottom edge so that the fill reaches down to it.
  auto img = r.image([](cg::Context& ctx) {
    auto sky = cg::Gradient::make({{0.98, 0.62, 0.33, 1, nullptr}, {0.55, 0.25, 0.45, 1, nullptr}});
    ctx.drawLinearGradient(*sky, {0, 0}, {0, 200}, cg::kGradientDrawsAfterEndLocation);
    ctx.setFillColor({1, 0.9, 0.6, 0.9, nullptr});
    ctx.fillEllipse(cg::Rect(190, 40, 60, 60));
    ctx.setFillColor({0.12, 0.1, 0.16, 1, nullptr});
    ctx.beginPath();
    ctx.moveTo({0, 200});
    ctx.addCurveTo({60, 110}, {120, 170}, {170, 140});
    ctx.addCurveTo({220, 110}, {260, 150}, {300, 130});
    ctx.addLineTo({300, 200});
    ctx.closePath();
    ctx.fillPath();
  });
  auto rgba = img ? img->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB()) : nullptr;
  if (!rgba) return nullptr;
  // Four bytes a pixel holds only after the conversion to RGBA8 above: 600 pixels make a row of
  // 2400 bytes.
  const size_t row = rgba->width() * 4;
  std::vector<uint8_t> px(row * rgba->height());
  // Copying row by row keeps the buffer tightly packed even if the source pads its rows.
  for (size_t y = 0; y < rgba->height(); ++y) std::copy_n(rgba->row(y), row, px.data() + y * row);
  return Image::make(int64_t(rgba->width()), int64_t(rgba->height()), std::move(px), 2);
}

// The weight counts only for the system font; a named font has its weight in its name, as in
// Geist-Medium.
Font fontOr(const char* name, double size, Font::Weight weight) {
  if (auto f = Font::named(name, size)) return *f;
  return Font::systemFont(size, weight);
}

// A label and a button that dismisses the sheet. The content ends 108 points down (72 + 36),
// inside the 220 point detent that openSheet sets.
class DemoSheet : public ViewController {
 public:
  static std::shared_ptr<DemoSheet> make() { return std::shared_ptr<DemoSheet>(new DemoSheet()); }

 protected:
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white(0.14));
    view()->layer().setCornerRadius(16);
    label_ = Label::make();
    label_->setText("A sheet with a custom detent");
    label_->setFont(fontOr("Geist-Medium", 17, Font::Weight::medium));
    label_->setTextColor(Color::whiteColor());
    label_->setAccessibilityIdentifier("sheetLabel");
    view()->addSubview(label_);
    close_ = Button::make(Button::Type::system);
    close_->setTitle(std::string("Close"));
    close_->setAccessibilityIdentifier("closeSheetButton");
    // The sheet owns the button and the button owns its action, so a strong pointer here would be
    // a cycle that keeps the sheet alive after it is dismissed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    close_->addAction(controlEvent::touchUpInside, [weak](Control&) {
      if (auto self = weak.lock()) self->dismiss(true);
    });
    view()->addSubview(close_);
  }
  void viewDidLayoutSubviews() override {
    const cg::Rect b = view()->bounds();
    label_->setFrame(cg::Rect(kMargin, 28, b.width() - 2 * kMargin, 24));
    close_->setFrame(cg::Rect(kMargin, 72, 80, 36));
  }

 private:
  std::shared_ptr<Label> label_;
  std::shared_ptr<Button> close_;
};
}  // namespace

// The constructor is protected, which std::make_shared can't reach, so the object is made with new
// inside a member.
std::shared_ptr<DemoViewController> DemoViewController::make() {
  return std::shared_ptr<DemoViewController>(new DemoViewController());
}

void DemoViewController::viewDidLoad() {
  auto& root = view();
  root->setBackgroundColor(Color::white(0.06));
  title_ = Label::make();
  title_->setText("mirvok");
  title_->setFont(fontOr("InstrumentSerif-Regular", 48, Font::Weight::regular));
  title_->setTextColor(Color::whiteColor());
  title_->setAccessibilityIdentifier("titleLabel");
  subtitle_ = Label::make();
  subtitle_->setText("Film looks for photos and videos");
  subtitle_->setFont(fontOr("Geist-Regular", 15, Font::Weight::regular));
  subtitle_->setTextColor(Color::white(0.7));
  subtitle_->setAccessibilityIdentifier("subtitleLabel");
  auto picture = Image::named("dummy-img");
  image_ = ImageView::make(picture ? picture : paintedPicture());
  image_->setContentMode(ContentMode::scaleAspectFill);
  // Aspect fill may scale a picture past its frame; clipping cuts off the excess and rounds the
  // corners. The painted picture is 3:2 like the frame, so it loses nothing but the corners.
  image_->setClipsToBounds(true);
  image_->layer().setCornerRadius(14);
  image_->setAccessibilityIdentifier("demoImage");

  sheetButton_ = Button::make(Button::Type::custom);
  sheetButton_->setTitle(std::string("Open sheet"));
  sheetButton_->setTitleColor(Color::black());
  sheetButton_->setBackgroundColor(Color::whiteColor());
  // Half the 44 point height set in viewDidLayoutSubviews, which gives fully round ends; change
  // both together.
  sheetButton_->layer().setCornerRadius(22);
  sheetButton_->setAccessibilityIdentifier("openSheetButton");
  // Shared by all the button actions below. It points to the base class, so actions that need this
  // class's own methods cast after locking; casting an empty pointer gives an empty one, so one
  // check covers both.
  std::weak_ptr<ViewController> weak = weak_from_this();
  sheetButton_->addAction(controlEvent::touchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<DemoViewController>(weak.lock()))
      self->openSheet(true);
  });
  alertButton_ = Button::make(Button::Type::system);
  alertButton_->setTitle(std::string("Show alert"));
  alertButton_->layer().setBorderWidth(1);
  alertButton_->layer().setBorderColor(Color::white(1, 0.4));
  alertButton_->layer().setCornerRadius(22);
  alertButton_->setAccessibilityIdentifier("showAlertButton");
  alertButton_->addAction(controlEvent::touchUpInside, [weak](Control&) {
    auto self = weak.lock();
    if (!self) return;
    auto alert =
        AlertController::make("Hello", "An alert of the kit.", AlertController::Style::alert);
    alert->addAction(AlertAction::make("OK"));
    self->present(alert, true);
  });
  picturesButton_ = Button::make(Button::Type::system);
  picturesButton_->setTitle(std::string("Open pictures"));
  picturesButton_->setAccessibilityIdentifier("openPicturesButton");
  picturesButton_->addAction(controlEvent::touchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<DemoViewController>(weak.lock())) self->openPictures();
  });
  swiftUIButton_ = Button::make(Button::Type::system);
  swiftUIButton_->setTitle(std::string("SwiftUI page"));
  swiftUIButton_->setAccessibilityIdentifier("openSwiftUIButton");
  swiftUIButton_->addAction(controlEvent::touchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<DemoViewController>(weak.lock()))
      self->openSwiftUIPage();
  });
  slider_ = Slider::make();
  // Away from both ends, so the thumb can move either way; the gesture test drags it left and
  // expects a smaller value.
  slider_->setValue(0.6f);
  slider_->setAccessibilityIdentifier("strengthSlider");
  toggle_ = Switch::make();
  toggle_->setOn(true);
  toggle_->setAccessibilityIdentifier("toggle");
  segments_ = SegmentedControl::make({"Photo", "Video", "Camera"});
  segments_->setSelectedSegmentIndex(0);
  segments_->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  segments_->setAccessibilityIdentifier("segments");
  // The list's type is spelled out because the members are pointers to different view classes and
  // would not deduce to one. Views not listed here never reach the screen.
  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           title_, subtitle_, image_, segments_, slider_, toggle_, sheetButton_, alertButton_,
           picturesButton_, swiftUIButton_})
    root->addSubview(v);
}

// Every frame is worked out anew from the current bounds and safe area, so this can run any number
// of times. On a 390 point wide view, w is 342.
void DemoViewController::viewDidLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const EdgeInsets safe = view()->safeAreaInsets();
  const double w = b.width() - 2 * kMargin;
  double y = safe.top + 16;
  title_->setFrame(cg::Rect(kMargin, y, w, 60));
  y += 60;
  subtitle_->setFrame(cg::Rect(kMargin, y, w, 22));
  y += 38;
  // A 3:2 frame: 342 points wide gives 228 high. Its height follows the width, so a wider view
  // pushes all the controls below further down.
  image_->setFrame(cg::Rect(kMargin, y, w, w * 2 / 3));
  y += w * 2 / 3 + 24;
  segments_->setFrame(cg::Rect(kMargin, y, w, 32));
  y += 52;
  // 67 is the switch's 51 points plus a gap of 16. With w = 342 the slider ends at 299 and the
  // switch begins at 315.
  slider_->setFrame(cg::Rect(kMargin, y, w - 67, 31));
  toggle_->setFrame(cg::Rect(b.width() - kMargin - 51, y, 51, 31));
  y += 55;
  sheetButton_->setFrame(cg::Rect(kMargin, y, (w - 12) / 2, 44));
  // Two equal columns with 12 points between them: at w = 342 each is 165 wide, the second starts
  // at 201 and ends at 366, the right margin.
  alertButton_->setFrame(cg::Rect(kMargin + (w + 12) / 2, y, (w - 12) / 2, 44));
  y += 56;
  picturesButton_->setFrame(cg::Rect(kMargin, y, (w - 12) / 2, 44));
  swiftUIButton_->setFrame(cg::Rect(kMargin + (w + 12) / 2, y, (w - 12) / 2, 44));
}

void DemoViewController::openSheet(bool animated) {
  auto sheet = DemoSheet::make();
  // The detent has to be in place before present() puts the sheet on screen.
  sheet->sheetPresentationController()->detents = {Detent::height("demo", 220)};
  present(sheet, animated);
}

void DemoViewController::openSwiftUIPage() { present(makeSwiftUIDemoPage(), true); }

void DemoViewController::openPictures() {
  ph::PickerConfiguration config;
  config.photoLibrary = ph::PhotoLibrary::shared();
  config.selectionLimit = 100;
  config.filter = ph::PickerFilter::any({ph::PickerFilter::images(), ph::PickerFilter::videos()});
  config.preferredAssetRepresentationMode = ph::AssetRepresentationMode::current;
  auto picker = ph::PickerViewController::make(std::move(config));
  // shared_from_this() gives the base controller's type, which is no picker delegate; the cast
  // brings back the class that is both.
  picker->setDelegate(std::static_pointer_cast<DemoViewController>(shared_from_this()));
  present(picker, true);
}

// Runs on the screen behind the picker and has to close the picker itself. An empty result leaves
// the subtitle as it was; one item gives "1 picture picked", three give "3 pictures picked".
// Videos count as pictures here.
void DemoViewController::pickerDidFinishPicking(ph::PickerViewController& picker,
                                                const std::vector<ph::PickerResult>& results) {
  picker.dismiss(true);
  if (!results.empty())
    subtitle_->setText(std::to_string(results.size()) +
                       (results.size() == 1 ? " picture picked" : " pictures picked"));
}

}  // namespace demo
