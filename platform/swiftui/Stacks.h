#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/swiftui/AnyView.h"

namespace sui {

// Stacks space their children 8 points apart unless told otherwise.
constexpr double kDefaultSpacing = 8;

AnyView VStack(std::vector<AnyView> children);
AnyView VStack(HorizontalAlignment alignment, std::optional<double> spacing,
               std::vector<AnyView> children);
AnyView HStack(std::vector<AnyView> children);
AnyView HStack(VerticalAlignment alignment, std::optional<double> spacing,
               std::vector<AnyView> children);
AnyView ZStack(std::vector<AnyView> children);
AnyView ZStack(Alignment alignment, std::vector<AnyView> children);
// Grows along its stack's axis; at least `minLength` (8 when not given).
AnyView Spacer(std::optional<double> minLength = std::nullopt);

// Children made on demand, each with an identity: stacks show them all, lazy stacks only those
// near the visible part.
class ForEachElement final : public Element {
 public:
  using Make = std::function<Child(size_t)>;
  ForEachElement(size_t count, Make make) : count_(count), make_(std::move(make)) {}
  size_t count() const { return count_; }
  Child child(size_t index) const { return make_(index); }
  void expand(Context& ctx, std::vector<Child>& out) const override;
  bool isGroup() const override { return true; }

 private:
  size_t count_;
  Make make_;
};

template <class Id>
std::string identity(const Id& id) {
  if constexpr (std::is_convertible_v<Id, std::string>) return std::string(id);
  else return std::to_string(id);
}

// ForEach(items, id: \.key) { item in … }
template <class T, class IdOf, class Content>
AnyView ForEach(std::vector<T> items, IdOf idOf, Content content) {
  auto data = std::make_shared<const std::vector<T>>(std::move(items));
  return AnyView(std::make_shared<ForEachElement>(data->size(), [data, idOf, content](size_t i) {
    const T& item = (*data)[i];
    return Child{AnyView(content(item)), identity(idOf(item))};
  }));
}

// ForEach(0..<count) { index in … }, identified by index.
template <class Content>
AnyView ForEach(int64_t count, Content content) {
  return AnyView(std::make_shared<ForEachElement>(size_t(std::max<int64_t>(0, count)),
                                                  [content](size_t i) {
                                                    return Child{AnyView(content(int64_t(i))),
                                                                 std::to_string(i)};
                                                  }));
}

}  // namespace sui
