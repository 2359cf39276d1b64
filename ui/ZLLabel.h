#pragma once

#include <memory>

#include "platform/uikit/Label.h"

namespace mirvok {

// The current label styles (Geist, Instrument Serif, Glevancy, adaptive colour assets). Made
// and re-applied like MirvokLabel: make() constructs, then applyStyle(); awakeFromNib() again.
class ZLLabel : public ui::Label {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  ZLLabel(Key, const cg::Rect& frame) : ui::Label(frame) {}
  template <class T = ZLLabel>
  static std::shared_ptr<T> make(const cg::Rect& frame = {}) {
    auto label = std::make_shared<T>(Key{}, frame);
    label->applyStyle();
    return label;
  }
  // The family's own style: the text colour "ColorText".
  virtual void applyStyle();
  void awakeFromNib() override;
};

class ZLabelBody : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelDisplay : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelHeader1 : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
  // The current text in "Geist-Regular" 34 (the system font when missing), kerned -1.5.
  void applyKernedTitle();
};
class ZLabelHeader2 : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
  // Both set "Geist-Light" 24, then the current text with the underline off or on.
  void removeUnderline();
  void underline();
};
class ZLabelHeader3 : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelHeader4 : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelHeader5 : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelSubHeader : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
  // The current text underlined; font and colour untouched.
  void underlineText();
};
class ZLabelSubHeaderSmall : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelSubHeaderSmallSerif : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelLogo : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelLogoSmall : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};
class ZLabelBigData : public ZLLabel {
 public:
  using ZLLabel::ZLLabel;
  void applyStyle() override;
};

}  // namespace mirvok
