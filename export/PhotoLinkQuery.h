#pragma once

#include <string>
#include <vector>

#include "render/photo/StackEdits.h"

namespace mirvok {

class KivEditor;

// The query of a photo share link: for each applied-edit row in order, the look keys when its
// text names the look ("fid", "fi"), then the keys of its tool with the editor's values; then
// the text-layer blob ("tl") and the preset name ("prn"). The look code, blob and name are
// percent-encoded with the unreserved set, so no value can add or cut a key.
std::string photoLinkQuery(const std::vector<StackEdits>& rows, const KivEditor& editor,
                           const std::string& presetName);

// "https://" + the web host + "/e/?" + query, and "https://" + the web host + "/l/" + code.
std::string longShareLink(const std::string& query);
std::string shortShareLink(const std::string& code);

}  // namespace mirvok
