#pragma once
// The audit window's paper buttons as handlers: read the program state once (the attached
// account set, its unit name and ledger parameters, the project record), run the family's
// paper generation, show its messages and keep what it left (the papers, the snapshot, the key
// rows, the sampling values, the ledger options). No widgets: booktool runs them too.

#include "audit/run.h"
#include "audit/sampling.h"
#include "audit/samplingpaper.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace app {
struct AppState;
}

namespace auditui {

struct RunEdges {
    std::function<void()> hideWindow;     // the audit window, once the papers have arrived
    std::function<void()> showWindow;     // the audit window again after a failure
    std::optional<std::uint64_t> seed;    // a fixed sampling (booktool --seed)
    QString programFolder;                // empty: the program folder
};

// One paper button. The run's messages are shown in order; every run that reached the papers
// ends with the panel minimised and the floating button shown.
audit::RunOutcome runPaperFamily(app::AppState& as, const audit::Family& family, const RunEdges& edges);

// 凭证抽查02: the sampling of whatever 明细账 the account set holds, with the threshold and side
// flags as the last paper left them (the flags govern one run and are cleared); the sheet is
// kept as the one last sampled and a refusal's message shown. `seed` fixes the draws.
audit::SampleResult sampleCurrentLedger(app::AppState& as, std::optional<std::uint64_t> seed = std::nullopt);

// 凭证抽查: the voucher-sampling paper of the 明细账 at hand, with the threshold and side flags
// as the last paper left them (neither is changed); 抽凭底稿 becomes the active sheet the
// program keeps. A stop or a failed save is shown; a written paper is brought to the front.
// `seed` fixes the draws; `saveAs` saves the account set there instead of its own file.
struct PaperEdges {
    std::optional<std::uint64_t> seed;
    QString saveAs;
};
audit::SamplingPaperResult writeSamplingPaper(app::AppState& as, const PaperEdges& edges = {});
// The message of a command that needs a workbook account set when none is attached.
QString noWorkbookMessage();

// The ledger request's account-set part as the state holds it (code structure, unit, voucher
// span, the spreadsheet application).
ledgers::LedgerBuildRequest ledgerBase(const app::AppState& as);
// The length of a level-2 code in the loaded code structure; 6 when none is loaded.
int levelTwoLength(const app::AppState& as);

} // namespace auditui
