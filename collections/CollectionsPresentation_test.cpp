/*
 * Checks the toast, the name alert and the window lookups on a fixture screen whose clock the
 * tests advance themselves. Tests that need a scene call start() first; the one that doesn't
 * expects the same functions to do nothing or return null. Toasts are recognised by accessibility
 * identifier among the window's direct subviews, and alerts are answered through the driver.
 */
#include "collections/CollectionsPresentation.h"

#include <gtest/gtest.h>

#include "collections/testdata/ScreenFixture.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/TextField.h"

namespace mirvok {
namespace {

class CollectionsPresentationTest : public test::ScreenFixture {
 protected:
  size_t toasts() {
    size_t n = 0;
    for (const auto& v : driver_->window().subviews()) n += v->accessibilityIdentifier() == "toast";
    return n;
  }
};

TEST_F(CollectionsPresentationTest, NothingIsPresentedWithoutAForegroundScene) {
  EXPECT_FALSE(currentKeyWindow());
  EXPECT_FALSE(topMostViewController());
  int submitted = 0;
  presentCollectionNameAlert("New collection", "Create", std::nullopt,
                             [&](const std::string&) { ++submitted; });
  showToast("Saved", 1);
  EXPECT_EQ(submitted, 0);
}

TEST_F(CollectionsPresentationTest, ANewToastReplacesTheOneOnScreen) {
  auto& d = start();
  EXPECT_EQ(currentKeyWindow().get(), &d.window());
  showToast("Saved", 1);
  showToast("Saved to Trips", 1);
  EXPECT_EQ(toasts(), 1u);
  // The 1 s delay and the 0.1 s fade end at 1.1 s, so 1.2 s is just past the removal.
  d.advance(1.2);
  EXPECT_EQ(toasts(), 0u);
}

TEST_F(CollectionsPresentationTest, TheNameAlertHandsOnTrimmedNamesOnly) {
  auto& d = start();
  std::vector<std::string> names;
  // The middle entry trims to nothing and must not reach the callback, so three submissions leave
  // two names.
  for (const std::string typed : {"  Trips \n", " \t ", "B&W"}) {
    presentCollectionNameAlert("Rename collection", "Save", "OLD",
                               [&](const std::string& name) { names.push_back(name); });
    auto alert = d.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textFields().at(0)->text(), "OLD");
    EXPECT_EQ(alert->preferredAction->title(), "Save");
    alert->textFields()[0]->setText(typed);
    ASSERT_TRUE(d.chooseAlertAction("Save"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Trips", "B&W"}));
  // The alert presents over whatever is on top.
  presentCollectionNameAlert("x", "y", std::nullopt, [](const std::string&) {});
  EXPECT_EQ(topMostViewController(), d.alert());
  ASSERT_TRUE(d.chooseAlertAction("Cancel"));
  EXPECT_EQ(topMostViewController(), root_);
}

}  // namespace
}  // namespace mirvok
