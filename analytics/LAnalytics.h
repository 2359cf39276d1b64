#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Model/StoreEnvironment.h"
#include "platform/docdb/DocumentDatabase.h"
#include "render/photo/KivEditor.h"

namespace fnd {
class Error;
class URL;
}  // namespace fnd

namespace ui {
class Image;
}

namespace mirvok {

class KivImage;
struct PresetParams;

// The one recorder of usage data: events for the analytics logger, and the export logs, the
// feature requests and the user's milestone document in the document database. Installed at
// launch as the record stores' and the photo editor's sink. No operation reports failure.
//
// Documents are written only under the signed-in user's id ("uuidFirebase"); a write asked for
// before sign-in has completed waits for it (userDidSignIn()).
class LAnalytics : public StoreAnalytics, public KivEditorAnalytics {
 public:
  static const std::shared_ptr<LAnalytics>& shared();

  // Events.
  void logEvent(const std::string& name) override;  // the catalogue's events without parameters
  void logPresetApplied(const std::string& name, const std::string& source);  // "presetApplied"
  void logPresetSaved(const PresetParams& edit) override;                     // "presetSaved"
  void logFilterFavorite(const std::string& filterId) override;               // "filterFavorite"
  void logRatingApplied(int64_t stars);                                       // "kivApplied"
  void logEditEvent(const std::string& name, const KivEditor& editor) override;
  void logStoredPhotoEvent(const std::string& name, const KivImage& photo);
  void logExportFailed(const fnd::Error* error);        // "photoExportError"
  void logVideoExportFailed(const fnd::Error& error);   // "videoExportError"

  // Documents.
  void logFeatureRequest(const std::string& request, const std::optional<std::string>& email);
  // "exports" with its "fontUsage" children; `source` is "home" or "edit_mode".
  void logPhotoExport(const KivImage& photo, const std::string& source, const ui::Image& exported);
  void logEditorExport(const KivEditor& editor, const std::string& source);
  // "videoExports"; reads the movie's duration and first video track.
  void logVideoExport(const PresetParams& params, const std::string& source, const fnd::URL& movie,
                      const std::optional<std::string>& appliedEditName, double trimStart,
                      double trimEnd);

  // Milestones of users/<uid>.
  void logFirstOpen();
  void logFirstPicAdded();
  void logFirstSave() override;
  void logFirstExport();
  using UserDocumentStep =
      std::function<void(const std::optional<svc::DocumentSnapshot>&, const svc::ErrorOrNone&,
                          const svc::DocumentReference&)>;
  // Reads users/<uid> once and hands the result to `step`.
  void withUserDocument(UserDocumentStep step);

  // Runs the writes that waited for a user, now that "uuidFirebase" holds one.
  void userDidSignIn();

 private:
  LAnalytics() = default;
  // Runs `write` with the database and the signed-in uid now, or once sign-in completes.
  // Nothing runs without a database.
  using UserWrite = std::function<void(svc::DocumentDatabase&, const std::string& uid)>;
  void withSignedInUser(UserWrite write);
  void logLaterMilestone(const char* key, const char* exists, const char* failed,
                         const char* saved);

  std::mutex mutex_;
  std::vector<UserWrite> waiting_;
};

}  // namespace mirvok
