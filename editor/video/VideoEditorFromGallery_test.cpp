#include <gtest/gtest.h>

#include "Model/MirvokVideo.h"
#include "editor/video/testdata/GalleryEditorFixture.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

using VideoEditorFromGalleryTest = test::GalleryEditorFixture;

TEST_F(VideoEditorFromGalleryTest, AGalleryVideoOpensOnTheEditorScreen) {
  const auto editor = openGalleryVideo();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->mirvokVideo()->id(), video_->id());
  // An unedited video opens on EDITS; the look strip is one tap away.
  EXPECT_EQ(editor->state().activeTab(), VideoEditTab::edits);
  driver_->tap("videoEdit.tab.FILTERS");
  EXPECT_EQ(editor->state().activeTab(), VideoEditTab::filters);
  EXPECT_TRUE(driver_->find("videoEdit.look.f-0-0"));
}

}  // namespace
}  // namespace mirvok
