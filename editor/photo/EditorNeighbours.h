#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Image.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/AllMirvokFilters.h"

namespace mirvok {

class EditVC;
class EditsHost;
class KivImage;

// The shared cache of look thumbnails the photo editor's look strip reads. The look tools
// install the real one; until then the plain default keeps the base picture and caches nothing,
// so each cell renders its own thumbnail.
class LookThumbnailProviding {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;
  virtual ~LookThumbnailProviding() = default;

  virtual void setSections(const std::vector<LFilterCollection>& sections) = 0;
  virtual void setBaseImage(ImageRef image) = 0;
  virtual ImageRef baseImage() const = 0;
  // The cached thumbnail of a look of the strip, or null.
  virtual ImageRef thumbnail(int64_t section, int64_t item) const = 0;
  virtual void startWarmUp(const std::shared_ptr<KivImage>& image, const std::string& look) = 0;
  // The strip is on screen (the Filters menu); guarded by the provider's own lock.
  virtual void setOnScreen(bool onScreen) = 0;
  // Stops a running warm-up.
  virtual void stopWarming() = 0;
  virtual void clearCache() = 0;
  virtual void cancelRenders() = 0;

  static void install(std::shared_ptr<LookThumbnailProviding> provider);
  // The installed provider, else the plain default (one per process).
  static std::shared_ptr<LookThumbnailProviding> shared();
};

class EditVC;

// The sheets the editor opens, which the export subsystem makes: the export sheet (Done), the
// share-link sheet (the stack's share, with a catalogue name or none for the sheet's own) and
// a received shared edit. Without them the editor opens nothing; it sizes and presents them.
class PhotoExportPresenting {
 public:
  using Sheet = std::shared_ptr<ui::ViewController>;
  struct Sheets {
    std::function<Sheet(EditVC& editor)> save;
    std::function<Sheet(EditVC& editor, const std::string& presetName)> share;
    std::function<Sheet(EditVC& editor, const std::map<std::string, std::string>& parameters)>
        sharedEdit;
    // Whether a sheet on screen is running work a shared edit must not cut short.
    std::function<bool(ui::ViewController& shown)> busy;
  };
  static void install(Sheets sheets);
  static Sheet makeSaveSheet(EditVC& editor);
  static Sheet makeShareSheet(EditVC& editor, const std::string& presetName);
  static Sheet makeSharedEditSheet(EditVC& editor,
                                   const std::map<std::string, std::string>& parameters);
  static bool isBusy(ui::ViewController& shown);
};

// The host of the edits tab embedded in the photo editor. The edits hosts install a factory;
// without one the editor has no host and takes its plain paths.
class PhotoEditsHosting {
 public:
  virtual ~PhotoEditsHosting() = default;
  // The editor's bottom panel changed; the tab lays its panel out again.
  virtual void selectedMenuDidChange(int64_t menu) = 0;
  // The editor appeared for the first time; the tab is visible when menu 0 is selected.
  virtual void editorDidAppear(bool editsTabVisible) = 0;
  // The edits row was tapped again.
  virtual void reselectTab() = 0;
  // The name of the catalogue edit last applied, if any.
  virtual std::optional<std::string> appliedCatalogEditName() const { return std::nullopt; }
  // The tab's edits host, which the export sheet saves and records through.
  virtual std::shared_ptr<EditsHost> editsHost() const { return nullptr; }
  // The editor's unedited preview changed (a crop was confirmed): the tab takes it as its base.
  virtual void captureBasePreview() {}

  // Called while the editor sets up its panels, with its views loaded.
  using Factory = std::function<std::shared_ptr<PhotoEditsHosting>(EditVC& editor)>;
  static void installFactory(Factory factory);
  // A host for a new editor, or null (no factory, or the remote flag keeps the tab off).
  static std::shared_ptr<PhotoEditsHosting> makeForEditor(EditVC& editor);
};

}  // namespace mirvok
