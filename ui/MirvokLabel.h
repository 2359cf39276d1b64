#pragma once

#include <memory>

#include "platform/uikit/Label.h"

namespace mirvok {

// The older label styles (Helvetica Neue, VCR OSD Mono, Geist). A style class gives itself its
// font and colour when made (make(): construct, then applyStyle()) and again on awakeFromNib(),
// so a storyboard's font never survives.
class MirvokLabel : public ui::Label {
 protected:
  struct Key {
    explicit Key() = default;
  };

 public:
  MirvokLabel(Key, const cg::Rect& frame) : ui::Label(frame) {}
  template <class T = MirvokLabel>
  static std::shared_ptr<T> make(const cg::Rect& frame = {}) {
    auto label = std::make_shared<T>(Key{}, frame);
    label->applyStyle();
    return label;
  }
  // Applies the class's row of the style table; idempotent.
  virtual void applyStyle() {}
  void awakeFromNib() override;
};

class LLabelBillboard : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelMiniBillboard : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelTitle : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelBody : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelHeadline : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelDescription : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelFootnote : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelUltraSmall : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelLink : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelLinkBig : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelDate : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelDigitalBody : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};
class LLabelDigitalBig : public MirvokLabel {
 public:
  using MirvokLabel::MirvokLabel;
  void applyStyle() override;
};

}  // namespace mirvok
