/*
 * Wraps a UIKit segmented control for the video panels and keeps it in step with an integer
 * binding. The value travels from the binding through segmentOf to the control, and a user's
 * choice travels back through valueOf. A coordinator made once per control receives the choices,
 * and each update hands it the newest binding.
 */
#include "editor/video/PanelSegmentedView.h"

namespace mirvok {
namespace {

// The control's target: writes the chosen segment through the latest binding.
struct SegmentCoordinator {
  sui::Binding<int64_t> binding;
  std::function<int64_t(int64_t)> valueOf;
  void changed(const ui::SegmentedControl& control) const {
    const int64_t segment = control.selectedSegmentIndex();
    // Without a conversion the segment index itself is stored. The chromatic panel's conversion
    // turns segment 2 into 3.
    binding.set(valueOf ? valueOf(segment) : segment);
  }
};

class SegmentedRepresentable final : public sui::ViewRepresentable {
 public:
  explicit SegmentedRepresentable(PanelSegmentedView view) : view_(std::move(view)) {}

  std::shared_ptr<void> makeCoordinator() const override {
    return std::make_shared<SegmentCoordinator>(SegmentCoordinator{view_.value, view_.valueOf});
  }
  std::shared_ptr<ui::View> makeUIView(sui::RepresentableContext& ctx) const override {
    auto control = view_.makeControl();
    control->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::light);
    // The starting segment is set before the action is attached, so showing the initial value
    // can't write to the binding.
    control->setSelectedSegmentIndex(segment());
    control->setClipsToBounds(true);
    // The action holds the coordinator weakly, so the control doesn't keep it alive; once it is
    // gone, a change is ignored.
    std::weak_ptr<SegmentCoordinator> weak = std::static_pointer_cast<SegmentCoordinator>(ctx.coordinator);
    control->addAction(ui::controlEvent::valueChanged, [weak](ui::Control& sender) {
      if (auto c = weak.lock()) c->changed(static_cast<const ui::SegmentedControl&>(sender));
    });
    return control;
  }
  void updateUIView(ui::View& view, sui::RepresentableContext& ctx) const override {
    auto& control = static_cast<ui::SegmentedControl&>(view);
    // After a user's choice the binding already matches the control, so the selection isn't set a
    // second time.
    if (control.selectedSegmentIndex() != segment()) control.setSelectedSegmentIndex(segment());
    auto& c = *std::static_pointer_cast<SegmentCoordinator>(ctx.coordinator);
    // The view value is rebuilt on updates while the coordinator stays, so without this refresh
    // choices would go through the binding from the first build.
    c.binding = view_.value;
    c.valueOf = view_.valueOf;
  }
  std::optional<cg::Size> sizeThatFits(const sui::ProposedViewSize& proposal, ui::View&,
                                       sui::RepresentableContext&) const override {
    // No open width leaves the sizing to the control's intrinsic size. Otherwise a proposed width
    // wins, and the open width fills in when there is none.
    if (!view_.openWidth) return std::nullopt;
    return cg::Size{proposal.width.value_or(*view_.openWidth), PanelSegmentedView::kHeight};
  }

 private:
  int64_t segment() const {
    const int64_t v = view_.value();
    return view_.segmentOf ? view_.segmentOf(v) : v;
  }
  PanelSegmentedView view_;
};

}  // namespace

sui::AnyView PanelSegmentedView::body(sui::Context&) const {
  return sui::Representable(std::make_shared<const SegmentedRepresentable>(*this));
}

}  // namespace mirvok
