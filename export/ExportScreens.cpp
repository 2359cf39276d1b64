#include "export/ExportScreens.h"

#include "export/ShortLinkService.h"

namespace mirvok {

void registerExportScreens() { ShortLinkResolving::install(ShortLinkService::make()); }

}  // namespace mirvok
