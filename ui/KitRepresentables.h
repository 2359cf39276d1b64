#pragma once

// The kit's controls as the declarative screens use them: each record makes one kit view,
// forwards a few values on update (touching the view only where a value differs), keeps its
// action in a coordinator that is the control's target, and where a label's default sizing
// would be wrong answers the size proposal itself. A record's body is the record as a view of
// the declarative tree.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/swiftui/Binding.h"
#include "platform/swiftui/ProposedViewSize.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/LSegmentedControl.h"
#include "ui/LSlider.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

// The one target of a wrapped button: runs the latest action it was handed.
class ButtonCoordinator {
 public:
  explicit ButtonCoordinator(std::function<void()> action) : action(std::move(action)) {}
  std::function<void()> action;
  void tapped() const {
    if (action) action();
  }
};

// A label's size for a proposal: its own fitting size, open dimensions taken as unbounded.
cg::Size labelFittingSize(const ui::Label& label, const sui::ProposedViewSize& proposal);

struct ZButtonLinkView {
  std::string title;
  std::function<void()> action;

  std::shared_ptr<ButtonCoordinator> makeCoordinator() const;
  std::shared_ptr<ZButtonLink> makeUIView(const std::shared_ptr<ButtonCoordinator>& c) const;
  void updateUIView(ZButtonLink& button, ButtonCoordinator& c) const;
  sui::AnyView body(sui::Context& ctx) const;
};

struct ZButtonMenuBoxView {
  std::string title;
  bool isSelected = false;
  std::function<void()> action;

  std::shared_ptr<ButtonCoordinator> makeCoordinator() const;
  std::shared_ptr<ZButtonMenuBox> makeUIView(const std::shared_ptr<ButtonCoordinator>& c) const;
  void updateUIView(ZButtonMenuBox& button, ButtonCoordinator& c) const;
  // Borderless: neon with a black title when selected, else the background colour with the
  // button colour's title.
  static void applySelection(ZButtonMenuBox& button, bool selected);
  sui::AnyView body(sui::Context& ctx) const;
};

struct LButtonLinkIconView {
  std::string imageName;
  std::function<void()> action;

  std::shared_ptr<ButtonCoordinator> makeCoordinator() const;
  std::shared_ptr<LButtonLink> makeUIView(const std::shared_ptr<ButtonCoordinator>& c) const;
  // Sets the picture only while the button has none: a new name does not replace it.
  void updateUIView(LButtonLink& button, ButtonCoordinator& c) const;
  sui::AnyView body(sui::Context& ctx) const;
};

struct ZLabelHeader2View {
  std::string text;
  bool underlined = false;

  std::shared_ptr<ZLabelHeader2> makeUIView() const;
  void updateUIView(ZLabelHeader2& label) const;
  cg::Size sizeThatFits(const sui::ProposedViewSize& proposal, const ZLabelHeader2& label) const {
    return labelFittingSize(label, proposal);
  }
  sui::AnyView body(sui::Context& ctx) const;
};

struct ZLabelSubHeaderView {
  std::string text;
  std::optional<ui::Color> color;

  std::shared_ptr<ZLabelSubHeader> makeUIView() const;
  // A missing colour leaves the label's own.
  void updateUIView(ZLabelSubHeader& label) const;
  cg::Size sizeThatFits(const sui::ProposedViewSize& proposal, const ZLabelSubHeader& label) const {
    return labelFittingSize(label, proposal);
  }
  sui::AnyView body(sui::Context& ctx) const;
};

struct ZLabelSubHeaderSmallView {
  std::string text;
  std::optional<ui::Color> color;

  std::shared_ptr<ZLabelSubHeaderSmall> makeUIView() const;
  void updateUIView(ZLabelSubHeaderSmall& label) const;
  cg::Size sizeThatFits(const sui::ProposedViewSize& proposal,
                        const ZLabelSubHeaderSmall& label) const {
    return labelFittingSize(label, proposal);
  }
  sui::AnyView body(sui::Context& ctx) const;
};

struct TightLineTitle {
  std::string text;
  std::string fontName;
  double fontSize = 17;
  ui::Color color;
  double lineHeightMultiple = 1;
  ui::TextAlignment alignment = ui::TextAlignment::natural;

  std::shared_ptr<ui::Label> makeUIView() const;
  void updateUIView(ui::Label& label) const;
  // Wrapped at the proposed width (unbounded when open), as tall as its lines need.
  cg::Size sizeThatFits(const sui::ProposedViewSize& proposal, const ui::Label& label) const;
  sui::AnyView body(sui::Context& ctx) const;
};

struct LSegmentedControlView {
  std::vector<std::string> titles;
  sui::Binding<int64_t> selectedIndex;

  class Coordinator {
   public:
    explicit Coordinator(sui::Binding<int64_t> selectedIndex)
        : selectedIndex(std::move(selectedIndex)) {}
    sui::Binding<int64_t> selectedIndex;
    void valueChanged(const ui::SegmentedControl& control) const {
      selectedIndex.set(control.selectedSegmentIndex());
    }
  };
  std::shared_ptr<Coordinator> makeCoordinator() const;
  std::shared_ptr<LSegmentedControl> makeUIView(const std::shared_ptr<Coordinator>& c) const;
  // The selection follows the binding; titles stay as made.
  void updateUIView(LSegmentedControl& control, Coordinator& c) const;
  // The proposed width (the control's own without one) by 28.
  cg::Size sizeThatFits(const sui::ProposedViewSize& proposal, const LSegmentedControl& control) const;
  static constexpr double kHeight = 28;
  sui::AnyView body(sui::Context& ctx) const;
};

struct LSliderView {
  sui::Binding<float> value;
  float minimumValue = 0, maximumValue = 1;
  float step = 0;
  std::optional<GradientColors> gradientColors;
  std::function<void(float)> onValueChanged;
  std::function<void()> onDoubleTap;

  std::shared_ptr<SliderCoordinator> makeCoordinator() const;
  std::shared_ptr<GradientReadyLSlider> makeUIView(const std::shared_ptr<SliderCoordinator>& c) const;
  // Bounds only when they differ, the value only when it is more than 0.0001 away, the wanted
  // colours every time; then the coordinator takes the current step, closures and binding.
  void updateUIView(GradientReadyLSlider& slider, SliderCoordinator& c) const;
  static constexpr float kValueTolerance = 0.0001f;
  sui::AnyView body(sui::Context& ctx) const;
};

// A picture in the declarative tree: an image view filling its frame in `mode`, clipped to it.
// It takes the frame it is offered (10 × 10 in an open dimension).
struct KitPictureView {
  std::shared_ptr<const ui::Image> image;
  ui::ContentMode mode = ui::ContentMode::scaleAspectFit;

  std::shared_ptr<ui::ImageView> makeUIView() const;
  void updateUIView(ui::ImageView& view) const;
  cg::Size sizeThatFits(const sui::ProposedViewSize& proposal, const ui::ImageView& view) const;
  static constexpr double kOpenSide = 10;
  sui::AnyView body(sui::Context& ctx) const;
};

// A tool panel's title: underlined and tappable (opening the tool's details page) when it has
// a details slug and a handler, else a plain title that ignores taps.
struct ToolTitleView {
  std::string title;
  std::optional<std::string> detailsSlug;
  std::function<void(const std::string&)> onOpenDetails;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
