#pragma once

#include <memory>
#include <string>

#include "Model/StoreEnvironment.h"
#include "render/photo/KivEditor.h"

namespace mirvok {

// The app's analytics facade, installed at launch as the record stores' and the photo editor's
// sink. For now it passes each event's name to the analytics client; milestones are not yet
// recorded.
class LAnalytics : public StoreAnalytics, public KivEditorAnalytics {
 public:
  static const std::shared_ptr<LAnalytics>& shared();

  void logEvent(const std::string& name) override;
  void logPresetSaved(const PresetParams& edit) override;        // "presetSaved"
  void logFilterFavorite(const std::string& filterId) override;  // "filterFavorite"
  void logEditEvent(const std::string& name, const KivEditor& editor) override;
  void logFirstSave() override;
  // The first-open milestone, after the anonymous sign-in has stored the user's id.
  void logFirstOpen();

 private:
  LAnalytics() = default;
};

}  // namespace mirvok
