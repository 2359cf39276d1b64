#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ViewController.h"

namespace ui {
class Button;
class ImageView;
class ScrollView;
}  // namespace ui

namespace mirvok {

class ZButtonLink;
class ZLabelBody;
class ZLabelHeader1;
class ZLabelHeader5;
class ZLabelSubHeader;

// The tag of the limited photo-access mark: 'LIMD'.
inline constexpr int64_t kLimitedAccessDotTag = 1279872324;
// Makes the limited-access mark for `control` and installs it: with `onSuperview`, an 8-point
// dot 6 points right of the control in its superview (the control itself without one); else a
// 10-point dot in the control's top right corner, the control no longer clipping. Visible.
std::shared_ptr<ui::View> addLimitedAccessDot(const std::shared_ptr<ui::View>& control,
                                              bool onSuperview);
// Places a mark made by addLimitedAccessDot by its control's current frame.
void placeLimitedAccessDot(ui::View& dot, const ui::View& control, bool onSuperview);

// The "version" line: "MIRVOK VERSION " and the bundle's short version, else "1.0".
std::string infoVersionLine(const std::optional<std::string>& shortVersion);
// The settings sheet's height for the content height it reports.
double settingsSheetHeight(double contentHeight, double bottomInset);

// The info menu: the app's idea and version, and the ways out of the editing flow.
class InfoVC : public ui::ViewController {
 public:
  static constexpr const char* kIdentifier = "InfoVC";
  static constexpr const char* kSettingsDetent = "settingsFitRows";
  static constexpr double kSettingsStartHeight = 510;
  static std::shared_ptr<InfoVC> make();
  ~InfoVC() override;

  std::weak_ptr<ZButtonLink> closeButton;
  std::weak_ptr<ZLabelBody> descLabel;
  std::weak_ptr<ZLabelSubHeader> versionLabel;
  std::weak_ptr<ZLabelHeader1> titleLabel;
  std::weak_ptr<ZLabelHeader5> menuLabel1, menuLabel2, menuLabel3;
  std::weak_ptr<ZLabelHeader5> settingsLabel;
  std::weak_ptr<ui::ImageView> infoBgImageView;
  double promoHeigh = 0;  // the header's height

  void openSettings();
  void closeButtonTap();
  void support();
  void whatsNew();
  void shareToFriend();
  void rateUs();
  void instagram();
  void feedback();
  void website();
  void refreshPhotosLimitedDot();
  // The settings sheet reported its content height.
  void settingsContentHeightChanged(double height);
  void prepareForSegue(const Segue& segue) override;

 protected:
  InfoVC() = default;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  void buildViews();
  std::shared_ptr<ZLabelHeader5> addRow(const std::string& caption, const std::string& identifier,
                                        void (InfoVC::*action)());
  std::shared_ptr<ui::ScrollView> scroll_;
  std::vector<std::shared_ptr<ui::Button>> rows_;
  fnd::ObserverToken activeObserver_;
};

}  // namespace mirvok
