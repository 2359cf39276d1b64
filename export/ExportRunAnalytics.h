#pragma once

#include <memory>

#include "platform/foundation/Error.h"

namespace mirvok {

class KivEditor;

// The export events the analytics recorder keeps; the app's analytics installs its recorder.
// Until then nothing is recorded.
class ExportRunAnalytics {
 public:
  virtual ~ExportRunAnalytics() = default;
  virtual void logEditorExport(const KivEditor& editor, const std::string& source) = 0;
  virtual void logFirstExport() = 0;
  virtual void logExportFailed(const fnd::Error* error) = 0;

  static void install(std::shared_ptr<ExportRunAnalytics> analytics);
  static std::shared_ptr<ExportRunAnalytics> installed();
};

}  // namespace mirvok
