#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/ViewController.h"

namespace svc {
class RealtimeObserver;
}

namespace mirvok {

class ZLabelBigData;
class ZLabelLogo;

// The back office's entry: today's revenue, live from the realtime database, and the ways to the
// exports, the funnel, the feature requests and the NPS answers.
class DashboardVC : public ui::ViewController {
 public:
  static constexpr const char* kIdentifier = "DashboardVC";
  static std::shared_ptr<DashboardVC> make();

  std::shared_ptr<ui::View> mainView;
  std::weak_ptr<ZLabelLogo> titleLabel;
  std::weak_ptr<ZLabelBigData> exportLabel;

  void btn1();  // the funnel
  void btn2();  // the feature requests
  void btn3();  // the NPS answers
  void prepareForSegue(const Segue& segue) override;

  // Observes revenue_by_day/<today>/total while the screen shows.
  void observeTodayRevenue();
  void showRevenue(const std::string& text);
  const std::string& dayKey() const { return dayKey_; }

 protected:
  DashboardVC() = default;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  void perform(const std::string& segue);
  std::string dayKey_;
  std::shared_ptr<svc::RealtimeObserver> observer_;
};

}  // namespace mirvok
