#pragma once
// One paper-generation run of a family: checks that 科目余额表 and the project record are there,
// fetches the family's template and opens it beside the account set as the papers of a new
// time-stamped file in the program folder, takes the snapshot of 科目余额表, stamps the header
// and calls the procedure of each member found among the level-1 accounts, in the sheet's
// order; the papers of members whose account the set lacks are named on the cover and after the
// completion message. The papers, saved into their file at the end, stay open. Messages and window effects come back in the outcome;
// the progress window and the audit window's hiding go through the request's callbacks, the
// progress line, the questions and the procedures' messages through its talk.

#include "audit/families.h"
#include "platform/net/net.h"
#include "platform/ui/core/talk.h"

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <optional>

namespace audit {

using FetchFile = std::function<net::FetchResult(const QString& fileName, const QString& folder, const QString& localName)>;

struct RunRequest {
    const Family* family = nullptr;
    sheet::Application* application = nullptr;
    sheet::Workbook* accountWorkbook = nullptr;
    AuditInfo info;
    QString unitName;
    // The audited set's own unit name (账套基础信息表 C3) when the caller read it: empty, the
    // unit name above came from elsewhere (an earlier engagement's record) and the run asks
    // before it goes on the cover.
    std::optional<QString> accountSetUnitName;
    QString programFolder;                       // where the papers file lands
    std::function<QDateTime()> clock;            // the local time of the file name; now when empty
    FetchFile fetch;                             // net::fetch when empty
    // handed to the procedures (PaperRun)
    ledgers::LedgerBuildRequest ledger;
    std::function<ledgers::LedgerBuild(sheet::Workbook&, const ledgers::LedgerBuildRequest&)> buildLedger;
    int levelTwoLength = 6;                      // the code structure's level-2 code length
    std::optional<std::uint64_t> seed;           // the random source's seed; the clock when empty
    Sampling sampling;                           // as the last run left it
    std::function<void()> showProgress;
    std::function<void()> hideProgress;
    std::function<void()> hideWindow;            // the audit window, once the papers have arrived
    // The progress window's line, the run's and the procedures' questions (是/否, titled 提示)
    // and the procedures' messages (OK only, system-modal).
    ui::Talk talk;
};

struct RunOutcome {
    bool completed = false;
    QString message;             // the completion message, or the stop's (empty: shown already)
    bool windowHidden = false;   // the audit window was hidden (the papers had arrived)
    bool showWindowAgain = false;// a failure once the window was hidden: the window comes back
    QString papersPath;          // the papers' file, written at the end (removed after a failure)
    sheet::Workbook* papers = nullptr;   // open, saved unless the message says not; null unless completed
    PaperRun run;                // the snapshot, key rows, sampling values and last ledger the run left
};

// The papers file's name: stem, "yyyymmddhhmmss", ".xlsx".
QString papersFileName(const Family& f, const QDateTime& at);
// Step 1's and 2's messages.
QString missingBalanceSheetMessage();
QString incompleteRecordMessage();
QString fetchFailedMessage();
// Why a member's papers were not made, and the completion message followed by the lines of
// the papers not made ("实收资本（QA、QA1）：…") and by those of the accounts of the family's
// categories that no paper covers ("3102 限定性净资产：期初余额 …，期末余额 …"), the message
// alone when there are none.
QString unmadeReason(const Member& m);
QString uncoveredHeading(const Family& f);   // 没有底稿覆盖的权益类科目
QString completionWithUnmade(const Family& f, const QString& unmadeLines, const QString& uncoveredLines = QString());
// Added to the completion message when the papers could not be saved into their file.
QString papersSaveFailedMessage(const QString& path, const QString& reason);

// The month a balance table's period text ends with ("期间： 2024年1月 — 2024年12月"); none
// when the text names no month.
std::optional<YearMonth> balancePeriodEnd(const QString& periodText);
// The questions asked before anything is fetched: a balance table of another month than the
// cut-off's, and a unit name the audited set does not hold itself.
QString periodMismatchQuestion(const YearMonth& period, const QString& cutOffDate);
QString foreignUnitNameQuestion(const QString& unitName);
// The refusal of a cut-off that names a year alone where the balance table's period (none: it
// does not read) is not that year's end: no month the papers could end with.
QString yearAloneCutOffMessage(const QString& cutOffDate, const std::optional<YearMonth>& period);

RunOutcome generatePapers(const RunRequest& request);

} // namespace audit
