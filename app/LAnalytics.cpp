#include "app/LAnalytics.h"

#include "platform/services/Analytics.h"

namespace mirvok {

const std::shared_ptr<LAnalytics>& LAnalytics::shared() {
  static const std::shared_ptr<LAnalytics> analytics(new LAnalytics());
  return analytics;
}

void LAnalytics::logEvent(const std::string& name) { svc::Analytics::logEvent(name); }

void LAnalytics::logPresetSaved(const PresetParams&) { svc::Analytics::logEvent("presetSaved"); }

void LAnalytics::logFilterFavorite(const std::string&) {
  svc::Analytics::logEvent("filterFavorite");
}

void LAnalytics::logEditEvent(const std::string& name, const KivEditor&) {
  svc::Analytics::logEvent(name);
}

// The milestone documents are written by the usage recorder, which is not part of the app yet.
void LAnalytics::logFirstSave() {}
void LAnalytics::logFirstOpen() {}

}  // namespace mirvok
