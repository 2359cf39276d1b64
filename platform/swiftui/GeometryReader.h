#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/swiftui/AnyView.h"

namespace sui {

// A coordinate space for frames: the view's own, the host's, or a named ancestor's.
struct CoordinateSpace {
  enum class Kind { local, global, named } kind = Kind::local;
  std::string name;
  static CoordinateSpace local() { return {}; }
  static CoordinateSpace global() { return {Kind::global, {}}; }
  static CoordinateSpace named(std::string n) { return {Kind::named, std::move(n)}; }
};

// What a geometry reader's content knows of the space it was given.
class GeometryProxy {
 public:
  GeometryProxy(const Node& node, cg::Size size) : node_(&node), size_(size) {}
  cg::Size size() const { return size_; }
  cg::Rect frame(const CoordinateSpace& in) const;

 private:
  const Node* node_;
  cg::Size size_;
};

// Takes all the space offered (10 × 10 for none) and builds its content from it, laid out at
// the top leading corner.
AnyView GeometryReader(std::function<AnyView(const GeometryProxy&)> content);

// A container laid out by custom code: sizes and places the subviews it is given.
class LayoutSubview {
 public:
  explicit LayoutSubview(Node& node) : node_(&node) {}
  cg::Size sizeThatFits(const ProposedViewSize& p) const;
  // Places the subview with its top leading corner at `at` (in the container's bounds).
  void place(cg::Point at, const ProposedViewSize& p) const;

 private:
  Node* node_;
};

class Layout {
 public:
  virtual ~Layout() = default;
  virtual cg::Size sizeThatFits(const ProposedViewSize& proposal,
                                const std::vector<LayoutSubview>& subviews) const = 0;
  virtual void placeSubviews(const cg::Rect& bounds, const ProposedViewSize& proposal,
                             const std::vector<LayoutSubview>& subviews) const = 0;
};

AnyView CustomLayout(std::shared_ptr<const Layout> layout, std::vector<AnyView> children);

}  // namespace sui
