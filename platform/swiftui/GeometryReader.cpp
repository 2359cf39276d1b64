/*
 * Builds two kinds of container whose layout depends on the size they are given: one makes its
 * content from that size, the other leaves measuring and placing to a caller's Layout. Measuring
 * goes down through Node::measure and positions come back through Node::place. The proxies and
 * subview handles passed to callers hold bare node pointers, so they must not outlive their nodes.
 */
#include "platform/swiftui/GeometryReader.h"

#include "platform/swiftui/Node.h"

namespace sui {

cg::Rect GeometryProxy::frame(const CoordinateSpace& in) const {
  switch (in.kind) {
    case CoordinateSpace::Kind::local: return {{0, 0}, size_};
    case CoordinateSpace::Kind::global: return node_->frameInHost();
    case CoordinateSpace::Kind::named: return node_->frameInSpace(in.name);
  }
  return {};
}

namespace {

class GeometryReaderElement final : public Element {
 public:
  explicit GeometryReaderElement(std::function<AnyView(const GeometryProxy&)> c)
      : content_(std::move(c)) {}
  // Makes Graph::evaluate leave the children alone; they need the final size, which is first known
  // in placeChildren.
  bool buildsChildrenInLayout() const override { return true; }
  cg::Size sizeThatFits(Node&, const ProposedViewSize& p) const override {
    return p.replacingUnspecifiedDimensions();
  }
  // Content is built again on each call and keeps the size it measures: content choosing 40 × 20
  // in a 100 × 100 reader gets the frame (0, 0, 40, 20).
  void placeChildren(Node& n, cg::Size size) const override {
    n.setChildren({{content_(GeometryProxy(n, size)), {}}});
    for (Node* c : n.layoutChildren()) c->place({{0, 0}, c->measure(ProposedViewSize::of(size))});
  }

 private:
  std::function<AnyView(const GeometryProxy&)> content_;
};

class CustomLayoutElement final : public Element {
 public:
  CustomLayoutElement(std::shared_ptr<const Layout> l, std::vector<AnyView> c)
      : layout_(std::move(l)), children_(std::move(c)) {}
  void expand(Context&, std::vector<Child>& out) const override {
    for (const auto& c : children_) out.push_back({c, {}});
  }
  static std::vector<LayoutSubview> subviews(Node& n) {
    std::vector<LayoutSubview> out;
    for (Node* c : n.layoutChildren()) out.emplace_back(*c);
    return out;
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    return layout_->sizeThatFits(p, subviews(n));
  }
  void placeChildren(Node& n, cg::Size size) const override {
    layout_->placeSubviews({{0, 0}, size}, ProposedViewSize::of(size), subviews(n));
  }
  // Reports the wrapped layout's own type, so Graph::setRoot sees two different layouts as
  // different kinds although both use this class.
  const std::type_info& kind() const override { return typeid(*layout_); }

 private:
  std::shared_ptr<const Layout> layout_;
  std::vector<AnyView> children_;
};

}  // namespace

cg::Size LayoutSubview::sizeThatFits(const ProposedViewSize& p) const { return node_->measure(p); }

void LayoutSubview::place(cg::Point at, const ProposedViewSize& p) const {
  node_->place({at, node_->measure(p)});
}

AnyView GeometryReader(std::function<AnyView(const GeometryProxy&)> content) {
  return AnyView(std::make_shared<GeometryReaderElement>(std::move(content)));
}

AnyView CustomLayout(std::shared_ptr<const Layout> layout, std::vector<AnyView> children) {
  return AnyView(std::make_shared<CustomLayoutElement>(std::move(layout), std::move(children)));
}

}  // namespace sui
