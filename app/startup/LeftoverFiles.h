#pragma once

#include <filesystem>

namespace mirvok {

// Removes the temporary files that writes cut off mid-way (the app killed) leave behind, in the
// folders their writers use: the photo export's JPEGs and the video export's movies (finished or
// ".partial") in the temporary folder, the photo library's ".partial" and ".tmp-" copies among
// its originals, and the ".tmp-" copies of the catalog's snapshots and of the defaults files.
// Only files last written before `launch` go, so a write started since keeps its file; other
// files stay. Downloads, the import's staging folders and the unfinished media of the catalog's
// seeding (in `catalogMedia`) carry their process's id: they go only once that process no longer
// runs. An unfinished export's file removed leaves a notice for the gallery to show
// (LaunchNotices). Returns how many files and folders were removed.
int removeLeftoverFiles(std::filesystem::file_time_type launch,
                        const std::filesystem::path& catalogMedia);

}  // namespace mirvok
