/*
 * Stacks a picture, an upper-cased name and a bottom slot inside a fixed frame. Where the picture
 * is absent, something of the same height stands in, so cells placed side by side keep their names
 * on one line. The bottom slot holds a badge or a dot, decided by whether the badge's image could
 * be loaded, not by whether a name was given.
 */
#include "editor/video/ToolCellView.h"

#include <algorithm>

#include "ui/KitRepresentables.h"

namespace mirvok {
namespace {

using namespace sui;

constexpr double kTopSpace = 12;
constexpr double kIconToName = 12;
constexpr double kNameToIndicator = 8;

// Changes ASCII letters alone: the bytes of a UTF-8 "é" fall outside a to z and pass through as
// they are.
std::string uppercased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

}  // namespace

// A 16 × 8 picture gives 8 * 16 / 8 = 16. The divisor is at least 1, so a zero height cannot
// divide by zero.
double ToolCellView::badgeWidth(cg::Size picture) {
  return kIndicatorSide * picture.width / std::max(picture.height, 1.0);
}

AnyView ToolCellView::body(Context&) const {
  const std::string id = tool && tool->id ? *tool->id : "";
  AnyView icon = tool && tool->icon
                     ? AnyView(KitPictureView{tool->icon, ui::ContentMode::scaleAspectFill})
                           .frame(kIconSide, kIconSide)
                           .clipped()
                           .accessibilityIdentifier("toolCell.icon." + id)
                     : Spacer().frame(std::nullopt, kIconSide);
  AnyView name = AnyView(ZLabelSubHeaderSmallView{
                             uppercased(tool && tool->shortName ? *tool->shortName : ""),
                             std::nullopt})
                     .frame(FlexibleFrame{.maxWidth = infinity})
                     .accessibilityIdentifier("toolCell.name." + id);
  const auto badge = badgeImageName ? ui::Image::named(*badgeImageName) : nullptr;
  // An inactive dot is made transparent rather than left out, so it still takes up its 8 × 8
  // space.
  AnyView indicator =
      badge ? AnyView(KitPictureView{badge, ui::ContentMode::scaleAspectFit})
                  .frame(badgeWidth(badge->size()), kIndicatorSide)
                  .accessibilityIdentifier("toolCell.badge." + id)
            : AnyView(KitPictureView{ui::Image::named("icon-activetool"),
                                     ui::ContentMode::scaleAspectFit})
                  .frame(kIndicatorSide, kIndicatorSide)
                  .opacity(isActive ? 1.0 : 0.0)
                  .accessibilityIdentifier("toolCell.dot." + id);
  // The fixed parts take 12 + 28 + 12 + 8 + 8 = 68 of the 92, which leaves 24 for the name; the
  // last spacer absorbs what remains and holds the content at the top.
  return VStack(HorizontalAlignment::center, 0.0,
                {Spacer().frame(std::nullopt, kTopSpace), icon,
                 Spacer().frame(std::nullopt, kIconToName), name,
                 Spacer().frame(std::nullopt, kNameToIndicator), indicator, Spacer(0)})
      .frame(kWidth, kHeight)
      .clipped();
}

}  // namespace mirvok
