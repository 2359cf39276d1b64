/*
 * Checks a text layer's adornment frames, visibility, hit area, menu actions and control lookup,
 * starting from a 120 by 60 layer. One helper builds a view that is already laid out; the other
 * sets the two state flags and then applies them, because the flags are plain fields that change
 * nothing by themselves. Most checks read frames and hidden states straight from the view, while
 * the action test mounts it in a view controller and taps through the driver.
 */
#include "editor/photo/TextLayerView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {
namespace {

// Adornment frames are in the layer's own coordinates, so the origin of 100, 200 shows up in none
// of the expected values. The layout call is explicit because the view leaves it to its owner.
std::shared_ptr<TextLayerView> layer(double width, double height) {
  auto view = TextLayerView::make(fnd::UUID());
  view->setFrame(cg::Rect(100, 200, width, height));
  view->layoutAdornments();
  return view;
}

void select(TextLayerView& view, bool selected, bool locked = false) {
  view.isSelectedLayer = selected;
  view.isLockedLayer = locked;
  view.applyVisibility();
  view.updateLockIcon();
}

TEST(TextLayerView, HandleAndMenuFrames) {
  auto view = layer(120, 60);
  using R = cg::Rect;
  // A 32 point handle is centred 8 points outside its corner on both axes: -8 - 16 = -24, and 120
  // + 8 - 16 = 112.
  EXPECT_EQ(view->handles[0]->frame(), R(-24, -24, 32, 32));
  EXPECT_EQ(view->handles[1]->frame(), R(112, -24, 32, 32));
  EXPECT_EQ(view->handles[2]->frame(), R(-24, 52, 32, 32));
  EXPECT_EQ(view->handles[3]->frame(), R(112, 52, 32, 32));
  // The centres lie 1 point inside the side edges, -14 + 15 = 1 and 104 + 15 = 119.
  EXPECT_EQ(view->widthHandles[0]->frame(), R(-14, 13, 30, 34));
  EXPECT_EQ(view->widthHandles[1]->frame(), R(104, 13, 30, 34));
  // Three 32 point buttons and two gaps of 6 make 108, centred at (120 - 108) / 2 = 6. The top is
  // 6 + 32 = 38 above the layer.
  EXPECT_EQ(view->actionMenuContainer->frame(), R(6, -38, 108, 32));
  // The dot's centre, 24 within the handle, falls on the layer's corner: -24 + 24 = 0.
  EXPECT_EQ(view->handleDots[0]->frame(), R(19.5, 19.5, 9, 9));
  EXPECT_EQ(view->handleDots[3]->frame(), R(3.5, 3.5, 9, 9));
  EXPECT_EQ(view->widthHandleCapsules[1]->frame(), R(12.5, 0, 5, 34));
  EXPECT_EQ(view->lockActionButton->frame(), R(76, 0, 32, 32));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(view->handles[i]->tag(), int64_t(i));
    EXPECT_EQ(view->handles[i]->accessibilityIdentifier(), "textLayerResizeHandle");
  }
  EXPECT_EQ(view->imageView->frame(), R(0, 0, 120, 60));
}

TEST(TextLayerView, VisibilityBySelectionLockAndHeight) {
  auto view = layer(120, 60);
  auto shown = [](const std::shared_ptr<ui::View>& v) { return !v->isHidden(); };
  EXPECT_FALSE(shown(view->borderView));
  EXPECT_FALSE(shown(view->actionMenuContainer));
  select(*view, true);
  EXPECT_TRUE(shown(view->borderView));
  EXPECT_TRUE(shown(view->handles[0]));
  EXPECT_TRUE(shown(view->widthHandles[0]));
  EXPECT_TRUE(shown(view->actionMenuContainer));
  select(*view, true, true);
  EXPECT_FALSE(shown(view->handles[0]));
  EXPECT_FALSE(shown(view->widthHandles[1]));
  EXPECT_TRUE(shown(view->actionMenuContainer));
  EXPECT_STREQ(TextLayerView::lockSymbolName(view->isLockedLayer), "lock");

  // A short layer hides its width handles; growing back shows them without reselecting.
  select(*view, true);
  struct Case {
    double height;
    bool available;
  } heights[] = {{49, false}, {50, true}, {20, false}, {80, true}};
  for (const auto& c : heights) {
    SCOPED_TRACE(c.height);
    view->setBounds(cg::Rect(0, 0, 120, c.height));
    // No applyVisibility call follows, so the layout itself has to refresh the width handles.
    view->layoutAdornments();
    EXPECT_EQ(view->areWidthHandlesAvailable(), c.available);
    EXPECT_EQ(shown(view->widthHandles[0]), c.available);
    EXPECT_TRUE(shown(view->handles[0]));
  }
}

TEST(TextLayerView, HitExpansionOnlyWhileSelected) {
  auto view = layer(120, 60);
  const cg::Point onHandle{-16, -16};  // inside the top-left handle, outside the bounds
  // Within the menu's frame, x 6 to 114 and y -38 to -6, and clear of the handles.
  const cg::Point onMenu{60, -20};
  EXPECT_FALSE(view->pointInside(onHandle, nullptr));
  EXPECT_FALSE(view->pointInside(onMenu, nullptr));
  select(*view, true);
  EXPECT_TRUE(view->pointInside(onHandle, nullptr));
  EXPECT_TRUE(view->pointInside(onMenu, nullptr));
  select(*view, true, true);  // locked: no handles, the menu stays
  EXPECT_FALSE(view->pointInside(onHandle, nullptr));
  EXPECT_TRUE(view->pointInside(onMenu, nullptr));
  EXPECT_FALSE(view->pointInside({-100, -100}, nullptr));
}

TEST(TextLayerView, ActionsReachTheOwnerThroughTheDriver) {
  auto root = ui::ViewController::make();
  ui::Driver driver(root);
  auto view = layer(120, 60);
  root->view()->addSubview(view);
  int deletes = 0, duplicates = 0, locks = 0;
  view->onDeleteActionTap = [&] { ++deletes; };
  view->onDuplicateActionTap = [&] { ++duplicates; };
  view->onLockToggleActionTap = [&] { ++locks; };
  select(*view, true, true);
  driver.runUntilIdle();
  driver.tap(TextLayerView::kLockId);
  EXPECT_EQ(locks, 1);
  driver.tap(TextLayerView::kDuplicateId);
  EXPECT_EQ(duplicates, 1);
  view->deleteActionButton->setEnabled(false);
  driver.tap(TextLayerView::kDeleteId);
  EXPECT_EQ(deletes, 0);  // a disabled action calls nothing
}

TEST(TextLayerView, ControlViewsAndHandleTags) {
  auto view = layer(120, 60);
  // Dots and capsules sit inside the handles, so the lookup has to accept nested views too.
  EXPECT_TRUE(view->isControlView(view->handleDots[2].get()));
  EXPECT_TRUE(view->isControlView(view->widthHandleCapsules[0].get()));
  EXPECT_TRUE(view->isControlView(view->deleteActionButton.get()));
  EXPECT_FALSE(view->isControlView(view->imageView.get()));
  EXPECT_FALSE(view->isControlView(view.get()));
  EXPECT_FALSE(view->isControlView(nullptr));

  EXPECT_EQ(TextLayerView::resizeHandle(3), TextLayerView::ResizeHandle::bottomRight);
  EXPECT_FALSE(TextLayerView::resizeHandle(4));
  EXPECT_FALSE(TextLayerView::widthHandle(2));
  EXPECT_FALSE(TextLayerView::widthHandle(-1));
}

}  // namespace
}  // namespace mirvok
