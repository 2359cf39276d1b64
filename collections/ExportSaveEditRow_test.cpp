#include "collections/ExportSaveEditRow.h"

#include <gtest/gtest.h>

#include "collections/testdata/ScreenFixture.h"
#include "export/SaveVC.h"
#include "export/testdata/ExportScreens.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Switch.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

class ExportSaveEditRowTest : public test::ScreenFixture {};

// The photo export sheet with the saved-edits row: saved from the editor's values, into ALL
// SAVED, through the save-to-collection sheet.
TEST_F(ExportSaveEditRowTest, TheExportSheetSavesTheEditThroughTheSaveSheet) {
  auto& d = start();
  auto editor = test::EditorDouble::make();
  editor->editor->adjustments->brightness = 0.25f;
  root_->present(editor, false);
  d.runUntilIdle();
  auto sheet = SaveVC::make();
  sheet->parentVC = editor;
  editor->present(sheet, false);
  d.runUntilIdle();

  ASSERT_TRUE(sheet->saveEditModel);
  EXPECT_TRUE(sheet->presetSwitch.lock()->isHidden());
  EXPECT_EQ(sheet->presetLabel.lock()->text(), "Save this Edit");
  EXPECT_EQ(sheet->presetNameLabel.lock()->text(), "MIRVOK#1");
  EXPECT_FALSE(sheet->renameBtn.lock()->isHidden());

  d.tap("saveEditRow");
  d.advance(1);
  ASSERT_TRUE(d.find("saveSheet.button"));
  EXPECT_TRUE(d.findByLabel("SAVE \u201CMIRVOK#1\u201D TO:"));
  d.tap("saveSheet.button");
  d.advance(1);
  EXPECT_FALSE(d.find("saveSheet.button"));
  EXPECT_EQ(sheet->presetLabel.lock()->text(), "Edit saved");
  EXPECT_EQ(sheet->presetNameLabel.lock()->text(), "MIRVOK#1 \u00B7 All saved");
  EXPECT_TRUE(sheet->renameBtn.lock()->isHidden());
  const auto saved = store_->allSavedPresets(EditMedia::photo);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "MIRVOK#1");
  EXPECT_FLOAT_EQ(saved[0].params.brightness, 0.25f);
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("presetCounter"), 1);
  EXPECT_FALSE(d.find("toast"));  // the row shows the result itself
}

// On the editor's own EDITS tab host the row starts from the catalog edit on screen, under its
// name, and saves it linked to it; an edit of the user's own becomes the host's last applied.
TEST_F(ExportSaveEditRowTest, TheRowWorksOnTheEditorsOwnHost) {
  auto& d = start();
  const auto edit = test::catalogEditNamed("golden", "Golden");
  host_ = test::TestEditsHost::make(EditMedia::photo, home_.root(), {edit});
  host_->lastAppliedPresetKey = std::string("catalog:golden");
  host_->current = test::TestEditsHost::paramsOf(edit);
  auto editor = test::EditorDouble::make();
  editor->host = host_;
  root_->present(editor, false);
  d.runUntilIdle();
  const auto openSheet = [&] {
    auto sheet = SaveVC::make();
    sheet->parentVC = editor;
    editor->present(sheet, false);
    d.runUntilIdle();
    return sheet;
  };
  const auto saveThroughTheSheet = [&] {
    d.tap("saveEditRow");
    d.advance(1);
    d.tap("saveSheet.button");
    d.advance(1);
  };

  auto sheet = openSheet();
  EXPECT_EQ(sheet->presetNameLabel.lock()->text(), "GOLDEN");
  saveThroughTheSheet();
  EXPECT_EQ(sheet->presetLabel.lock()->text(), "Edit saved");
  auto saved = store_->allSavedPresets(EditMedia::photo);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].catalogID, std::optional<std::string>("golden"));
  sheet->dismiss(false);
  d.runUntilIdle();

  // Changed after the catalog edit: a new edit under the default name. The sheet waits at most
  // 0.6 s for the thumbnail of the edit saved before, which this host never draws.
  host_->current->grainAmount += 0.3f;
  sheet = openSheet();
  EXPECT_EQ(sheet->presetNameLabel.lock()->text(), "MIRVOK#1");
  d.tap("saveEditRow");
  d.advance(EditsHost::kSaveSheetPrewarm - 0.1);
  EXPECT_FALSE(d.find("saveSheet.button"));
  d.advance(0.2);
  ASSERT_TRUE(d.find("saveSheet.button"));
  d.tap("saveSheet.button");
  d.advance(1);
  EXPECT_EQ(sheet->presetLabel.lock()->text(), "Edit saved");
  saved = store_->allSavedPresets(EditMedia::photo);
  ASSERT_EQ(saved.size(), 2u);
  std::optional<std::string> own;
  for (const auto& p : saved)
    if (p.name == "MIRVOK#1" && p.objectID) own = p.objectID->uriRepresentation().absoluteString();
  ASSERT_TRUE(own);
  EXPECT_EQ(host_->lastAppliedPresetKey(), own);
}

// The video save sheet's row through the same sheet: a video edit under the default name.
TEST_F(ExportSaveEditRowTest, TheVideoSheetsRowSavesAVideoEdit) {
  auto& d = start();
  PresetParams look;
  look.grainAmount = 0.4f;
  std::optional<std::string> applied;
  int made = 0;
  const SaveEditRowModel::VideoSource source{
      [&] { return std::optional<PresetParams>(look); }, [&] { return applied; },
      [&](const std::string& name) {
        ++made;
        return MirvokVideoPresetCore::savePreset(look, name, "own");
      }};
  auto row = SaveEditRowModel::makeForVideo(source);
  ASSERT_TRUE(row);
  int changes = 0;
  row->setOnChange([&] { ++changes; });
  row->setOnChange([&] { ++changes; });
  EXPECT_EQ(changes, 0) << "told of a change before any";
  EXPECT_FALSE(row->isSaved());
  EXPECT_EQ(row->savedSummary(), "MIRVOK#1");
  row->presentSaveSheet();
  d.advance(1);
  d.tap("saveSheet.button");
  d.advance(1);
  EXPECT_TRUE(row->isSaved());
  EXPECT_EQ(row->savedSummary(), "MIRVOK#1 \u00B7 All saved");
  EXPECT_EQ(store_->allSavedCount(EditMedia::video), 1);
  EXPECT_EQ(store_->allSavedCount(EditMedia::photo), 0);
  EXPECT_EQ(made, 1);
  EXPECT_GE(changes, 1);

  // A later sheet over the same saved edit, applied and unchanged: saved already.
  applied = store_->allSavedPresets(EditMedia::video).front().stableKey();
  auto again = SaveEditRowModel::makeForVideo(source);
  EXPECT_TRUE(again->isSaved());
  look.grainAmount = 0.9f;
  auto changed = SaveEditRowModel::makeForVideo(source);
  EXPECT_FALSE(changed->isSaved());
}

}  // namespace
}  // namespace mirvok
