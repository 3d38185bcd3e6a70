#pragma once
// The replacement of one account code by another throughout 凭证表 (凭证表科目替换): every
// voucher line whose code is the old one takes the new code, then every line's name is
// renewed from 科目设置表 and 项目核算表 as the account-name refresh does. Everything is worked
// out in memory and checked before the sheet is touched; only changed cells of D and E are
// written.

#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
}

namespace import {

struct CodeReplaceRequest {
    sheet::Workbook* workbook = nullptr;   // the attached account set
    int lastVoucherRow = 0;                // the last voucher row as attached
    QString oldCode;                       // as typed: the code to replace
    QString newCode;                       // as typed: the code put in its place
};

struct CodeReplaceResult {
    int lastVoucherRow = 0;   // raised to the first data row when below it
    int replaced = 0;         // voucher lines that had the old code
    int cellsWritten = 0;     // changed cells of D and E
    // The unmatched-code messages (five at most, then the one that ended the name refresh),
    // in row order, to be shown before `done`.
    QStringList notes;
    QString stop;             // the refusal as shown; empty when written. Nothing is written then.
    QString done;             // 替换完成，共进行了 N处替换。
};

// Never throws. Refused, with nothing written: an empty or non-numeric code, a new code that
// 科目设置表 lacks, a code twice in 科目设置表, an item code twice in 项目核算表, a changed
// cell in rows 凭证表's protection locks. Codes match by their key, so 1151 and "1151", or a
// 17-digit text and its twin, are one code.
CodeReplaceResult replaceAccountCode(const CodeReplaceRequest& request);

} // namespace import
