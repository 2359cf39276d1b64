#pragma once

#include <map>
#include <string>

namespace mirvok {

class KivEditor;

// Sets a photo editor from the parameters of a share link: the look, every adjustment, HSL,
// grain, colour tone, motion, glow, halation, chromatic aberration, the texture slots and the
// text layers. A long key wins over its short form; a value that does not parse sets the
// field's fallback; a parsed value outside what the tool can set is passed over; a key that
// needs another key is read only when that one is present. Fields without keys stay as they
// are. A look code the catalogue does not know and that is not letters, digits and "_" reads as
// no look.
void applyLinkParameters(KivEditor& editor, const std::map<std::string, std::string>& parameters);

}  // namespace mirvok
