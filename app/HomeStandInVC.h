#pragma once

#include <memory>
#include <optional>

#include "home/SharedEditPresenting.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

// A bare home screen under "Main"/"HomeVC" until the gallery registers the real one: it takes
// the pending shared edit when it has appeared and opens the news page by its "news" segue.
class HomeStandInVC : public ui::ViewController, public SharedEditPresenting {
 public:
  static std::shared_ptr<HomeStandInVC> make();
  Role sharedEditRole() const override { return Role::home; }
  void presentSharedEdit(const SharedEditParameters& parameters) override;
  // The last shared edit it was asked to show.
  const std::optional<SharedEditParameters>& shownSharedEdit() const { return shown_; }

 protected:
  HomeStandInVC() = default;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

 private:
  std::optional<SharedEditParameters> shown_;
};

// A bare news page under "Main"/"NewsVC" until the news screen is registered.
class NewsStandInVC : public ui::ViewController {
 public:
  static std::shared_ptr<NewsStandInVC> make();

 protected:
  NewsStandInVC() = default;
  void viewDidLoad() override;
};

}  // namespace mirvok
