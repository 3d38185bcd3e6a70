#pragma once
// The used marks of 科目设置表 column AA (标记是否为已使用科目): "已使用" for an account that
// a voucher line names, that has an opening balance, or that is an ancestor of such an
// account (by the account-code structure, at any depth); empty for every other account.

#include "platform/sheet/model.h"
#include "workbook/setup/cellwrites.h"

#include "accounting/codestructure.h"

#include <QMap>
#include <exception>
#include <optional>
#include <QSet>
#include <QString>

namespace readers {
class SheetColumns;
}

namespace setup {

inline const QString kUsedMark = QStringLiteral("已使用");

// The keys (readers::codeKey) of the codes in a voucher code column, rows first..last.
QSet<QString> usedCodes(const readers::SheetColumns& vouchers, int first, int last);

// Column AA of 科目设置表 (read with A, P, Q and AA) from row 3 down, as the marks leave it.
// levelNumbers: the cumulative code lengths of the code structure (g_dicLevelNumber).
// Rows with an empty code or a code worth 0 keep their AA.
ColumnEdit decideUsedMarks(const readers::SheetColumns& chart, const QSet<QString>& used, const QMap<int, int>& levelNumbers);

// The marks of the attached account set: what the handler read of the attachment.
struct UsedMarksRequest {
    sheet::Workbook* workbook = nullptr;
    int lastVoucherRow = 0;                // the last voucher row as attached
};
struct UsedMarksResult {
    int lastVoucherRow = 0;                // raised to the first data row when below it
    std::optional<accounting::CodeStructure> codeStructure;   // the structure reloaded (also when it stopped)
    QString stop;                          // what stopped the marks, as shown; empty when written
    std::exception_ptr error;              // the stop itself, for the handler's command frame
};
// Loads the code structure of the workbook, writes the changed AA cells and the header AA2.
// Never throws: a stop comes back in the result, nothing written after it.
UsedMarksResult writeUsedMarks(const UsedMarksRequest& request);

extern const QString kUsedMarksNotice;
extern const QString kUsedMarksHeader;

} // namespace setup
