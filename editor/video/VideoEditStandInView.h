#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "video/VideoPlayerViews.h"

namespace mirvok {

// The video editor screen until the full one exists: the zoomable preview over a row of
// buttons, one per editor callback and a few edit values. Each button is named
// "videoEdit.<name>" for the driver.
class VideoEditStandInView : public ui::View {
 public:
  struct Action {
    std::string name;   // the identifier's last part
    std::string title;
    std::function<void()> run;
  };

  static std::shared_ptr<VideoEditStandInView> make(std::vector<Action> actions);

  VideoPreviewContainerView& preview() const { return *preview_; }
  void setStatus(const std::string& text);

 protected:
  explicit VideoEditStandInView(std::vector<Action> actions);
  void layoutSubviews() override;

 private:
  static constexpr double kButtonHeight = 36;
  static constexpr double kColumns = 4;
  static constexpr double kMargin = 8;

  std::shared_ptr<VideoPreviewContainerView> preview_;
  std::shared_ptr<ui::Label> status_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
};

}  // namespace mirvok
