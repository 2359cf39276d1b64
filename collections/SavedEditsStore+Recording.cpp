// One "editSaves" document per catalog edit, user and UTC day, remembered on the device for the
// day so that repeated uses write nothing.

#include <cctype>
#include <cmath>

#include "collections/SavedEditsStore.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"

namespace mirvok {
namespace {

// Holds a dictionary of one "day" and its "editIds". Writing a new day replaces the old one, so
// the entry does not grow from day to day.
constexpr const char* kRecordedKey = "editUsesRecordedToday";
constexpr const char* kLegacyKey = "savedEditsRecordedCatalogSaves";
constexpr double kSecondsPerDay = 86400.0;

}  // namespace

int64_t SavedEditsStore::currentDay() {
  // Floor, not truncation, so that times before 1970 also round down. 86399 seconds is day 0,
  // 86400 is day 1 and -1 is day -1.
  return int64_t(std::floor(fnd::Date::now().timeIntervalSince1970() / kSecondsPerDay));
}

bool SavedEditsStore::isValidRecordID(const std::string& id) {
  if (id.empty()) return false;
  // Read as unsigned char because std::isalnum is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

// Anything missing, of the wrong type or from another day reads as "nothing recorded". The cost is
// at most another write to the same document id.
std::set<std::string> SavedEditsStore::editIDsRecordedToday(int64_t day) const {
  const auto stored = defaults_->dictionary(kRecordedKey);
  if (!stored) return {};
  const auto storedDay = stored->find("day");
  if (storedDay == stored->end()) return {};
  int64_t value = 0;
  // The day is accepted as an integer or as a double, whichever number type the defaults give
  // back.
  if (const auto* i = storedDay->second.as<int64_t>()) value = *i;
  else if (const auto* d = storedDay->second.as<double>()) value = int64_t(*d);
  else return {};
  if (value != day) return {};
  const auto ids = stored->find("editIds");
  if (ids == stored->end()) return {};
  const auto* array = ids->second.as<fnd::PropertyListValue::Array>();
  if (!array) return {};
  std::set<std::string> out;
  for (const auto& v : *array) {
    const auto* s = v.as<std::string>();
    if (!s) return {};
    out.insert(*s);
  }
  return out;
}

void SavedEditsStore::recordCatalogEditSave(const std::string& editID) {
  if (!isValidRecordID(editID)) {
    fnd::print("SavedEditsStore: not recording a catalog save: the edit id is not a plain id");
    return;
  }
  const int64_t day = currentDay();
  // Checked before the user and the database are asked for, so a repeated use ends here without
  // any network work.
  if (editIDsRecordedToday(day).count(editID)) return;
  const auto auth = services_.auth ? services_.auth() : svc::Auth::shared();
  const auto user = auth ? auth->currentUser() : std::nullopt;
  if (!user) return;
  if (!isValidRecordID(user->uid)) {
    fnd::print("SavedEditsStore: not recording a catalog save: the user id is not a plain id");
    return;
  }
  const auto database =
      services_.database ? services_.database() : svc::DocumentDatabase::shared();
  if (!database) {
    fnd::print("SavedEditsStore: not recording a catalog save: no document database");
    return;
  }
  defaults_->removeObject(kLegacyKey);
  // Built from user, edit and day, so a repeat on the same day names the same document instead of
  // adding one. User "u1", edit "e7" and day 20000 give "u1_e7_20000".
  const std::string documentID = user->uid + "_" + editID + "_" + std::to_string(day);
  svc::DocumentData data{{"uid", user->uid},
                         {"editId", editID},
                         {"day", day},
                         {"createdAt", svc::FieldValue::serverTimestamp()}};
  // The answer may come after the store is gone; then it is dropped. The day is captured with it,
  // so an answer after midnight still counts for the day in the document id.
  std::weak_ptr<SavedEditsStore> weak = weak_from_this();
  database->collection("editSaves")
      .document(documentID)
      .setData(std::move(data), false, [weak, day, editID](const svc::ErrorOrNone& error) {
        if (auto self = weak.lock())
          self->didWriteEditSave(error ? &*error : nullptr, day, editID);
      });
}

void SavedEditsStore::didWriteEditSave(const fnd::Error* error, int64_t day,
                                       const std::string& editID) {
  if (error) {
    fnd::print("SavedEditsStore: editSaves write failed: " + error->localizedDescription());
    // A permission refusal is remembered like a success, so the same write is not sent again that
    // day. Other errors leave the edit unrecorded, and its next use tries again.
    const bool refused = error->domain() == svc::kDocumentDatabaseErrorDomain &&
                         error->code() == int64_t(svc::DocumentErrorCode::permissionDenied);
    if (!refused) return;
  }
  // Read again here, not carried over from the request, because other edits may have been recorded
  // while this write was under way.
  auto ids = editIDsRecordedToday(day);
  ids.insert(editID);
  defaults_->set(kRecordedKey,
                 fnd::PropertyListValue::Dictionary{
                     {"day", fnd::PropertyListValue(day)},
                     {"editIds", fnd::PropertyListValue(std::vector<std::string>(ids.begin(), ids.end()))}});
}

}  // namespace mirvok
