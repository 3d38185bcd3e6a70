#pragma once
// The edge of 开始替换 (凭证表科目替换): reads the program state once, attaches, replaces the
// code in the attached account set and shows what came of it. The window and booktool's
// replace-code both run it.

#include "import/codereplace.h"

namespace app {
struct AppState;
}

namespace importui {

// Attaches, runs the replacement on the codes as typed, keeps the last voucher row in the
// state and shows, as system-modal OK boxes, the unmatched-code notes and then the count, or
// the refusal alone.
import::CodeReplaceResult replaceAccountCode(app::AppState& as, const QString& oldCode, const QString& newCode);

} // namespace importui
