#pragma once
// The column recognition of the two staging sheets of the account-set workbook: where the
// header stands and which column holds what, found by the header words in any order, under a
// one-row or two-row header, with titles above it. Each recogniser resets its fields of the
// map and fills them; it changes no sheet and shows nothing: its messages come back in order.

#include "import/columnmap.h"

#include <QStringList>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace import {

// A field of the map by its name, for the tools and the tests.
struct NamedField {
    const char* name;
    std::int32_t ImportColumnMap::*field;
};
// The fields each recogniser sets, stagedFirstDataRow first.
const std::vector<NamedField>& journalFields();
const std::vector<NamedField>& stagedBalanceFields();

struct StagingRecognition {
    bool failed = false;     // a required column is missing; the messages say which
    QStringList messages;    // each to be shown as a message box, in this order
};

// 序时账导入用 (测试 alone, and before the journal is imported). Resets the thirteen journal
// fields and stagedFirstDataRow. A missing sheet gives 错误提示50.
// The text of a journal's title rows above its header (rows 1 to `headerTop` − 1, columns 1-30
// joined), where a year may stand (2025年序时账); the copy of an export keeps what it deletes
// in the sheet's name kJournalTitleName, which the year is read from where no title row is left.
QString journalTitleText(const sheet::Worksheet& ws, int headerTop);
inline const QString kJournalTitleName = QStringLiteral("序时账标题");

StagingRecognition RecogniseJournalColumns(const sheet::Workbook& wb, ImportColumnMap& map);
StagingRecognition recogniseJournal(const sheet::Worksheet& ws, ImportColumnMap& map);

// The date column of a journal recognised into `map` as "B 列“记账日期”" when it is the day the
// vouchers were posted or typed (a journal without the vouchers' own date), else empty.
QString postingDateColumn(const sheet::Worksheet& ws, const ImportColumnMap& map);

// 余额表导入用 before the chart is imported. Resets the staged-balance fields, the two-row flag
// and stagedFirstDataRow. A missing sheet gives 错误提示10.
StagingRecognition RecogniseStagedBalanceColumns(const sheet::Workbook& wb, ImportColumnMap& map);
StagingRecognition recogniseStagedBalance(const sheet::Worksheet& ws, ImportColumnMap& map);

} // namespace import
