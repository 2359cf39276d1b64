#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "catalog/SavedEditsStoring.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"

namespace mirvok {

class EditsHost;

// The save-edit row of the export sheets: the name a new saved edit gets, the save request
// for the save-to-collection sheet, and the edit this row created, so that saving again
// changes collections instead of making a copy. Main thread.
class ExportSaveEditModel final : public sui::ObservableObject,
                                  public std::enable_shared_from_this<ExportSaveEditModel> {
 public:
  // Stores the host's current edit as an own saved edit under the name; none on failure.
  using MakeEdit = std::function<std::optional<cd::ManagedObjectID>(const std::string& name)>;

  static std::shared_ptr<ExportSaveEditModel> make(std::shared_ptr<EditsHost> host,
                                                   MakeEdit makeEdit);

  sui::Published<std::string> proposedName{this, ""};
  // Raised by every refreshRequest().
  sui::Published<int64_t> version{this, 0};

  const std::shared_ptr<EditsHost>& host() const { return host_; }
  const SaveEditRequest& request() const { return request_; }
  std::string defaultName() const;

  // Rebuilds the request: the edit made here, else the applied catalog edit, else the unchanged
  // saved edit the host shows, else a fresh edit under the proposed name.
  void refreshRequest();
  bool isSaved();
  std::string savedSummary();
  void presentNameAlert();
  // Blank text restores the default name.
  void setProposedName(const std::string& text);

  ExportSaveEditModel(std::shared_ptr<EditsHost> host, MakeEdit makeEdit);  // use make()

 private:
  SaveEditRequest requestFor(const LightweightPreset& preset) const;
  std::optional<cd::ManagedObjectID> createFresh(const std::string& name);

  std::shared_ptr<EditsHost> host_;
  SaveEditRequest request_;
  std::optional<cd::ManagedObjectID> createdID_;
  int64_t counter_ = 1;
  MakeEdit makeEdit_;
};

}  // namespace mirvok
