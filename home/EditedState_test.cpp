/*
 * Runs both edit checks over tables of small changes: each row starts from an unedited record,
 * applies its change and says whether the item must then count as edited. The photo comes through
 * the import code, while the video is built with setters to match the reference state. The first
 * row of each table changes nothing, which proves the starting record itself is unedited.
 */
#include "home/EditedState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "Model/testdata/StoreFixture.h"

namespace mirvok {
namespace {

// Supplies the unedited records that the tables change, kept in the fixture's store.
class EditedStateTest : public test::StoreFixture {
 protected:
  // A photo as an import stores it: every value at its default, no look.
  std::shared_ptr<KivImage> importedPhoto() {
    // The files are written first, and the record is then stored from them without metadata.
    auto files = KivImageCore::makeImageFiles(*test::picture(8, 6));
    EXPECT_TRUE(files);
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    return KivImageCore::fetchImages(0, 1).front();
  }
  // A video with the values a fresh edit has.
  std::shared_ptr<MirvokVideo> plainVideo() {
    // These values must equal those of a default VideoEditState, and fields not set here must
    // already match it. If a reference default changes, this list has to follow, or the first row
    // fails.
    auto v = MirvokVideo::make(context());
    v->setContrast(1);
    v->setWhiteBalance(6500);
    v->setHighlight(1);
    v->setSaturation(1);
    // The list holds pointers to member functions, called on the video below. It covers the
    // saturation and lightness of the eight bands, whose untouched value is 100; the hues stay as
    // the new record has them.
    for (auto set : {&MirvokVideo::setHslRedSaturation, &MirvokVideo::setHslRedLightness,
                     &MirvokVideo::setHslOrangeSaturation, &MirvokVideo::setHslOrangeLightness,
                     &MirvokVideo::setHslYellowSaturation, &MirvokVideo::setHslYellowLightness,
                     &MirvokVideo::setHslGreenSaturation, &MirvokVideo::setHslGreenLightness,
                     &MirvokVideo::setHslAquaSaturation, &MirvokVideo::setHslAquaLightness,
                     &MirvokVideo::setHslBlueSaturation, &MirvokVideo::setHslBlueLightness,
                     &MirvokVideo::setHslPurpleSaturation, &MirvokVideo::setHslPurpleLightness,
                     &MirvokVideo::setHslMagentaSaturation, &MirvokVideo::setHslMagentaLightness})
      ((*v).*set)(100);
    return v;
  }
};

// Covers a value at its default, values that are not compared, exact float differences and the
// optional parts (look, overlay text, HSL row) being absent.
TEST_F(EditedStateTest, Photo) {
  struct Case {
    const char* name;
    std::function<void(KivImage&)> change;
    bool edited;
  } cases[] = {
      {"as imported", [](KivImage&) {}, false},
      {"only the look's intensity", [](KivImage& p) { p.setFilterIntensity(0.3f); }, false},
      {"grain size", [](KivImage& p) { p.setGrainSize(3); }, false},
      {"brightness by a hair", [](KivImage& p) { p.setBrightness(1e-7f); }, true},
      {"NaN contrast", [](KivImage& p) { p.setContrast(NAN); }, true},
      {"a look", [](KivImage& p) { p.setFilter(std::string("KG1")); }, true},
      {"empty look id", [](KivImage& p) { p.setFilter(std::string()); }, true},
      {"no look", [](KivImage& p) { p.setFilter(std::nullopt); }, true},
      {"dust texture", [](KivImage& p) { p.setTextureDustID(3); }, true},
      {"edge inset", [](KivImage& p) { p.setTextureEdgeInset(0.5f); }, true},
      {"no overlay text", [](KivImage& p) { p.setTextOverlay(std::nullopt); }, true},
      {"overlay text", [](KivImage& p) { p.setTextOverlay(std::string("hi")); }, true},
      {"empty overlay text", [](KivImage& p) { p.setTextOverlay(std::string()); }, false},
      {"no HSL row", [](KivImage& p) { p.setHsl(nullptr); }, true},
      {"magenta lightness", [](KivImage& p) { p.hsl()->setHslMagentaLightness(90); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new import for each row keeps one change from leaking into the next.
    auto photo = importedPhoto();
    // A missing overlay text alone counts as an edit, so it is filled in before the change. The
    // "no overlay text" row then removes it again on purpose.
    if (!photo->textOverlay()) photo->setTextOverlay(std::string());
    c.change(*photo);
    EXPECT_EQ(photoHasEdits(*photo), c.edited);
  }
}

// Differs from the photo table in that a missing look id is unedited, and adds the trim rows,
// where the end only matters against a known duration.
TEST_F(EditedStateTest, Video) {
  struct Case {
    const char* name;
    std::function<void(MirvokVideo&)> change;
    bool edited;
  } cases[] = {
      {"fresh, no look id", [](MirvokVideo&) {}, false},
      {"NO FILTER", [](MirvokVideo& v) { v.setSelectedFilterId(std::string("NO FILTER")); }, false},
      {"empty look id", [](MirvokVideo& v) { v.setSelectedFilterId(std::string()); }, true},
      {"trim start", [](MirvokVideo& v) { v.setTrimStart(0.01); }, true},
      {"trim end at the duration",
       [](MirvokVideo& v) {
         // An end of 8 is not below the duration of 8, so nothing is cut off.
         v.setVideoDurationSeconds(8);
         v.setTrimEnd(8);
       },
       false},
      {"trim end 0", [](MirvokVideo& v) { v.setVideoDurationSeconds(8); }, false},
      {"trim end without duration", [](MirvokVideo& v) { v.setTrimEnd(5); }, false},
      {"trim end inside",
       [](MirvokVideo& v) {
         // The end of 5 lies before the duration of 8, so three seconds are cut.
         v.setVideoDurationSeconds(8);
         v.setTrimEnd(5);
       },
       true},
      {"frame overlay", [](MirvokVideo& v) { v.setFrameID(2); }, true},
      {"frame-rate step", [](MirvokVideo& v) { v.setFrameRateStep(1); }, true},
      {"aqua hue", [](MirvokVideo& v) { v.setHslAquaHue(4); }, true},
      {"intensity only", [](MirvokVideo& v) { v.setFilterIntensity(0.2f); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto video = plainVideo();
    c.change(*video);
    EXPECT_EQ(videoHasEdits(*video), c.edited);
  }
}

}  // namespace
}  // namespace mirvok
