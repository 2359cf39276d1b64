#pragma once

#include <memory>
#include <optional>

#include "platform/swiftui/AnyView.h"

namespace sui {

// What a representable's calls see: its coordinator and the environment.
struct RepresentableContext {
  std::shared_ptr<void> coordinator;
  const Environment& environment;
};

// UIViewRepresentable: a kit view made, updated and dismantled by the tree. The coordinator
// is made once, before the view.
class ViewRepresentable {
 public:
  virtual ~ViewRepresentable() = default;
  virtual std::shared_ptr<void> makeCoordinator() const { return nullptr; }
  virtual std::shared_ptr<ui::View> makeUIView(RepresentableContext& ctx) const = 0;
  virtual void updateUIView(ui::View& view, RepresentableContext& ctx) const = 0;
  virtual void dismantleUIView(ui::View&, const std::shared_ptr<void>& /*coordinator*/) const {}
  // The size for a proposal; nullopt takes the view's intrinsic size where it has one and the
  // proposal elsewhere.
  virtual std::optional<cg::Size> sizeThatFits(const ProposedViewSize&, ui::View&,
                                               RepresentableContext&) const {
    return std::nullopt;
  }
};

AnyView Representable(std::shared_ptr<const ViewRepresentable> representable);

}  // namespace sui
