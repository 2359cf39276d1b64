/*
 * Stands in for the app's edits host in screen tests. make() writes a catalog snapshot to disk,
 * opens it as a catalog store, adds a recents store and starts the host. The screens then read the
 * media, the current edit and the catalog presets through the overrides.
 */
#pragma once

// An edits host for the saved-edits screens: a media, a current edit set by the test, and
// catalog edits whose values are their grain amount.

#include <memory>
#include <optional>

#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/RecentEditsStore.h"
#include "platform/foundation/FileManager.h"

namespace mirvok::test {

class TestEditsHost final : public EditsHost {
 public:
  // A catalog of `edits` in a snapshot under `folder`.
  static std::shared_ptr<TestEditsHost> make(EditMedia media, const std::filesystem::path& folder,
                                             std::vector<CatalogEdit> edits = {}) {
    CatalogSnapshot snapshot;
    snapshot.edits = std::move(edits);
    fnd::writeAtomically(folder / "catalog.json", snapshot.encode());
    auto catalog = EditsCatalogStore::make(folder / "catalog.json", nullptr);
    auto recents = std::make_shared<RecentEditsStore>(
        std::make_shared<fnd::UserDefaults>(folder / "recents.json"));
    // The base receives recents as a bare pointer, so the host must also own the store; recents_
    // is filled before start() so that it holds from then on.
    auto host = std::shared_ptr<TestEditsHost>(new TestEditsHost(media, {catalog, recents.get()}));
    host->recents_ = std::move(recents);
    host->start();
    return host;
  }

  EditMedia media() const override { return media_; }
  // Empty until a test assigns `current`, which stands for having no edit open.
  std::optional<PresetParams> currentPreset() override { return current; }
  LightweightPreset preset(const CatalogEdit& edit) override {
    LightweightPreset p;
    p.name = edit.name;
    p.params = paramsOf(edit);
    p.catalogID = edit.id;
    return p;
  }
  static PresetParams paramsOf(const CatalogEdit& edit) {
    PresetParams p;
    // Uses the length of the parameter text, without parsing it: "gra=0.5" has 7 characters and
    // gives 0.7. Texts of different lengths thus give presets that can be told apart.
    p.grainAmount = float(edit.editParams.size()) / 10;
    return p;
  }

  std::optional<PresetParams> current;

 private:
  TestEditsHost(EditMedia media, Stores stores) : EditsHost(std::move(stores)), media_(media) {}
  EditMedia media_;
  std::shared_ptr<RecentEditsStore> recents_;
};

inline CatalogEdit catalogEditNamed(const std::string& id, const std::string& name,
                                    EditMedia media = EditMedia::photo) {
  CatalogEdit e;
  e.id = id;
  e.name = name;
  e.media = media;
  e.editParams = "gra=0.5";
  // A fixed date keeps the edits the same from run to run.
  e.updatedAt = fnd::Date(100);
  return e;
}

}  // namespace mirvok::test
