#pragma once

#include <memory>
#include <string>

#include "export/ExportHosts.h"
#include "home/SharedEditPresenting.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {

// Installs the short-link service as the app's short-link lookup and registers the export
// subsystem's "Main" scenes. Once, at launch, after the shell's own screens.
void registerExportScreens();

// The sheets as their openers present them. `editor` is the open photo editor screen, `home`
// the gallery; each sheet holds them weakly.
void presentExportSheet(ui::ViewController& presenter, std::weak_ptr<PhotoEditorExporting> editor);
void presentShareSheet(ui::ViewController& presenter, std::weak_ptr<PhotoEditorExporting> editor,
                       const std::string& presetName);
void presentSharedEditSheet(ui::ViewController& presenter, const SharedEditParameters& parameters,
                            std::weak_ptr<ExportHomeScreen> home,
                            std::weak_ptr<PhotoEditorExporting> editor);

}  // namespace mirvok
