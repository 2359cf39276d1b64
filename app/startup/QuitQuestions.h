#pragma once

namespace mirvok {

// Answers the requests to end the app (the window's close, Ctrl+Q, the session's end) as the
// editors' Close does: an open editor asks "Save before closing?", a running import or export
// asks whether to stop it; without asking (the session ends) the open edit is saved and the
// running export stopped. Installed into AppDelegate::terminationAnswer().
void installQuitQuestions();

}  // namespace mirvok
