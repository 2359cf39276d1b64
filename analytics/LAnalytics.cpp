/*
 * Sends usage events straight to the analytics logger and writes export logs, feature requests and
 * milestones to the document database. Events need no user; database work goes through
 * withSignedInUser(), which runs it at once or queues it until userDidSignIn(). Log contents are
 * captured by value when the call is made, so a delayed write still describes that moment.
 * Milestones first read the user's document and write only if no numeric time is stored there yet.
 */
#include "analytics/LAnalytics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/PresetParams.h"
#include "Model/TextLayer.h"
#include "analytics/AnalyticsConsole.h"
#include "analytics/AnalyticsRecords.h"
#include "platform/av/Asset.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/uikit/Image.h"

namespace mirvok {
namespace {

double now() { return fnd::Date::now().timeIntervalSince1970(); }

void logFields(const std::string& name, const AnalyticsFields& fields) {
  svc::Analytics::logEvent(name, eventParameters(fields));
}

// An empty stored id counts as signed out, so writes wait instead of being filed under an empty
// user.
std::optional<std::string> signedInUser() {
  auto id = fnd::UserDefaults::standard()->string("uuidFirebase");
  if (!id || id->empty()) return std::nullopt;
  return id;
}

// The bundle's short version; "0.0" when it has none.
std::string appVersion() { return fnd::Bundle::main().shortVersion().value_or("0.0"); }

// A milestone's stored time, when it reads as a number.
std::optional<std::string> milestoneText(const svc::DocumentSnapshot& snapshot, const char* key) {
  // A missing key and a value that is not a number both give nullopt, so callers treat the
  // milestone as not recorded yet. Both numeric types are tried because a stored time may come
  // back as a double or as an integer.
  const svc::FieldValue* value = snapshot.get(key);
  if (!value) return std::nullopt;
  if (const auto* d = value->as<double>()) return fnd::description(*d);
  if (const auto* i = value->as<std::int64_t>()) return std::to_string(*i);
  return std::nullopt;
}

// The set holds each style once, so three layers sharing one style add a single document. The
// children hang under `log`, and a failed write is only printed.
void addFontUsage(const svc::DocumentReference& log, const std::set<std::string>& styles) {
  for (const auto& style : styles) {
    log.collection("fontUsage").addDocument({{"font", style}}, [](const svc::ErrorOrNone& error) {
      if (error) fnd::print(console::kFontUsageWriteError + error->localizedDescription());
    });
  }
}

MovieFacts readMovie(const fnd::URL& url) {
  MovieFacts facts;
  const auto asset = av::Asset::make(url);
  const av::Time duration = asset->duration();
  // NaN marks a duration that cannot be read; the video record turns it into 0.
  facts.durationSeconds =
      duration.isNumeric() ? duration.seconds() : std::numeric_limits<double>::quiet_NaN();
  const auto tracks = asset->tracksWithMediaType(av::MediaType::video);
  if (!tracks.empty()) {
    const cg::Size size = tracks.front()->naturalSize();
    // Gives the size as displayed, not as stored. For a quarter turn (a=0, b=1, c=-1, d=0) a 1920
    // x 1080 track yields width |-1080| = 1080 and height 1920; abs() removes the sign a rotation
    // or mirroring brings in. Without a video track both stay 0.
    const cg::AffineTransform& t = tracks.front()->preferredTransform();
    facts.width = std::abs(t.a * size.width + t.c * size.height);
    facts.height = std::abs(t.b * size.width + t.d * size.height);
  }
  return facts;
}

}  // namespace

const std::shared_ptr<LAnalytics>& LAnalytics::shared() {
  // Created on first use, which the language makes thread-safe for a local static. The constructor
  // is private, so std::make_shared could not reach it.
  static const std::shared_ptr<LAnalytics> analytics(new LAnalytics());
  return analytics;
}

// With a user the write runs right here on the caller's thread. With a user but no database it is
// dropped, not queued; only a missing user makes it wait.
void LAnalytics::withSignedInUser(UserWrite write) {
  if (const auto uid = signedInUser()) {
    if (const auto db = svc::DocumentDatabase::shared()) write(*db, *uid);
    return;
  }
  std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(write));
}

void LAnalytics::userDidSignIn() {
  // Checked before the queue is emptied, so a call without a stored id leaves the waiting writes
  // in place.
  const auto uid = signedInUser();
  if (!uid) return;
  std::vector<UserWrite> writes;
  {
    // Taking the queue under the lock means each write runs once, even if this is called again.
    // They run after the lock is released, in the order they were asked for: one that had to queue
    // again would otherwise lock mutex_ twice on the same thread.
    std::lock_guard lock(mutex_);
    writes.swap(waiting_);
  }
  const auto db = svc::DocumentDatabase::shared();
  if (!db) return;
  for (const auto& write : writes) write(*db, *uid);
}

// Events.

void LAnalytics::logEvent(const std::string& name) { svc::Analytics::logEvent(name); }

void LAnalytics::logPresetApplied(const std::string& name, const std::string& source) {
  logFields("presetApplied", presetAppliedParameters(name, source));
}

void LAnalytics::logPresetSaved(const PresetParams& edit) {
  logFields("presetSaved", editParameters(edit));
}

void LAnalytics::logFilterFavorite(const std::string& filterId) {
  logFields("filterFavorite", {{"filter", filterId}});
}

void LAnalytics::logRatingApplied(int64_t stars) { logFields("kivApplied", {{"starRating", stars}}); }

void LAnalytics::logEditEvent(const std::string& name, const KivEditor& editor) {
  logFields(name, editParameters(editor));
}

void LAnalytics::logStoredPhotoEvent(const std::string& name, const KivImage& photo) {
  logFields(name, editParameters(photo));
}

// A null error is allowed and is recorded as the case "unknown".
void LAnalytics::logExportFailed(const fnd::Error* error) {
  logFields("photoExportError", photoExportErrorParameters(error));
}

void LAnalytics::logVideoExportFailed(const fnd::Error& error) {
  logFields("videoExportError", videoExportErrorParameters(error));
}

// Documents.

void LAnalytics::logFeatureRequest(const std::string& request,
                                   const std::optional<std::string>& email) {
  // The time is fixed now, while the uid is supplied when the write runs, possibly much later.
  withSignedInUser([time = now(), request, email](svc::DocumentDatabase& db, const std::string& uid) {
    db.collection("feature_request")
        .addDocument(documentData(featureRequestFields(time, uid, request, email)));
  });
}

// Reduces the photo to plain fields, style ids and a size before anything is queued, so later
// edits to the photo cannot change the log. Layers without a style are skipped.
void LAnalytics::logPhotoExport(const KivImage& photo, const std::string& source,
                                const ui::Image& exported) {
  std::set<std::string> styles;
  for (const auto& layer : photo.textLayers())
    if (const auto style = layer->styleId()) styles.insert(*style);
  const cg::Size size = exported.size();
  withSignedInUser([time = now(), source, edit = editParameters(photo), size, styles](
                       svc::DocumentDatabase& db, const std::string& uid) {
    // The new document's reference is kept because the font documents are created beneath it.
    const auto log = db.collection("exports").addDocument(
        documentData(photoExportFields(time, uid, source, edit, size.width, size.height)));
    addFontUsage(log, styles);
  });
}

void LAnalytics::logEditorExport(const KivEditor& editor, const std::string& source) {
  std::set<std::string> styles;
  for (const auto& layer : editor.textLayers) styles.insert(layer.styleId);
  // Logs the original picture's size. If the editor has none recorded (0 x 0), the original image
  // is measured instead; without that image the log says 0 x 0.
  cg::Size size = editor.originalImageSize;
  if (size.width == 0 && size.height == 0 && editor.originalImage)
    size = editor.originalImage->size();
  withSignedInUser([time = now(), source, edit = editParameters(editor), size, styles](
                       svc::DocumentDatabase& db, const std::string& uid) {
    const auto log = db.collection("exports").addDocument(
        documentData(photoExportFields(time, uid, source, edit, size.width, size.height)));
    addFontUsage(log, styles);
  });
}

// Reads the movie immediately rather than in the queued write, so the record does not depend on
// the file still being there at sign-in.
void LAnalytics::logVideoExport(const PresetParams& params, const std::string& source,
                                const fnd::URL& movie,
                                const std::optional<std::string>& appliedEditName,
                                double trimStart, double trimEnd) {
  // The user's id is filled in when it is known.
  AnalyticsFields fields = videoExportFields(now(), "", source, params, appliedEditName,
                                             readMovie(movie), trimStart, trimEnd);
  // `mutable` lets the write change its own copy of the fields. The uid replaces the placeholder
  // in place, which keeps the field order.
  withSignedInUser([fields = std::move(fields)](svc::DocumentDatabase& db,
                                                const std::string& uid) mutable {
    for (auto& field : fields)
      if (field.key == "fire_userid") field.value = uid;
    db.collection("videoExports").addDocument(documentData(fields));
  });
}

// Milestones.

void LAnalytics::withUserDocument(UserDocumentStep step) {
  withSignedInUser([step = std::move(step)](svc::DocumentDatabase& db, const std::string& uid) {
    const auto ref = db.collection("users").document(uid);
    // The callback holds its own copies of `step` and `ref`, since the read may finish after this
    // function has returned.
    ref.getDocument([step, ref](const std::optional<svc::DocumentSnapshot>& snapshot,
                                const svc::ErrorOrNone& error) { step(snapshot, error, ref); });
  });
}

void LAnalytics::logFirstOpen() {
  // Counted at the call, before any wait for sign-in, so a picture added in between does not make
  // a new user look like an old one.
  const int64_t photoCount = KivImageCore::imageCount();
  withUserDocument([photoCount](const std::optional<svc::DocumentSnapshot>& snapshot,
                                const svc::ErrorOrNone& error, const svc::DocumentReference& ref) {
    // After a failed read it is unknown whether a time is stored, so nothing is written.
    if (error) {
      fnd::print(console::kErrorFetchingDocumentMark + error->localizedDescription());
      return;
    }
    const bool exists = snapshot && snapshot->exists();
    if (exists) {
      if (const auto value = milestoneText(*snapshot, "first_open")) {
        fnd::print(console::kFirstOpenExists + *value);
        return;
      }
    } else {
      fnd::print(console::kUserDocumentMissing);
    }
    const auto defaults = fnd::UserDefaults::standard();
    // Existing pictures mean this is not a first open. The flag makes that permanent: with 12
    // pictures it is set, and a later launch with none left still records nothing.
    if (photoCount != 0 || defaults->boolean("dontTrack")) {
      defaults->set("dontTrack", true);
      defaults->synchronize();
      return;
    }
    svc::DocumentData data{{"first_open", now()},
                           {"fire_userid", ref.documentID()},
                           {"app_version", appVersion()}};
    // The second argument is true when adding to an existing document and false when creating one.
    if (exists) {
      ref.setData(std::move(data), true, [](const svc::ErrorOrNone& e) {
        fnd::print(e ? console::kFirstOpenSaveError + e->localizedDescription()
                     : console::kFirstOpenSaved);
      });
    } else {
      ref.setData(std::move(data), false, [](const svc::ErrorOrNone& e) {
        fnd::print(e ? console::kFirstOpenCreateError + e->localizedDescription()
                     : console::kFirstOpenCreated);
      });
    }
  });
}

// The callbacks capture the pointers, not the text, so pass literals or constants that outlive the
// read and the write. `exists` and `failed` must not be null; a null `saved` just leaves success
// unprinted.
void LAnalytics::logLaterMilestone(const char* key, const char* exists, const char* failed,
                                   const char* saved) {
  withUserDocument([=](const std::optional<svc::DocumentSnapshot>& snapshot,
                       const svc::ErrorOrNone& error, const svc::DocumentReference& ref) {
    if (error) {
      fnd::print(console::kErrorFetchingDocumentMark + error->localizedDescription());
      return;
    }
    if (!snapshot || !snapshot->exists()) return;  // never creates the user's document
    if (const auto value = milestoneText(*snapshot, key)) {
      fnd::print(exists + *value);
      return;
    }
    // The time stored is when the read came back, not when the milestone was requested.
    ref.setData({{key, now()}}, true, [=](const svc::ErrorOrNone& e) {
      if (e) fnd::print(failed + e->localizedDescription());
      else if (saved) fnd::print(saved);
    });
  });
}

void LAnalytics::logFirstPicAdded() {
  logLaterMilestone("pic_added", console::kFirstPicExists, console::kFirstPicSaveError,
                    console::kFirstPicSaved);
}

void LAnalytics::logFirstSave() {
  logLaterMilestone("save_mirvok", console::kFirstSaveExists, console::kFirstSaveSaveError,
                    console::kFirstSaveSaved);
}

// Passes no success text, so only an earlier export or a failure is printed.
void LAnalytics::logFirstExport() {
  logLaterMilestone("export", console::kFirstExportExists, console::kFirstExportSaveError,
                    nullptr);
}

}  // namespace mirvok
