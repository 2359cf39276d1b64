/*
 * Lets a ViewRepresentable take part in the tree as an element. Its coordinator and kit view live
 * in the node's scratch and are created by whichever comes first, measuring or making the view.
 * Evaluation sets a flag that the next updateView consumes.
 */
#include "platform/swiftui/Representable.h"

#include "platform/swiftui/Context.h"
#include "platform/uikit/View.h"

namespace sui {

namespace {

class RepresentableElement final : public Element {
 public:
  explicit RepresentableElement(std::shared_ptr<const ViewRepresentable> r) : r_(std::move(r)) {}
  // The wrapped object's dynamic type, so different representables count as different kinds.
  const std::type_info& kind() const override { return typeid(*r_); }

  struct Made {
    std::shared_ptr<void> coordinator;
    std::shared_ptr<ui::View> view;
    // Kept apart from the pointer because makeCoordinator may return null, which must not cause a
    // second call.
    bool coordinated = false;
    bool evaluated = true;  // the view is updated after each evaluation, not each layout
  };
  void expand(Context& ctx, std::vector<Child>&) const override {
    ctx.node().scratch<Made>().evaluated = true;
  }
  ui::View& viewOf(Node& n) const {
    auto& m = n.scratch<Made>();
    if (!m.coordinated) {
      m.coordinated = true;
      m.coordinator = r_->makeCoordinator();
    }
    if (!m.view) {
      RepresentableContext ctx{m.coordinator, n.environment()};
      m.view = r_->makeUIView(ctx);
    }
    return *m.view;
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    ui::View& v = viewOf(n);
    RepresentableContext ctx{n.scratch<Made>().coordinator, n.environment()};
    if (auto s = r_->sizeThatFits(p, v, ctx)) return *s;
    const cg::Size intrinsic = v.intrinsicContentSize();
    const cg::Size offered = p.replacingUnspecifiedDimensions();
    // A negative intrinsic length means none. Intrinsic (-1, 20) with 100 offered across gives 100
    // × 20.
    return {intrinsic.width >= 0 ? intrinsic.width : offered.width,
            intrinsic.height >= 0 ? intrinsic.height : offered.height};
  }
  std::shared_ptr<ui::View> makeView(Node& n) const override {
    viewOf(n);
    return n.scratch<Made>().view;
  }
  void updateView(Node& n, ui::View& v) const override {
    auto& m = n.scratch<Made>();
    // Layout alone must not call updateUIView again.
    if (!m.evaluated) return;
    m.evaluated = false;
    RepresentableContext ctx{m.coordinator, n.environment()};
    r_->updateUIView(v, ctx);
  }
  void dismantle(Node& n) const override {
    auto& m = n.scratch<Made>();
    // A node never measured or shown has no view to dismantle.
    if (m.view) r_->dismantleUIView(*m.view, m.coordinator);
  }
  bool hitTestable(const Node&) const override { return true; }

 private:
  std::shared_ptr<const ViewRepresentable> r_;
};

}  // namespace

AnyView Representable(std::shared_ptr<const ViewRepresentable> representable) {
  return AnyView(std::make_shared<RepresentableElement>(std::move(representable)));
}

}  // namespace sui
