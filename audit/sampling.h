#pragma once
// The voucher sampling of the audit papers: 明细账 of an account, as the ledger builder wrote
// it, becomes the table of the lines to vouch. Per side (credit first, then debit) the lines
// of largest absolute amount and a random selection of the rest are kept, at most one cash
// withdrawal or deposit, each with its direction, above the threshold, sorted by month and
// voucher number. The table is computed in memory from one read of the sheet and written in
// one pass; the sheet ends exactly as the spreadsheet steps the papers have always taken
// leave it (see the tests' reference).

#include "audit/randomsource.h"
#include "platform/sheet/model.h"

#include <QString>
#include <optional>

namespace audit {

// The must-sample count n of a side with m lines of non-zero amount: m itself up to 6, then
// the bands 7, 7 + (m - 100) / 50, 17 + (m - 600) / 200, 19 + (m - 1000) / 175, and 28 above
// 2400.
int mustSampleCount(int lines);

// What a sampling run is asked: the threshold (whole currency units; amounts above 0 and
// below it are dropped, 0 drops nothing) and the sides to leave out of this one run.
struct SampleRequest {
    int threshold = 0;
    bool skipCredit = false;   // the first skip flag
    bool skipDebit = false;    // the second
};

enum class SampleEnd {
    Sampled,   // the sheet holds the result layout (possibly without lines)
    NoLines,   // C6, C7 and C8 empty: the sheet is as the builder left it
    Stopped,   // refused with `stop`; the sheet is as it was
};

struct SampleResult {
    SampleEnd end = SampleEnd::Sampled;
    QString stop;
    sheet::Worksheet* sheet = nullptr;   // 明细账 (null when the workbook has none)
    int creditLines = 0, debitLines = 0; // the populations: non-zero amounts per side
    int lines = 0;                       // lines of the result, from row 2
    sheet::Block table;                  // the result's values from row 2, columns A to J
};

// The message of a workbook without 明细账.
QString noLedgerSheetMessage();

// Samples 明细账 of `wb` in place. Headers of the result: 借方必抽项, 贷方必抽项, 随机项标记,
// 借方绝对值, 贷方绝对值, DR/CR; C 30.33 and D 9.78 wide.
SampleResult SampleVouchers(sheet::Workbook& wb, const SampleRequest& request, RandomSource& random);

// The same sample of the values of 明细账 held in memory (from A1, its rows and columns standing
// for the sheet's used range): the result in `table`, nothing written; `sheet` stays null.
SampleResult sampleLedgerValues(const sheet::Block& ledger, const SampleRequest& request, RandomSource& random);

// The checks of 明细账 (read from A1, at least to column F) before it is sampled: the captions
// 凭证号, 摘要, 借方, 贷方 in C4:F4 and numbers (or nothing) as the voucher lines' amounts. The
// message of the first fault, none when the ledger may be sampled.
std::optional<QString> checkThreeColumnLedger(const sheet::Block& ledger);

// Whether 明细账 holds ledger lines: C6, C7 or C8 not empty.
bool LedgerHasLines(const sheet::Worksheet& ledger);
bool LedgerHasLines(const sheet::Block& ledger);

// The column of 明细账 holding each line's counter account: the one captioned 对方科目 in row
// 4, else I unless row 5 names an analysis column there. 0 for a multi-column ledger, whose
// columns from I are its analysis and which has no counter account.
int counterAccountColumn(const sheet::Worksheet& ledger);
// The same of the values from A1.
int counterAccountColumn(const sheet::Block& ledger);

} // namespace audit
