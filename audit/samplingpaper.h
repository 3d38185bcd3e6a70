#pragma once
// The voucher-sampling paper: from the ledger in 明细账 (its counter accounts where it has a
// column of them), per side (credit first, then debit) every line when a side has at most
// six, otherwise its k largest by absolute amount and up to 2k more drawn at random, listed in a new copy of the template 抽凭底稿 with
// the side totals and the check marks; then the account set is saved. Everything is computed
// from one read of the ledger before the copy is made; 明细账 is never changed.

#include "audit/randomsource.h"
#include "common/amount.h"

#include <QString>
#include <functional>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
} // namespace sheet

namespace audit {

// The template's name, and its table rows: the debit table 10-17, the credit table 18-25.
inline const QString kSamplingPaperTemplate = QStringLiteral("抽凭底稿");
constexpr int kPaperDebitRow = 10, kPaperCreditRow = 18, kPaperTableRows = 8;

// The message of a workbook without the template (an account set from before it existed).
QString noPaperTemplateMessage();

struct SamplingPaperRequest {
    int threshold = 0;          // lines below it are never drawn (g_sampleThreshold)
    bool skipCredit = false;    // the side counts as having no lines (g_sampleSkipFlags)
    bool skipDebit = false;
    // Saves the account set once the paper is written (throws sheet::SheetError when it
    // cannot); the workbook's own Save when empty.
    std::function<void(sheet::Workbook&)> save;
};

struct PaperSide {
    int lines = 0;              // n: lines with a non-zero amount on the side
    int mustSample = 0;         // the largest taken (all n up to six)
    int drawn = 0;              // drawn at random
    common::Amount total;       // the side's total of every line with a 凭证号
    std::vector<int> listed;    // the listed lines as rows of 明细账, in the table's order
};

enum class PaperEnd {
    Written,   // the paper is written and the account set saved
    Stopped,   // refused or failed while writing: no paper, nothing saved
    NotSaved,  // the paper is written but the save failed
};

struct SamplingPaperResult {
    PaperEnd end = PaperEnd::Written;
    QString message;                          // the stop's or the failed save's
    sheet::Worksheet* templateSheet = nullptr;  // 抽凭底稿 (the active sheet the program keeps)
    sheet::Worksheet* paper = nullptr;        // the new copy (null when stopped)
    PaperSide debit, credit;
};

SamplingPaperResult writeSamplingPaper(sheet::Workbook& wb, const SamplingPaperRequest& request, RandomSource& random);

} // namespace audit
