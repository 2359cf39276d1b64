#pragma once

#include <functional>
#include <memory>

#include "Model/PresetParams.h"
#include "home/SharedEditPresenting.h"
#include "platform/uikit/Image.h"

namespace mirvok {

class HomeVC;
class KivImage;

// The screens the gallery opens, as it opens them: each screen implements its interface, and
// the gallery reaches it through its "Main" identifier.

// What the photo editor ("Main"/"EditVC") gets before its view loads.
struct PhotoEditorInput {
  std::shared_ptr<KivImage> kivImageItem;
  // The upright source photo and its preview copy (shorter side 660). Both come later, through
  // sourcePictureLoaded, when the photo is still decoding: the editor opens without waiting.
  std::shared_ptr<const ui::Image> inputImage;
  std::shared_ptr<const ui::Image> orgEditsImage;
  std::shared_ptr<HomeVC> homeVC;
};

class PhotoEditorHandoff {
 public:
  virtual ~PhotoEditorHandoff() = default;
  virtual void configureFromHome(PhotoEditorInput input) = 0;
  // Called once the view is loaded; `ready` presents the editor (at once by default, later when
  // the editor first waits for its catalog).
  virtual void prepareForPresentation(std::function<void()> ready) { ready(); }
  // The source photo decoded off the main queue after configureFromHome, on the main queue.
  virtual void sourcePictureLoaded(std::shared_ptr<const ui::Image> /*inputImage*/,
                                   std::shared_ptr<const ui::Image> /*orgEditsImage*/) {}
};

// The sheet of an edit shared by link ("Main"/"SharedEditVC").
class SharedEditHandoff {
 public:
  virtual ~SharedEditHandoff() = default;
  virtual void configureSharedEdit(std::weak_ptr<HomeVC> parent,
                                   const SharedEditParameters& parameters) = 0;
};

// The camera ("camera"), which hands its captures back to the gallery.
class CameraHandoff {
 public:
  virtual ~CameraHandoff() = default;
  virtual void setHomeVC(std::weak_ptr<HomeVC> home) = 0;
};

// The share-link sheet ("Main"/"ShareEditVC") as its presenter fills it before presenting it:
// a gallery photo's stored edit, a gallery video's edit under a name, or an edit of the photo
// editor (saved or open; an empty name keeps the sheet's own).
class ShareLinkHandoff {
 public:
  virtual ~ShareLinkHandoff() = default;
  virtual void shareStoredPhoto(std::shared_ptr<KivImage> photo) = 0;
  virtual void shareVideoEdit(const PresetParams& params, const std::string& name) = 0;
  virtual void configurePresetShare(const std::string& name, const PresetParams& params) = 0;
};

// The rate-us sheet ("Main"/"RateusVC").
class RateUsHandoff {
 public:
  virtual ~RateUsHandoff() = default;
  virtual void setHomeVC(std::weak_ptr<HomeVC> home) = 0;
};

}  // namespace mirvok
