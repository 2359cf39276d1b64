/*
 * Drives the edit stack sheet through taps and simulated time, first against a recording host and
 * then inside the photo editor. StackVCTest shares one FakeHost, one presenter and one driver per
 * test; its present() hands the same rows to host and sheet, shows the sheet and runs the clock
 * for a second. Tests then tap by accessibility identifier and compare the host's call log, the
 * sheet's own rows and whether the presenter still has a sheet. EditorStackTest repeats the
 * removals with a real editor as the host, where they must change the edit itself.
 */
#include "editor/photo/StackVC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/photo/EditVC.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/PresentationController.h"
#include "render/photo/LAdjustments.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// The name lands in the edits field, which is what FakeHost writes to its log, so removing
// row("B") at index 1 reads "remove 1 B".
StackEdits row(const std::string& name) { return {name, "Amount: +" + name, nullptr, nullptr}; }

// A host that keeps its own rows and records every call.
class FakeHost : public StackVCHost {
 public:
  std::vector<StackEdits> rows;
  // Becomes the host's rows on removeAllEdits; empty unless a test sets it to mimic an edit that
  // survives.
  std::vector<StackEdits> afterRemoveAll;
  std::vector<std::string> calls;
  // The answer openTool gives: true lets the sheet close, false must keep it up.
  bool opens = true;

  std::vector<StackEdits> stackEdits() override {
    calls.push_back("stackEdits");
    return rows;
  }
  void removeAllEdits() override {
    calls.push_back("removeAll");
    rows = afterRemoveAll;
  }
  // The host's rows stay as they are here, so a shorter list in the sheet after a single removal
  // is the sheet's own doing.
  void removeEdit(int64_t index, const StackEdits& edit) override {
    calls.push_back("remove " + std::to_string(index) + " " + edit.edits);
  }
  bool openTool(int64_t index, const StackEdits& edit) override {
    calls.push_back("open " + std::to_string(index) + " " + edit.edits);
    return opens;
  }
  // The two answers differ on purpose of the checks: one button must show and the other hide,
  // which proves each follows its own question.
  bool canSaveAsPreset() const override { return true; }
  bool canShareEdit() const override { return false; }
  void saveEditAsPreset(ui::ViewController&) override { calls.push_back("save"); }
  void shareEdit(ui::ViewController&) override { calls.push_back("share"); }
};

class StackVCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::loadBundleOnce();
    StackVC::registerScene();
    ui::Application::shared().reset();
    // The sheet refers to its host weakly, so this is the reference that keeps the host alive;
    // resetting it makes the host vanish for the sheet.
    host_ = std::make_shared<FakeHost>();
    presenter_ = ui::ViewController::make();
    driver_ = std::make_unique<ui::Driver>(presenter_);
  }
  std::shared_ptr<StackVC> present(std::vector<StackEdits> rows) {
    host_->rows = rows;
    auto sheet = std::dynamic_pointer_cast<StackVC>(
        ui::Storyboard::instantiate(StackVC::kStoryboard, StackVC::kIdentifier));
    EXPECT_TRUE(sheet);
    sheet->host = host_;
    // The rows must be in place before StackVC::present, which computes the sheet's height from
    // them. The host is not asked for them on this path: later tests expect a log without
    // "stackEdits".
    sheet->edits = rows;
    StackVC::present(sheet, *presenter_);
    // Runs the presentation to its end so that the rows can be tapped.
    driver_->advance(1);
    return sheet;
  }
  bool open() const { return presenter_->presentedViewController() != nullptr; }

  std::shared_ptr<FakeHost> host_;
  std::shared_ptr<ui::ViewController> presenter_;
  std::unique_ptr<ui::Driver> driver_;
};

// The wanted heights grow by 74 points a row from a base of 156: five rows give 526 and ten give
// 896. One row would give 230, so the minimum of 340 applies there, as it does for none. With a
// maximum of 700 the ten rows are cut to 640, while the five keep their 526.
TEST_F(StackVCTest, TheSheetAsksForItsRowsWithinItsMinimumAndCap) {
  struct Case {
    int rows;
    double wanted;
  } cases[] = {{0, 340}, {1, 340}, {5, 526}, {10, 896}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    auto sheet = present(std::vector<StackEdits>(size_t(c.rows), row("Grain")));
    auto* controller = sheet->sheetPresentationController();
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->detents.size(), 1u);
    EXPECT_EQ(controller->detents[0].identifier, "");
    EXPECT_EQ(controller->detents[0].resolvedValue({2000}), c.wanted);
    // Capped at the maximum less the 60-point margin of a window without side insets.
    EXPECT_EQ(controller->detents[0].resolvedValue({700}), std::min(c.wanted, 640.0));
    // The presenter is shared by all cases, so each sheet has to be gone before the next one is
    // presented.
    sheet->closeTap();
    driver_->advance(1);
    EXPECT_FALSE(open());
  }
}

// Save and share depend on the host's answers and not on the rows, so the save button stays
// visible even with an empty stack.
TEST_F(StackVCTest, AnEmptyStackShowsOnlyItsTextWithRemoveAllDisabled) {
  auto sheet = present({});
  EXPECT_FALSE(sheet->feedbackLabel.lock()->isHidden());
  EXPECT_FALSE(sheet->removeAllButton.lock()->isEnabled());
  EXPECT_FALSE(sheet->saveAsPresetBtn.lock()->isHidden());
  EXPECT_TRUE(sheet->shareEditBtn.lock()->isHidden());
}

TEST_F(StackVCTest, RemovingRowsKeepsTheOrderAndClosesASecondAfterTheLast) {
  auto sheet = present({row("A"), row("B"), row("C")});
  EXPECT_TRUE(sheet->feedbackLabel.lock()->isHidden());
  driver_->tap("stackRemove.1");
  // The whole log is compared: a single removal must not make the sheet fetch its rows again with
  // stackEdits.
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"remove 1 B"}));
  ASSERT_EQ(sheet->edits.size(), 2u);
  EXPECT_EQ(sheet->edits[1].edits, "C");
  // Lets the row's removal finish, after which the remaining rows carry their new indices.
  driver_->runUntilIdle();
  driver_->tap("stackRemove.1");  // C now carries index 1
  driver_->runUntilIdle();
  driver_->tap("stackRemove.0");
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"remove 1 B", "remove 1 C", "remove 0 A"}));
  EXPECT_FALSE(sheet->feedbackLabel.lock()->isHidden());
  EXPECT_FALSE(sheet->removeAllButton.lock()->isEnabled());
  // The two steps straddle kCloseDelay: at 0.9 seconds the sheet is still up, at 1.1 the delay of
  // 1.0 has passed and the dismissal has begun.
  driver_->advance(0.9);
  EXPECT_TRUE(open());
  driver_->advance(0.2);
  driver_->advance(1);  // the dismissal's own animation
  EXPECT_FALSE(open());
}

TEST_F(StackVCTest, RemoveAllShowsTheHostsFreshRowsThenCloses) {
  auto sheet = present({row("A"), row("B")});
  host_->afterRemoveAll = {row("Kept")};
  driver_->tap("stackRemoveAllButton");
  // The order matters: asking for the rows before the removal would bring back the old ones.
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"removeAll", "stackEdits"}));
  ASSERT_EQ(sheet->edits.size(), 1u);
  EXPECT_EQ(sheet->edits[0].edits, "Kept");
  // One row survived, so the empty text stays hidden and remove all stays enabled, yet the sheet
  // still closes after its delay.
  EXPECT_TRUE(sheet->feedbackLabel.lock()->isHidden());
  EXPECT_TRUE(sheet->removeAllButton.lock()->isEnabled());
  driver_->advance(0.9);
  EXPECT_TRUE(open());
  // Together with the 0.9 seconds before, this makes 2.4, enough for the delay of 1.0 and the
  // dismissal's animation.
  driver_->advance(1.5);
  EXPECT_FALSE(open());
}

TEST_F(StackVCTest, ARowTapOpensItsToolAndAHostAnsweringFalseKeepsTheSheet) {
  auto sheet = present({row("A"), row("B")});
  host_->opens = false;
  driver_->tap("stackRow.1");
  driver_->advance(1);
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"open 1 B"}));
  EXPECT_TRUE(open());
  host_->opens = true;
  driver_->tap("stackRow.0");
  driver_->advance(1);
  EXPECT_FALSE(open());
}

TEST_F(StackVCTest, AGoneHostTurnsEveryActionButCloseIntoNothing) {
  auto sheet = present({row("A")});
  host_.reset();
  driver_->tap("stackRemove.0");
  driver_->tap("stackRemoveAllButton");
  driver_->tap("stackRow.0");
  // Called directly instead of by a tap; with the host gone it must return without using it.
  sheet->saveAsPreset();
  // Two seconds outlast kCloseDelay, so a close wrongly scheduled by one of the taps would show up
  // in the next checks. The row must also still be there, since the sheet may not drop what no
  // host has removed.
  driver_->advance(2);
  EXPECT_EQ(sheet->edits.size(), 1u);
  EXPECT_TRUE(open());
  driver_->tap("stackCloseButton");
  driver_->advance(1);
  EXPECT_FALSE(open());
}

// The photo editor as the sheet's host: the pill opens it with the edit's rows, and removing
// rows resets the edit.
class EditorStackTest : public test::EditorFixture {};

TEST_F(EditorStackTest, ThePillOpensTheEditsRowsAndRemovingThemResetsTheEdit) {
  auto editor = open(storePhoto());
  editor->kivEditor->selectedFilter = "BW01";
  editor->kivEditor->adjustments->grainAmount = 0.5f;
  // The values above are set directly on the editor's model, so the pill has to be refreshed by
  // hand. Filter and grain make one row each, hence the count of 2.
  editor->updateStackButton();
  EXPECT_EQ(editor->stackCountLabel.lock()->text(), "2");
  driver().tap("stackButton");
  driver().advance(1);
  auto sheet = std::dynamic_pointer_cast<StackVC>(editor->presentedViewController());
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->edits.size(), 2u);
  EXPECT_NE(sheet->edits[0].edits.find("Filter"), std::string::npos);
  driver().tap("stackRemove.0");
  settle();
  // Row 0 was the filter: its removal restores the "NO FILTER" value and must leave the grain at
  // 0.5.
  EXPECT_EQ(editor->kivEditor->selectedFilter, "NO FILTER");
  EXPECT_EQ(editor->kivEditor->adjustments->grainAmount, 0.5f);
  EXPECT_EQ(editor->stackCountLabel.lock()->text(), "1");
  driver().runUntilIdle();
  driver().tap("stackRemoveAllButton");
  settle();
  EXPECT_EQ(editor->kivEditor->adjustments->grainAmount, 0.0f);
  // With no edits left the pill disappears instead of showing a zero.
  EXPECT_TRUE(editor->stackButton.lock()->isHidden());
  driver().advance(2);
  EXPECT_FALSE(editor->presentedViewController());
  // The editor stays open with its preview.
  EXPECT_TRUE(editor->kivEditor->previewImage);
}

}  // namespace
}  // namespace mirvok
