#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/InlineTextEditRules.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/View.h"

namespace mirvok {

// The full-screen editor over the photo editor for a text layer's text: the text in a large
// view with the keyboard up over a dimmed blur, "DONE" at the top, and alignment, capitals and
// (for the date styles) date-stamp buttons above the keyboard. It reports through callbacks and
// changes no layer itself.
class InlineTextEditOverlay : public ui::View {
 public:
  struct Configuration {
    std::string text;
    ui::Color textColor;
    ui::TextAlignment alignment = ui::TextAlignment::left;
    std::string fontName;
    bool uppercased = false;
    double editFontSize = 32;
    std::string styleId;
    std::optional<fnd::Date> photoCaptureDate;
    // The text is a style's placeholder: it starts selected, so typing replaces it.
    bool selectsText = false;
  };
  static constexpr double kHorizontalMargin = 20;
  static constexpr double kBottomMargin = 12;
  static constexpr double kButtonSize = 44;
  static constexpr double kCapsWidth = 52;
  static constexpr double kInitialMaximumHeight = 400;

  static std::shared_ptr<InlineTextEditOverlay> make(Configuration configuration);
  ~InlineTextEditOverlay() override;

  std::function<void(const std::string&)> onSave;
  std::function<void()> onCancel;
  std::function<void(ui::TextAlignment)> onAlignmentChanged;

  const Configuration configuration;
  std::shared_ptr<ui::View> dimmingView;
  std::shared_ptr<ui::TextView> textView;
  std::shared_ptr<ui::Button> doneButton, alignmentButton, capsButton;
  std::shared_ptr<ui::Button> dateStampButton;  // date styles only
  ui::TextAlignment currentAlignment;
  bool isCapsActive = false;
  bool useCaptureDateNext = false;
  bool hasRevealedEditUI = false;
  double currentKeyboardHeight = 0;
  // What layout reads: the text band, the Done link's place and the bottom row's offset.
  editor::TextAreaLayout textArea{0, kInitialMaximumHeight, false};
  editor::DonePlacement done;
  double bottomConstant = -kBottomMargin;

  // Shows the overlay over `container` and starts editing.
  void present(ui::View& container);

  void handleDoneTap() { dismiss(true); }
  void handleDimmingTap() { dismiss(true); }
  void handleSwipeDown() { dismiss(false); }
  void handleEscape() { dismiss(false); }
  void handleAlignmentTap();
  void handleCapsTap();
  void handleDateStampTap();
  void keyboardWillShow(const fnd::Notification& notification);
  void keyboardWillHide(const fnd::Notification& notification);
  void textViewDidChange() { updateTextViewLayout(); }

 protected:
  explicit InlineTextEditOverlay(Configuration configuration);
  void layoutSubviews() override;

 private:
  void build();
  void updateTextViewLayout();
  void revealEditUI(double duration, unsigned options);
  void dismiss(bool save);
  void updateAlignmentIcon();
  void updateCapsTitle();
  void updateDateStampTitle();
  // Capitals for everything typed while the toggle is on, for sentences otherwise.
  ui::TextAutocapitalizationType typedCapitalisation() const;
  // The height the text needs, or one past `limit` where it needs more: only the lines down to
  // the limit are laid out.
  double neededTextHeight(double limit) const;
  std::vector<fnd::ObserverToken> keyboardObservers_;
};

}  // namespace mirvok
